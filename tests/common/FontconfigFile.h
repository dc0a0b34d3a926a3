#pragma once

// The font file fontconfig itself gives for a pattern such as "Arial" or "Arial:bold", read
// without the kit: an independent check of the faces that the kit and the radar draw with.

#include <fontconfig/fontconfig.h>

#include <string>

namespace fonttest {

// The file's path, or an empty text when fontconfig matches nothing.
inline std::string fontconfigFile(const std::string& pattern)
{
    FcPattern* query = FcNameParse(reinterpret_cast<const FcChar8*>(pattern.c_str()));
    FcConfigSubstitute(nullptr, query, FcMatchPattern);
    FcDefaultSubstitute(query);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, query, &result);
    std::string file;
    FcChar8* value = nullptr;
    if (match != nullptr && FcPatternGetString(match, FC_FILE, 0, &value) == FcResultMatch) {
        file = reinterpret_cast<const char*>(value);
    }
    if (match != nullptr) {
        FcPatternDestroy(match);
    }
    FcPatternDestroy(query);
    return file;
}

} // namespace fonttest
