/*
 * Builds and reads the preset-list reply format. build appends one record per name to the key.
 * parseNames cuts the text at each record marker and strips each piece's info part with nameOf.
 * parseUserPresets numbers those names into a map.
 */
#include "PresetListMessage.h"

#include "EditorMessageKeys.h"

namespace
{
using namespace editormessage;

// The piece's name: the piece without its info part.
std::string nameOf(std::string_view piece)
{
    // Only the first info start and the first end after it are cut out. A piece with a start but
    // no end keeps its whole text, markers included, as the name.
    const std::size_t infoStart = piece.find(kPresetInfoStart);
    if (infoStart == std::string_view::npos)
    {
        return std::string(piece);
    }
    const std::size_t infoEnd = piece.find(kPresetInfoEnd, infoStart + kPresetInfoStart.size());
    if (infoEnd == std::string_view::npos)
    {
        return std::string(piece);
    }
    // The text on both sides of the info part is joined, so text before the info start stays part
    // of the name.
    std::string name(piece.substr(0, infoStart));
    name += piece.substr(infoEnd + kPresetInfoEnd.size());
    return name;
}
} // namespace

std::string PresetListMessage::build(std::string_view key, const std::vector<std::string>& names,
                                     const std::vector<std::string>& infos)
{
    std::string text(key);
    for (std::size_t position = 0; position < names.size(); ++position)
    {
        text += kPresetRecord;
        text += kPresetInfoStart;
        if (position < infos.size())
        {
            text += infos[position];
        }
        text += kPresetInfoEnd;
        text += names[position];
    }
    return text;
}

std::vector<std::string> PresetListMessage::parseNames(std::string_view text)
{
    std::vector<std::string> names;
    // Text before the first record marker, the reply key included, never becomes part of a name.
    std::size_t record = text.find(kPresetRecord);
    while (record != std::string_view::npos)
    {
        const std::size_t pieceStart = record + kPresetRecord.size();
        record = text.find(kPresetRecord, pieceStart);
        const std::size_t pieceEnd = record == std::string_view::npos ? text.size() : record;
        names.push_back(nameOf(text.substr(pieceStart, pieceEnd - pieceStart)));
    }
    return names;
}

std::map<std::string, std::int32_t> PresetListMessage::parseUserPresets(std::string_view text, std::int32_t factoryCount)
{
    std::map<std::string, std::int32_t> presets;
    std::int32_t number = factoryCount;
    for (std::string& name : parseNames(text))
    {
        // emplace leaves an existing name untouched, but number still advances, so every later
        // name keeps its reply position.
        presets.emplace(std::move(name), number);
        ++number;
    }
    return presets;
}
