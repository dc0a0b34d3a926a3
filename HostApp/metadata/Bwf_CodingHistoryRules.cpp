#include "Bwf_FieldRuleBlocks.h"

#include "Wide_Text_Table.h"

#include <algorithm>
#include <array>
#include <vector>

namespace
{
// The items of a coding history line (EBU R 98), in their order: the letter
// of each position and the texts allowed after its "=" (none listed: any
// text). The empty text is allowed everywhere.
struct ItemKind
{
    char16_t letter;
    std::vector<std::u16string_view> vocabulary;
};

const std::array<ItemKind, 6>& itemKinds()
{
    static const std::array<ItemKind, 6> kinds = {{
        {u'A', {u"ANALOGUE", u"PCM", u"MPEG1L1", u"MPEG1L2", u"MPEG1L3", u"MPEG2L1", u"MPEG2L2", u"MPEG2L3"}},
        {u'F', {u"11000", u"22050", u"24000", u"32000", u"44100", u"48000", u"64000", u"88200", u"96000"}},
        {u'B', {u"8",   u"16",  u"24",  u"32",  u"40",  u"48",  u"56",  u"64",  u"80",  u"96",  u"112", u"128",
                u"144", u"160", u"176", u"192", u"224", u"256", u"320", u"352", u"384", u"416", u"448"}},
        {u'W', {u"8", u"12", u"14", u"16", u"18", u"20", u"22", u"24", u"32"}},
        {u'M', {u"mono", u"stereo", u"dual-mono", u"joint-stereo"}},
        {u'T', {}},
    }};
    return kinds;
}

// Whether the items of one line follow the order A F B W M T (any may be left
// out) and each carries a text its position allows.
bool followsRules(const std::vector<std::u16string>& items)
{
    const auto& kinds = itemKinds();
    if (items.size() > kinds.size())
    {
        return false; // also what a comma inside a "T=" text makes
    }
    std::size_t place = 0;
    for (const std::u16string& item : items)
    {
        if (item.size() < 2 || item[1] != u'=')
        {
            return false;
        }
        const auto kind = std::find_if(kinds.begin(), kinds.end(),
                                       [&item](const ItemKind& candidate) { return candidate.letter == item[0]; });
        if (kind == kinds.end())
        {
            return false;
        }
        const std::size_t position = static_cast<std::size_t>(kind - kinds.begin());
        if (position < place)
        {
            return false;
        }
        // Items left out before this one count as empty ones.
        place = position + 1;
        const std::u16string_view text = std::u16string_view(item).substr(2);
        const bool allowed = text.empty() || kind->vocabulary.empty() ||
                             std::find(kind->vocabulary.begin(), kind->vocabulary.end(), text) !=
                                 kind->vocabulary.end();
        if (!allowed)
        {
            return false;
        }
    }
    return true;
}
} // namespace

Bwf_RuleVerdict Bwf_FieldRuleBlocks::checkCodingHistory(std::u16string_view value, const Bwf_Rules& rules)
{
    Bwf_RuleVerdict result;
    if (!rules.codingHistoryRules)
    {
        return result;
    }
    Wide_Text_Table lines;
    lines.setSeparator(Wide_Text_Table::rowSeparatorKind, u"\r\n");
    lines.setSeparator(Wide_Text_Table::columnSeparatorKind, u",");
    lines.parse(value);
    const bool followed = std::all_of(lines.rows().begin(), lines.rows().end(),
                                      [](const Wide_Text_List& line) { return followsRules(line.items()); });
    if (!followed)
    {
        result.refusal = "malformed input, CodingHistory does not respect rules ";
    }
    else if (!value.empty() && !value.ends_with(u"\r\n"))
    {
        result.refusal = "malformed input, CodingHistory does not terminate with \\r\\n";
    }
    return result;
}
