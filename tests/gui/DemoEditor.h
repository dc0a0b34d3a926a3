#pragma once

// The plug-in editor's side of the two-connection setup: a kit frame with a few controls on the
// product's bitmaps, opened through the kit's X11 platform frame (its own connection) in a window
// another client made.

#include "CColor.h"
#include "CFrame.h"
#include "COnOffButton.h"
#include "COptionMenu.h"
#include "CSlider.h"
#include "CTextLabel.h"
#include "IControlListener.h"
#include "XcbPlatformFrame.h"

#include <xcb/xcb.h>

#include <string>
#include <vector>

namespace guidemo {

class DemoEditor final : public mivokit::IControlListener {
public:
    static constexpr int kWidth = 360;
    static constexpr int kHeight = 120;
    static constexpr mivokit::CColor kBackground{38, 38, 38, 255};
    static constexpr mivokit::CColor kSliderBack{70, 70, 70, 255};
    static constexpr mivokit::CColor kSliderValue{30, 255, 176, 255};
    static constexpr mivokit::CRect kSliderRect{10, 10, 210, 31};
    static constexpr mivokit::CRect kOnOffRect{230, 12, 247, 29};
    static constexpr mivokit::CRect kMenuRect{10, 45, 160, 66};
    static constexpr mivokit::CRect kLabelRect{180, 45, 350, 66};
    enum Tag : std::int32_t { kSliderTag = 1, kOnOffTag = 2, kMenuTag = 3 };

    // Registers the product's bitmaps and installs the X11 platform frames, then builds the frame
    // and its controls (not open). The slider starts at 0.25, the menu at its first entry.
    DemoEditor();
    ~DemoEditor() override;
    DemoEditor(const DemoEditor&) = delete;
    DemoEditor& operator=(const DemoEditor&) = delete;

    // Opens the frame in the X window `parent` (0: a top-level window), as effEditOpen does with
    // the window id its host passes.
    bool open(xcb_window_t parent);
    void close();

    mivokit::CFrame& getFrame() noexcept { return *frame_; }
    // The frame's X11 platform frame while open, else null.
    mivokit::XcbPlatformFrame* getPlatformFrame() const;
    mivokit::CSlider& getSlider() noexcept { return *slider_; }
    mivokit::COnOffButton& getOnOff() noexcept { return *onOff_; }
    mivokit::COptionMenu& getMenu() noexcept { return *menu_; }

    // Value changes the controls reported, as "<tag> <value>", oldest first.
    const std::vector<std::string>& getChanges() const noexcept { return changes_; }

    void valueChanged(mivokit::CControl* control) override;

private:
    mivokit::CFrame* frame_;
    mivokit::CSlider* slider_;
    mivokit::COnOffButton* onOff_;
    mivokit::COptionMenu* menu_;
    std::vector<std::string> changes_;
};

} // namespace guidemo
