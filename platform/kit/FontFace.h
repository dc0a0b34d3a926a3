// Which font file a kit font is drawn with.
#pragma once

#include "CFontDesc.h"

#include <string>

namespace mivokit {

struct ResolvedFontFace {
    std::string family;   // the family fontconfig chose, e.g. "Liberation Sans" for "Arial"
    std::string style;    // its style name, e.g. "Bold Italic"
    std::string filePath; // the font file; empty when no face could be loaded
};

// The face Pango draws `font` with, as fontconfig resolves it: "Arial" becomes Liberation Sans
// (Debian package fonts-liberation2), with the bold and italic files for those styles. Fonts
// without a drawable size are resolved at 12 pixels. GUI thread only.
ResolvedFontFace resolveFontFace(const CFontDesc& font);

} // namespace mivokit
