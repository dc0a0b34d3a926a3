#pragma once

// A program's own top-level window: a kit frame opened on the root, filled by a container that
// records the drags, drops and presses it gets, pumped by the test; and an observer connection of
// the test's own to look at the window as other programs see it.

#include "CFrame.h"
#include "CViewContainer.h"
#include "GuiTools.h"
#include "IDataPackage.h"
#include "IDropTarget.h"
#include "XcbConnection.h"
#include "XcbPlatformFrame.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace guitest {

class RecordingDropTarget final : public mivokit::CViewContainer, public mivokit::IDropTarget {
public:
    using CViewContainer::CViewContainer;
    CView* newCopy() const override { return nullptr; }

    // Like the host's drop container: nothing without a package, else `answer`.
    mivokit::DragOperation onDragEnter(const mivokit::DragEventData& data) override
    {
        enters.push_back(data.where);
        return data.data == nullptr ? mivokit::DragOperation::None : answer;
    }
    mivokit::DragOperation onDragMove(const mivokit::DragEventData& data) override
    {
        return data.data == nullptr ? mivokit::DragOperation::None : answer;
    }
    void onDragLeave(const mivokit::DragEventData& /*data*/) override { ++leaves; }
    bool onDrop(const mivokit::DragEventData& data) override
    {
        ++drops;
        if (duringDrop) {
            duringDrop();
        }
        for (std::uint32_t index = 0; data.data != nullptr && index < data.data->getCount(); ++index) {
            const mivokit::IDataPackage::Item item = data.data->getItem(index);
            if (item.type == mivokit::IDataPackage::Type::FilePath && item.bytes.data() != nullptr) {
                paths.emplace_back(item.bytes);
            }
        }
        return !paths.empty();
    }
    mivokit::MouseEventResult onMouseDown(const mivokit::CPoint& /*where*/, const mivokit::CButtonState& /*buttons*/) override
    {
        ++presses;
        return mivokit::kMouseEventHandled;
    }

    mivokit::DragOperation answer = mivokit::DragOperation::Move;
    std::vector<mivokit::CPoint> enters;
    int leaves = 0;
    int drops = 0;
    int presses = 0;
    std::vector<std::string> paths;
    std::function<void()> duringDrop; // called as the drop arrives, before its paths are read
};

class TopLevelWindow : public testing::Test {
protected:
    static constexpr int kWidth = 400;
    static constexpr int kHeight = 200;
    static constexpr mivokit::CColor kBackground{60, 90, 120, 255};

    TopLevelWindow();
    ~TopLevelWindow() override;

    void SetUp() override;

    mivokit::XcbPlatformFrame& platform() { return *dynamic_cast<mivokit::XcbPlatformFrame*>(frame->getPlatformFrame()); }
    xcb_window_t window() { return platform().getWindow(); }

    // Pumps the frame until `done()` holds; false when kPatience passed first.
    bool pumpUntil(const std::function<bool()>& done);
    // Lets the frame's connection and the observer's settle.
    void settle();

    std::unique_ptr<mivokit::XcbConnection> observer;
    mivokit::CFrame* frame;
    RecordingDropTarget* target;
};

} // namespace guitest
