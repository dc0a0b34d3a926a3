#pragma once

#include <string>

namespace mivotest {

// An XML text whose root element PluginState holds levels - 1 further elements, each inside the
// one before (levels elements deep in all), the innermost with the text "1".
inline std::string nestedXml(int levels)
{
    std::string text = "<PluginState>";
    for (int level = 1; level < levels; ++level) {
        text += "<a>";
    }
    text += "1";
    for (int level = 1; level < levels; ++level) {
        text += "</a>";
    }
    return text + "</PluginState>";
}

} // namespace mivotest
