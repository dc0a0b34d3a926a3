#include "PangoFont.h"

#include <cmath>

namespace mivokit {

bool hasDrawableSize(const CFontDesc& font) noexcept
{
    return std::isfinite(font.getSize()) && font.getSize() > 0;
}

PangoFontDescriptionPtr makePangoFontDescription(const CFontDesc& font)
{
    PangoFontDescriptionPtr description(pango_font_description_new());
    pango_font_description_set_family(description.get(), font.getName().c_str());
    // Absolute size is in device units, that is pixels; pango_font_description_set_size would take
    // points and scale them by the resolution (96 dpi: 11 becomes 14.7 pixels).
    pango_font_description_set_absolute_size(description.get(), font.getSize() * PANGO_SCALE);
    pango_font_description_set_weight(description.get(), font.isBold() ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_style(description.get(), font.isItalic() ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    return description;
}

} // namespace mivokit
