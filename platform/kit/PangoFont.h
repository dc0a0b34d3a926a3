// The Pango description of a kit font (internal to the kit).
#pragma once

#include "CFontDesc.h"

#include <pango/pango.h>

#include <memory>

namespace mivokit {

struct PangoFontDescriptionRelease {
    void operator()(PangoFontDescription* description) const noexcept { pango_font_description_free(description); }
};
using PangoFontDescriptionPtr = std::unique_ptr<PangoFontDescription, PangoFontDescriptionRelease>;

struct GObjectRelease {
    void operator()(void* object) const noexcept { g_object_unref(object); }
};
template <class T>
using GObjectPtr = std::unique_ptr<T, GObjectRelease>;

// True when the font's size can be drawn: a finite number of pixels above 0.
bool hasDrawableSize(const CFontDesc& font) noexcept;

// The family, the absolute size in pixels (never Pango's point sizes), the weight and the slant
// of the font. Only for fonts with a drawable size.
PangoFontDescriptionPtr makePangoFontDescription(const CFontDesc& font);

} // namespace mivokit
