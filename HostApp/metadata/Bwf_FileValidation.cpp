#include "Bwf_File.h"

#include "Bwf_FieldRules.h"

bool Bwf_File::validate(const std::string& name, const std::string& value, Bwf_Rules rules)
{
    validationText.clear();
    const std::string key = fieldKey(name);
    std::u16string text;
    if (!decodeValue(key, value, text))
    {
        return false;
    }
    return validateText(key, withCrLfLineEnds(text), rules);
}

bool Bwf_File::validateText(const std::string& key, std::u16string_view value, const Bwf_Rules& rules,
                            const Chunk_Fields* bytesAsRead)
{
    validationText.clear();
    if (bytesAsRead == nullptr)
    {
        // A value set back to the one read is stored in the bytes read.
        bytesAsRead = recordOf(chunkFieldsFor(key));
    }
    const Bwf_RuleVerdict verdict = checkFieldRules(*this, key, value, bytesAsRead, rules.withImplications());
    if (!verdict.errorLine.empty())
    {
        logError(verdict.errorLine);
        return false;
    }
    if (!verdict.refusal.empty())
    {
        refuse(verdict.refusal);
        return false;
    }
    return true;
}

bool Bwf_File::decodeValue(const std::string& key, const std::string& value, std::u16string& text)
{
    text = Wide_Text::fromUtf8(value);
    // fromUtf8 gives an empty text for malformed input and stops at a zero
    // byte: either would store less than was given, or clear the field.
    const bool complete = value.find('\0') == std::string::npos && (text.empty() == value.empty());
    if (!complete)
    {
        refuse("malformed input, " + key + " is not UTF-8 text");
    }
    return complete;
}
