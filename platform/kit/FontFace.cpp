/*
 * Asks Pango's default Cairo font map to load a font for the description, then reads fontconfig's
 * family, style and file back from the loaded font's pattern. All three fields stay empty when no
 * font loads or the loaded font carries no fontconfig pattern.
 */
#include "FontFace.h"

#include "PangoFont.h"

#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-font.h>

namespace mivokit {

namespace {

std::string patternString(FcPattern* pattern, const char* object)
{
    FcChar8* value = nullptr;
    // A missing property, or a null string, becomes an empty string.
    if (FcPatternGetString(pattern, object, 0, &value) != FcResultMatch || value == nullptr) {
        return {};
    }
    return reinterpret_cast<const char*>(value);
}

} // namespace

ResolvedFontFace resolveFontFace(const CFontDesc& font)
{
    CFontDesc sized(font);
    if (!hasDrawableSize(sized)) {
        sized.setSize(12);
    }
    PangoFontMap* fontMap = pango_cairo_font_map_get_default(); // not owned
    GObjectPtr<PangoContext> context(pango_font_map_create_context(fontMap));
    PangoFontDescriptionPtr description = makePangoFontDescription(sized);
    GObjectPtr<PangoFont> loaded(pango_font_map_load_font(fontMap, context.get(), description.get()));
    // Only fontconfig-backed Pango fonts have a pattern to read.
    if (!loaded || !PANGO_IS_FC_FONT(loaded.get())) {
        return {};
    }
    FcPattern* pattern = pango_fc_font_get_pattern(PANGO_FC_FONT(loaded.get())); // owned by the font
    return {patternString(pattern, FC_FAMILY), patternString(pattern, FC_STYLE), patternString(pattern, FC_FILE)};
}

} // namespace mivokit
