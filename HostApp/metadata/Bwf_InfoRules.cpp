/*
 * Checks two LIST/INFO items. checkArchivalLocation runs only under the FADGI recommendations and
 * on a parsed file; it ties IARL to the bext Originator in the file's tree. checkComment runs
 * under the INFO requirements and turns a comment holding CR LF into a log error line rather than
 * a refusal. Each returns an accepting verdict when its switch is off.
 */
#include "Bwf_FieldRuleBlocks.h"

#include "Bwf_File.h"

#include <algorithm>

Bwf_RuleVerdict Bwf_FieldRuleBlocks::checkArchivalLocation(const Bwf_File& file, std::u16string_view value,
                                                           const Bwf_Rules& rules)
{
    // FADGI: the archival location names the same body as the bext Originator.
    Bwf_RuleVerdict result;
    // Without a parsed tree there is no Originator to compare with, so the value is accepted.
    if (!rules.fadgiRecommendations || !file.parsed())
    {
        return result;
    }
    const Chunk_Global& global = file.tree()->global();
    const bool hasBext = global.bextFields.has_value();
    const std::u16string originator = hasBext ? global.bextFields->valueOf("originator") : u"";
    const char* message = nullptr;
    // The branches are tried in order. An empty value with an empty Originator and no INFO fields
    // matches none of them and passes.
    if (value.empty() && !originator.empty())
    {
        message = "must equal originator (FADGI recommandations)";
    }
    else if (value.empty() && global.infoFields)
    {
        message = "must not be empty (FADGI recommandations)";
    }
    else if (!value.empty() && (!hasBext || value != originator))
    {
        message = "must equal originator (FADGI recommandations)";
    }
    if (message != nullptr)
    {
        result.refusal = std::string("malformed input (IARL ") + message + ")";
    }
    return result;
}

Bwf_RuleVerdict Bwf_FieldRuleBlocks::checkComment(std::u16string_view value, const Bwf_Rules& rules)
{
    Bwf_RuleVerdict result;
    // Only the CR LF pair is looked for, so a lone '\n' passes.
    if (!rules.infoRequirements || value.find(u"\r\n") == std::u16string_view::npos)
    {
        return result;
    }
    // The value is quoted on one log line: its line breaks are shown as spaces.
    std::string shown = Wide_Text::toUtf8(value);
    // "a\r\nb" is shown as "a  b", with one space for each character replaced.
    std::replace(shown.begin(), shown.end(), '\r', ' ');
    std::replace(shown.begin(), shown.end(), '\n', ' ');
    result.errorLine = "malformed input (ICMT=" + shown + ", carriage return are not acceptable)";
    return result;
}
