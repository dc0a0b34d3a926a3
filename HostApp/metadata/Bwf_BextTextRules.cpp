/*
 * Checks the text fields of a bext chunk (Description, Originator and OriginatorReference) against
 * the format's byte limits and, when the rules ask for them, the FADGI and EBU R 99 forms. Each
 * condition is passed to a FirstFailure with its message, and its verdict is returned with a
 * prefix naming the field. The ordinal helper builds the position words used in the
 * OriginatorReference messages.
 */
#include "Bwf_FieldRuleBlocks.h"

#include "Bwf_RuleChecks.h"

using namespace Bwf_RuleChecks;

namespace
{
// Shared by all three fields when the FADGI recommendations are on.
const char* const notEmptyFadgi = "must not be empty (FADGI recommandations)";

// The English ordinal of a position from 1 to 32: "1st", "2nd", "23rd", "24th".
std::string ordinal(std::size_t position)
{
    const std::size_t lastDigit = position % 10;
    // For 23, the last digit is 3 and 23 % 100 lies outside 11-13, which gives "23rd". For 12,
    // teen holds, which gives "12th" even though the last digit is 2.
    const bool teen = position % 100 >= 11 && position % 100 <= 13;
    const char* suffix = "th";
    if (!teen && lastDigit == 1)
    {
        suffix = "st";
    }
    else if (!teen && lastDigit == 2)
    {
        suffix = "nd";
    }
    else if (!teen && lastDigit == 3)
    {
        suffix = "rd";
    }
    return std::to_string(position) + suffix;
}
} // namespace

Bwf_RuleVerdict Bwf_FieldRuleBlocks::checkDescription(std::u16string_view value, std::size_t storedBytes,
                                                      const Bwf_Rules& rules)
{
    // The bext chunk holds 256 bytes of description (EBU Tech 3285).
    FirstFailure result;
    // The bound is on storedBytes, the field's size as stored, not on the length of value.
    result.check(storedBytes <= 256, "length is maximum 256 characters (format limitation)");
    if (rules.fadgiRecommendations)
    {
        result.check(!value.empty(), notEmptyFadgi);
    }
    return result.verdict("malformed input, Description ");
}

Bwf_RuleVerdict Bwf_FieldRuleBlocks::checkOriginator(std::u16string_view value, std::size_t storedBytes,
                                                     const Bwf_Rules& rules)
{
    // FADGI: a two-letter country code, a comma and a space, then the name.
    FirstFailure result;
    result.check(storedBytes <= 32, "length is maximum 32 characters (format limitation)");
    if (rules.fadgiRecommendations)
    {
        const auto fadgi = " (FADGI recommandations)";
        result.check(!value.empty(), notEmptyFadgi);
        // Positions are 1-based, as in the messages. Positions 2 to 4 are only checked when value
        // reaches them, so "US" passes its first two checks and fails only on the minimum length
        // of 5.
        result.check(isCapital(at(value, 1)), std::string("1st character must be between 'A' and 'Z'") + fadgi);
        result.check(value.size() < 2 || isCapital(at(value, 2)),
                     std::string("2nd character must be between 'A' and 'Z'") + fadgi);
        result.check(value.size() < 3 || at(value, 3) == u',', std::string("3rd character must be a comma") + fadgi);
        result.check(value.size() < 4 || at(value, 4) == u' ', std::string("4th character must be a space") + fadgi);
        result.check(value.size() >= 5, std::string("length is minimum 5 characters") + fadgi);
    }
    return result.verdict("malformed input, Originator ");
}

Bwf_RuleVerdict Bwf_FieldRuleBlocks::checkOriginatorReference(std::u16string_view value, std::size_t storedBytes,
                                                              const Bwf_Rules& rules)
{
    // The form of EBU R 99: country code (1-2), organisation code (3-5),
    // serial number (6-17, any characters), time HHMMSS (18-23) and random
    // number (24-32).
    FirstFailure result;
    result.check(storedBytes <= 32, "length is maximum 32 characters (format limitation)");
    if (rules.fadgiRecommendations)
    {
        result.check(!value.empty(), notEmptyFadgi);
    }
    // Without originatorReferenceRules, only the byte limit and the FADGI emptiness check apply.
    if (!rules.originatorReferenceRules)
    {
        return result.verdict("malformed input, OriginatorReference ");
    }
    const std::string rule = " (BWF OriginatorReference recommandations)";
    for (std::size_t position = 1; position <= 2; ++position)
    {
        result.check(isCapital(at(value, position)),
                     ordinal(position) + " character (Country code) must be between 'A' and 'Z'" + rule);
    }
    for (std::size_t position = 3; position <= 5; ++position)
    {
        const char16_t character = at(value, position);
        result.check(isDigit(character) || isCapital(character),
                     ordinal(position) +
                         " character (Organisation code) must be between '0' and '9' or 'A' and 'Z'" + rule);
    }
    // Positions 6 to 17, the serial number, take any characters and are not checked. Positions 18
    // to 23 hold the time as hours 00-23, then minutes and seconds 00-59, so "235959" passes.
    result.check(hoursAt(value, 18), "18th and 19th character (OriginationTime) must be between '00' and '23'" + rule);
    result.check(sixtiesAt(value, 20), "20th and 21st character (OriginationTime) must be between '00' and '59'" + rule);
    result.check(sixtiesAt(value, 22), "22nd and 23rd character (OriginationTime) must be between '00' and '59'" + rule);
    // Nine digits, at positions 24 to 32, the last position the 32-byte field holds.
    for (std::size_t position = 24; position <= 32; ++position)
    {
        result.check(isDigit(at(value, position)),
                     ordinal(position) + " character (Random Number) must be between '0' and '9'" + rule);
    }
    return result.verdict("malformed input, OriginatorReference ");
}
