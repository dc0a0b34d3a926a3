#pragma once

#include "Bwf_FieldRules.h"

#include <cstddef>
#include <string>
#include <string_view>

// The pieces the field rule blocks are built from: characters at positions
// counted from 1 as the messages count them, the character classes of dates
// and times, and the message of a block whose first failing check decides.
// Pure functions on UTF-16 text; safe on any thread.
namespace Bwf_RuleChecks
{
// The character at position (from 1), or 0 past the end: a value shorter than
// a checked position fails that position's check.
constexpr char16_t at(std::u16string_view value, std::size_t position)
{
    return position >= 1 && position <= value.size() ? value[position - 1] : u'\0';
}

constexpr bool isBetween(char16_t character, char16_t first, char16_t last)
{
    return character >= first && character <= last;
}

constexpr bool isDigit(char16_t character)
{
    return isBetween(character, u'0', u'9');
}

constexpr bool isCapital(char16_t character)
{
    return isBetween(character, u'A', u'Z');
}

constexpr bool isHexDigit(char16_t character)
{
    return isDigit(character) || isBetween(character, u'a', u'f') || isBetween(character, u'A', u'F');
}

// The separators of dates and times: '-', '_', ':', ' ' and '.'.
constexpr bool isSeparator(char16_t character)
{
    return character == u'-' || character == u'_' || character == u':' || character == u' ' || character == u'.';
}

// Characters first to last (from 1) are all digits.
bool digitsAt(std::u16string_view value, std::size_t first, std::size_t last);

// Two characters from position first read as 00 to 23, 00 to 59, 01 to 12
// (months) or 01 to 31 (days, whatever the month).
bool hoursAt(std::u16string_view value, std::size_t first);
bool sixtiesAt(std::u16string_view value, std::size_t first);
bool monthAt(std::u16string_view value, std::size_t first);
bool dayAt(std::u16string_view value, std::size_t first);

// The message of a rule block whose checks run in order until one fails.
class FirstFailure
{
public:
    // Records message when the check fails and no earlier one did; returns
    // whether every check so far passed.
    bool check(bool passes, std::string_view message)
    {
        if (!passes && message_.empty())
        {
            message_ = message;
        }
        return message_.empty();
    }

    bool failed() const { return !message_.empty(); }

    // The refusal "<prefix><message>", or an accepting verdict.
    Bwf_RuleVerdict verdict(std::string_view prefix) const
    {
        Bwf_RuleVerdict result;
        if (failed())
        {
            result.refusal = std::string(prefix) + message_;
        }
        return result;
    }

private:
    std::string message_;
};
} // namespace Bwf_RuleChecks
