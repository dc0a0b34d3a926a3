/*
 * Builds a frame holding a slider, an on/off button, an option menu and a label, and opens it
 * inside an X window given by its id. The editor listens to its own controls and logs each value
 * change as text. DemoFrame passes any key its views leave unhandled to the window it lies in,
 * through the platform frame. The editor owns the frame from construction until its destructor
 * closes and releases it.
 */
#include "DemoEditor.h"

#include "CBitmap.h"
#include "CFontDesc.h"
#include "HostBitmaps.h"
#include "PluginBitmaps.h"

#include <cstdint>
#include <cstdio>

namespace guidemo {

namespace {

using mivokit::CBitmap;
using mivokit::makeOwned;

// A frame that hands the keys its views leave to the window it lies in, as a plug-in editor that
// takes keys must so that its host still sees them.
class DemoFrame final : public mivokit::CFrame {
public:
    using CFrame::CFrame;

    std::int32_t platformOnKeyDown(const mivokit::VstKeyCode& key) override
    {
        // Holds a reference on the frame for the whole call, so the frame outlives handling the
        // key even if the handler drops every other reference.
        const mivokit::SharedPointer<CFrame> keepAlive(this);
        const std::int32_t result = CFrame::platformOnKeyDown(key);
        // A key a view took, or a frame with no platform frame (not open), has nowhere further to
        // go.
        if (result == mivokit::kKeyHandled || getPlatformFrame() == nullptr) {
            return result;
        }
        // A key the parent window accepts counts as handled; otherwise the frame's own result
        // stands.
        return getPlatformFrame()->postKeyToParent(key) ? mivokit::kKeyHandled : result;
    }
};

} // namespace

DemoEditor::DemoEditor()
{
    // The bitmaps and the X11 frame factory are set up before the frame and the controls that use
    // them are made.
    mivoresources::registerPluginBitmaps();
    mivoresources::registerHostBitmaps();
    mivokit::installXcbPlatformFrameFactory();

    frame_ = new DemoFrame(mivokit::CRect(0, 0, kWidth, kHeight));
    frame_->setBackgroundColor(kBackground);

    slider_ = new mivokit::CSlider(kSliderRect, this, kSliderTag, kSliderRect.left, kSliderRect.right, nullptr);
    slider_->setDrawStyle(mivokit::CSlider::kDrawBack | mivokit::CSlider::kDrawValue);
    slider_->setBackColor(kSliderBack);
    slider_->setValueColor(kSliderValue);
    slider_->setValue(0.25f);
    frame_->addView(slider_);

    onOff_ = new mivokit::COnOffButton(kOnOffRect, this, kOnOffTag, makeOwned<CBitmap>(206).get());
    frame_->addView(onOff_);

    auto font = makeOwned<mivokit::CFontDesc>("Arial", 11);
    menu_ = new mivokit::COptionMenu(kMenuRect, this, kMenuTag, makeOwned<CBitmap>(201).get(),
                                     makeOwned<CBitmap>(202).get(), mivokit::CParamDisplay::kCenteredTextStyle);
    menu_->setFont(font.get());
    menu_->setFontColor(mivokit::CColor(214, 214, 214));
    menu_->addEntry("Do Nothing");
    menu_->addEntry("Analyze");
    menu_->addEntry("Analyze && Process");
    frame_->addView(menu_);

    auto* label = new mivokit::CTextLabel(kLabelRect, "Two connections");
    label->setFont(font.get());
    label->setFontColor(mivokit::CColor(214, 214, 214));
    label->setBackColor(kBackground);
    frame_->addView(label);
}

DemoEditor::~DemoEditor()
{
    // The frame leaves its window before the editor gives up its reference.
    frame_->close();
    frame_->forget();
}

bool DemoEditor::open(xcb_window_t parent)
{
    // The window id widens through uintptr_t into the void pointer that the frame's open takes.
    return frame_->open(reinterpret_cast<void*>(static_cast<std::uintptr_t>(parent)));
}

void DemoEditor::close()
{
    frame_->close();
}

mivokit::XcbPlatformFrame* DemoEditor::getPlatformFrame() const
{
    // Null when the frame has no platform frame or has one of another kind.
    return dynamic_cast<mivokit::XcbPlatformFrame*>(frame_->getPlatformFrame());
}

void DemoEditor::valueChanged(mivokit::CControl* control)
{
    char text[64];
    // For example, the slider (tag 1) moved to 0.25 is logged as "1 0.25".
    std::snprintf(text, sizeof text, "%d %g", static_cast<int>(control->getTag()), static_cast<double>(control->getValue()));
    changes_.emplace_back(text);
}

} // namespace guidemo
