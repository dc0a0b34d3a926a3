/*
 * Checks the two-character fields of date and time text. Positions are counted from 1 and read
 * through at, which returns 0 past the end. A value too short therefore fails the check instead of
 * being read out of range.
 */
#include "Bwf_RuleChecks.h"

namespace Bwf_RuleChecks
{
bool digitsAt(std::u16string_view value, std::size_t first, std::size_t last)
{
    // The range is inclusive, and first greater than last passes with nothing checked. For "1.5",
    // hasDecimalForm checks position 3 to 3, the '5'.
    for (std::size_t position = first; position <= last; ++position)
    {
        if (!isDigit(at(value, position)))
        {
            return false;
        }
    }
    return true;
}

bool hoursAt(std::u16string_view value, std::size_t first)
{
    const char16_t tens = at(value, first);
    const char16_t units = at(value, first + 1);
    // A tens digit of 2 limits the units to 3: "23" passes and "24" fails.
    return isBetween(tens, u'0', u'2') && isBetween(units, u'0', tens == u'2' ? u'3' : u'9');
}

bool sixtiesAt(std::u16string_view value, std::size_t first)
{
    return isBetween(at(value, first), u'0', u'5') && isDigit(at(value, first + 1));
}

bool monthAt(std::u16string_view value, std::size_t first)
{
    const char16_t tens = at(value, first);
    const char16_t units = at(value, first + 1);
    // "00" and "13" fail. "01" to "12" pass.
    if (tens == u'0')
    {
        return isBetween(units, u'1', u'9');
    }
    return tens == u'1' && isBetween(units, u'0', u'2');
}

bool dayAt(std::u16string_view value, std::size_t first)
{
    const char16_t tens = at(value, first);
    const char16_t units = at(value, first + 1);
    // "00" and "32" fail. "31" passes whatever the month.
    switch (tens)
    {
    case u'0':
        return isBetween(units, u'1', u'9');
    case u'1':
    case u'2':
        return isDigit(units);
    case u'3':
        return isBetween(units, u'0', u'1');
    default:
        return false;
    }
}
} // namespace Bwf_RuleChecks
