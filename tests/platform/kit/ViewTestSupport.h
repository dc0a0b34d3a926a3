#pragma once

// Views and a frame fixture for the tests of the view tree: solid views that record the input they
// get, and a frame opened in an offscreen window.

#include "CDrawContext.h"
#include "CFrame.h"
#include "CView.h"
#include "CViewContainer.h"
#include "OffscreenPlatformFrame.h"
#include "OffscreenWindow.h"

#include "KitTestSupport.h"
#include "PixelProbe.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kittest {

// Fills its rectangle with one colour, and records the mouse events and keys it gets.
class SolidView : public mivokit::CView {
public:
    SolidView(const mivokit::CRect& size, const mivokit::CColor& colour, int* destroyed = nullptr)
        : CView(size), colour_(colour), destroyed_(destroyed)
    {
    }
    ~SolidView() override
    {
        if (destroyed_ != nullptr) {
            ++*destroyed_;
        }
    }

    void draw(mivokit::CDrawContext& context) override
    {
        context.setFillColor(colour_);
        context.drawRect(getViewSize(), mivokit::DrawStyle::Filled);
        ++draws;
        setDirty(false);
    }

    mivokit::MouseEventResult onMouseDown(const mivokit::CPoint& where, const mivokit::CButtonState&) override
    {
        downs.push_back(where);
        return downResult;
    }
    mivokit::MouseEventResult onMouseUp(const mivokit::CPoint& where, const mivokit::CButtonState&) override
    {
        ups.push_back(where);
        return mivokit::kMouseEventHandled;
    }
    mivokit::MouseEventResult onMouseMoved(const mivokit::CPoint& where, const mivokit::CButtonState&) override
    {
        moves.push_back(where);
        return mivokit::kMouseEventHandled;
    }
    std::int32_t onKeyDown(const mivokit::VstKeyCode& key) override
    {
        keys.push_back(key);
        return keyResult;
    }

    void setColour(const mivokit::CColor& colour) { colour_ = colour; }

    mivokit::MouseEventResult downResult = mivokit::kMouseEventHandled;
    std::int32_t keyResult = mivokit::kKeyNotHandled;
    std::vector<mivokit::CPoint> downs;
    std::vector<mivokit::CPoint> ups;
    std::vector<mivokit::CPoint> moves;
    std::vector<mivokit::VstKeyCode> keys;
    int draws = 0;

private:
    mivokit::CColor colour_;
    int* destroyed_;
};

// A container that records the keys that reach it.
class KeyContainer : public mivokit::CViewContainer {
public:
    using CViewContainer::CViewContainer;
    std::int32_t onKeyDown(const mivokit::VstKeyCode& key) override
    {
        keys.push_back(key);
        return keyResult;
    }
    std::int32_t keyResult = mivokit::kKeyNotHandled;
    std::vector<mivokit::VstKeyCode> keys;
};

inline constexpr mivokit::CColor kBackgroundColour{20, 20, 20, 255};

// A frame of 200 x 100 kit pixels with the tests' background colour, open in an offscreen window.
class FrameFixture : public testing::Test {
protected:
    FrameFixture()
    {
        frame = new mivokit::CFrame(mivokit::CRect(0, 0, 200, 100));
        frame->setBackgroundColor(kBackgroundColour);
        EXPECT_TRUE(frame->open(window.getHandle()));
    }
    ~FrameFixture() override
    {
        frame->close();
        frame->forget();
    }

    mivokit::OffscreenPlatformFrame& platform() { return *window.getPlatformFrame(); }
    cairo_surface_t* image() { return platform().getImage(); }
    pixelprobe::Rgba at(int x, int y) { return pixelprobe::pixelAt(image(), x, y); }

    // Adds a solid view to `container` (the frame when null) and returns it; the container owns it.
    SolidView* addSolid(const mivokit::CRect& size, const mivokit::CColor& colour,
                        mivokit::CViewContainer* container = nullptr)
    {
        auto* view = new SolidView(size, colour);
        EXPECT_TRUE((container != nullptr ? container : frame)->addView(view));
        return view;
    }

    mivokit::OffscreenWindow window;
    mivokit::CFrame* frame = nullptr;
};

} // namespace kittest
