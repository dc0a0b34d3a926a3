#pragma once

// Shared by the tests of the kit's controls: a listener that records what controls tell it, and
// bitmaps of solid images stacked from the top, made in the test.

#include "CBitmap.h"
#include "CColor.h"
#include "CControl.h"
#include "IControlListener.h"
#include "ReferenceCounted.h"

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

// A bitmap of solid images, `width` x `heightEach` kit pixels each, stacked from the top in the
// given colours; held by the returned pointer alone.
inline mivokit::SharedPointer<mivokit::CBitmap> stackedBitmap(int width, int heightEach,
                                                              std::initializer_list<mivokit::CColor> colours)
{
    cairo_surface_t* image =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, heightEach * static_cast<int>(colours.size()));
    cairo_t* cairo = cairo_create(image);
    int top = 0;
    for (const mivokit::CColor& c : colours) {
        cairo_set_source_rgba(cairo, c.red / 255.0, c.green / 255.0, c.blue / 255.0, c.alpha / 255.0);
        cairo_rectangle(cairo, 0, top, width, heightEach);
        cairo_fill(cairo);
        top += heightEach;
    }
    cairo_destroy(cairo);
    auto bitmap = mivokit::makeOwned<mivokit::CBitmap>(image);
    cairo_surface_destroy(image);
    return bitmap;
}

} // namespace kittest
