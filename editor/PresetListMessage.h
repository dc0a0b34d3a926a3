#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

// The reply to a preset-list request: the reply key ("CSRVSetFactoryPresetsMessage" or
// "CSRVSetUserPresetsMessage"), then for each preset in the plug-in's order "<CSRVPRESET>",
// "<CSRVPRESETINFO>", its info text, "</CSRVPRESETINFO>" and its name, with nothing between the
// parts. An empty list is the key alone. The info text is the kind of the DSP algorithm object
// that owns the preset ("Mv6n" in the product); the editor skips it.
//
// A name that itself contains "<CSRVPRESET>" cannot be carried: it reads back as two names.
// Stateless; any thread.
class PresetListMessage
{
public:
    // The plug-in side: key, then one record per entry of names, with the info of the same
    // position (an empty info where infos is shorter).
    static std::string build(std::string_view key, const std::vector<std::string>& names,
                             const std::vector<std::string>& infos);

    // The editor side: the names of a reply in reply order. The text after the first
    // "<CSRVPRESET>" is split at each further one; in each piece an info part, from
    // "<CSRVPRESETINFO>" up to and including "</CSRVPRESETINFO>", is left out and the rest is the
    // name. A text without "<CSRVPRESET>" gives no names.
    static std::vector<std::string> parseNames(std::string_view text);

    // The editor's map of user presets, name to preset number, from a user-list reply: the
    // plug-in numbers user presets after its factory presets, so the name at reply position k
    // has the number factoryCount + k. A repeated name keeps its first number.
    static std::map<std::string, std::int32_t> parseUserPresets(std::string_view text, std::int32_t factoryCount);
};
