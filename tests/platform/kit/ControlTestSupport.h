#pragma once

// Shared by the tests of the kit's controls: a listener that records what controls tell it,
// bitmaps of solid images stacked from the top made in the test, and a frame with a button on such
// a bitmap.

#include "CBitmap.h"
#include "CColor.h"
#include "CControl.h"
#include "IControlListener.h"
#include "ReferenceCounted.h"

#include "KitTestSupport.h"
#include "ViewTestSupport.h"

#include <cairo.h>

#include <cstdio>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace kittest {

// Records each call as "<what> <tag>", with the value for valueChanged ("value 7 = 0.5").
class RecordingListener : public mivokit::IControlListener {
public:
    void valueChanged(mivokit::CControl* control) override
    {
        char value[32];
        std::snprintf(value, sizeof value, "%g", static_cast<double>(control->getValue()));
        record("value", control, std::string(" = ") + value);
        if (onValueChanged) {
            onValueChanged(control);
        }
    }
    std::int32_t controlModifierClicked(mivokit::CControl* control, mivokit::CButtonState) override
    {
        record("modifier click", control);
        return modifierClickAnswer;
    }
    void controlBeginEdit(mivokit::CControl* control) override { record("begin", control); }
    void controlEndEdit(mivokit::CControl* control) override { record("end", control); }

    std::vector<std::string> calls;
    std::int32_t modifierClickAnswer = 0;
    // Called after valueChanged is recorded.
    std::function<void(mivokit::CControl*)> onValueChanged;

private:
    void record(const std::string& what, mivokit::CControl* control, const std::string& detail = {})
    {
        calls.push_back(what + " " + std::to_string(control->getTag()) + detail);
    }
};

// A bitmap of stackedImage, held by the returned pointer alone.
inline mivokit::SharedPointer<mivokit::CBitmap> stackedBitmap(int width, int heightEach,
                                                              std::initializer_list<mivokit::CColor> colours)
{
    cairo_surface_t* image = stackedImage(width, heightEach, colours);
    auto bitmap = mivokit::makeOwned<mivokit::CBitmap>(image);
    cairo_surface_destroy(image);
    return bitmap;
}

// A frame holding one button of class `Button` (constructed as a kit button: rectangle, listener,
// tag, bitmap) over a bitmap of two solid images as big as the button: `upper`, then `lower`.
template <class Button>
class TwoImageButtonFixture : public FrameFixture {
protected:
    TwoImageButtonFixture(const mivokit::CRect& rect, std::int32_t tag, const mivokit::CColor& upper,
                          const mivokit::CColor& lower)
        : bitmap(stackedBitmap(static_cast<int>(rect.getWidth()), static_cast<int>(rect.getHeight()), {upper, lower})),
          button(new Button(rect, &listener, tag, bitmap.get()))
    {
        frame->addView(button);
    }

    mivokit::SharedPointer<mivokit::CBitmap> bitmap;
    RecordingListener listener;
    Button* button;
};

} // namespace kittest
