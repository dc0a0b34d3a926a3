/*
 * Checks the bext OriginationDate and OriginationTime and the INFO ICRD date character by
 * character. Each block collects its checks in a FirstFailure and turns them into a verdict
 * carrying the field's prefix. Positions count from 1, as the messages do. The date and time
 * blocks first test the stored byte width. They then apply either the FADGI shape, which allows
 * shorter forms with fixed separators, or the BWF shape, which requires the full form and checks
 * separators only under the recommendations; FADGI wins when both are set.
 */
#include "Bwf_FieldRuleBlocks.h"

#include "Bwf_RuleChecks.h"

using namespace Bwf_RuleChecks;

namespace
{
// Suffix naming the FADGI rules, shared by the date block and the time block.
const char* const fadgiSuffix = " (FADGI recommandations)";
// Completes the separator messages of both BWF branches, which test their separator positions with
// isSeparator.
const char* const separatorsText = " must be '-', '_', ':', ' ', or '.'";

// The year, month and day messages of a date; suffix names the rules.
std::string yearMessage(const char* suffix)
{
    // The suffix is appended as given, so each caller picks BWF or INFO wording; yearMessage("
    // (INFO Recommandations)") ends with that text.
    return std::string("1st to 4th characters (Year) must be between '0000' and '9999'") + suffix;
}

std::string monthMessage(const char* suffix)
{
    return std::string("6th and 7th characters (Month) must be between '01' and '12'") + suffix;
}

std::string dayMessage(const char* suffix)
{
    return std::string("9th and 10th characters (Day) must be between '01' and '31'") + suffix;
}
} // namespace

Bwf_RuleVerdict Bwf_FieldRuleBlocks::checkOriginationDate(std::u16string_view value, std::size_t storedBytes,
                                                          const Bwf_Rules& rules)
{
    // The bext chunk holds 10 characters: YYYY-MM-DD.
    const char* const bwfSuffix = " (BWF requirements)";
    FirstFailure result;
    // The width check runs whatever the rules, so an over-long value is refused even with no rule
    // set on; it counts storedBytes rather than value.size() because the chunk's width is in
    // bytes.
    result.check(storedBytes <= 10, "length is maximum 10 characters (format limitation)");
    const std::size_t length = value.size();
    // FADGI takes precedence: with it set the BWF branch never runs, even when bwfRequirements is
    // set too.
    if (rules.fadgiRecommendations)
    {
        // FADGI allows a year alone or a year and a month, always with '-'.
        result.check(!value.empty(), std::string("must not be empty") + fadgiSuffix);
        // Only 4, 7 or 10 characters fit: "2023" checks the year, "2023-05" adds the '-' at 5 and
        // the month, and "2023-05-01" adds the '-' at 8 and the day; a length such as 8 fails here
        // and reaches only the year check below.
        result.check(length == 4 || length == 7 || length == 10,
                     std::string("must be YYYY, YYYY-MM, or YYYY-MM-DD") + fadgiSuffix);
        result.check(digitsAt(value, 1, 4), yearMessage(bwfSuffix));
        if (length == 7 || length == 10)
        {
            result.check(at(value, 5) == u'-', std::string("5th character must be '-'") + fadgiSuffix);
            result.check(monthAt(value, 6), monthMessage(bwfSuffix));
        }
        if (length == 10)
        {
            result.check(at(value, 8) == u'-', std::string("8th character must be '-'") + fadgiSuffix);
            result.check(dayAt(value, 9), dayMessage(bwfSuffix));
        }
    }
    else if (rules.bwfRequirements && !value.empty())
    {
        // Under BWF an empty date passes untouched; any other must be exactly 10 characters, while
        // the year, month and day checks below run whatever the length.
        result.check(length == 10, "must be YYYY-MM-DD (BWF requirements)");
        result.check(digitsAt(value, 1, 4), yearMessage(bwfSuffix));
        // Without the recommendations any character may stand between year, month and day.
        if (rules.bwfRecommendations)
        {
            result.check(isSeparator(at(value, 5)), std::string("5th character") + separatorsText +
                                                        " (BWF recommandation)");
        }
        result.check(monthAt(value, 6), monthMessage(bwfSuffix));
        if (rules.bwfRecommendations)
        {
            result.check(isSeparator(at(value, 8)), std::string("8th character") + separatorsText +
                                                        " (BWF recommendations)");
        }
        result.check(dayAt(value, 9), dayMessage(bwfSuffix));
    }
    return result.verdict("malformed input, OriginationDate ");
}

Bwf_RuleVerdict Bwf_FieldRuleBlocks::checkOriginationTime(std::u16string_view value, std::size_t storedBytes,
                                                          const Bwf_Rules& rules)
{
    // The bext chunk holds 8 characters: HH:MM:SS. An empty time always passes.
    FirstFailure result;
    result.check(storedBytes <= 8, "length is maximum 8 characters (format limitation)");
    const std::size_t length = value.size();
    // An empty time passes under every rule set, unlike the FADGI date, which must not be empty;
    // only the width check above applies to it.
    if (value.empty())
    {
        return result.verdict("malformed input, OriginationTime ");
    }
    if (rules.fadgiRecommendations)
    {
        // As with the date: "14" checks the hours, "14:30" adds the ':' at 3 and the minutes, and
        // "14:30:15" adds the ':' at 6 and the seconds.
        result.check(length == 2 || length == 5 || length == 8,
                     std::string("must be HH, HH:MM, or HH:MM:SS") + fadgiSuffix);
        result.check(hoursAt(value, 1),
                     std::string("1st and 2nd characters (Hours) must be between '00' and '23'") + fadgiSuffix);
        if (length == 5 || length == 8)
        {
            result.check(at(value, 3) == u':', std::string("3rd character must be ':'") + fadgiSuffix);
            result.check(sixtiesAt(value, 4),
                         std::string("4th and 5th characters (Minutes) must be between '00' and '59'") + fadgiSuffix);
        }
        if (length == 8)
        {
            result.check(at(value, 6) == u':', std::string("6th character must be ':'") + fadgiSuffix);
            result.check(sixtiesAt(value, 7),
                         std::string("7th and 8th characters (Seconds) must be between '00' and '59'") + fadgiSuffix);
        }
    }
    else if (rules.bwfRequirements)
    {
        const char* const recommendations = " (BWF recommendations)";
        result.check(length == 8, "must be HH:MM:SS");
        result.check(hoursAt(value, 1), "1st and 2nd characters (Hours) must be between '00' and '23'");
        if (rules.bwfRecommendations)
        {
            result.check(isSeparator(at(value, 3)), std::string("3rd character") + separatorsText + recommendations);
        }
        result.check(sixtiesAt(value, 4), "4th and 5th characters (Minutes) must be between '00' and '59'");
        if (rules.bwfRecommendations)
        {
            result.check(isSeparator(at(value, 6)), std::string("6th character") + separatorsText + recommendations);
        }
        result.check(sixtiesAt(value, 7), "7th and 8th characters (Seconds) must be between '00' and '59'");
    }
    return result.verdict("malformed input, OriginationTime ");
}

Bwf_RuleVerdict Bwf_FieldRuleBlocks::checkCreationDate(std::u16string_view value, const Bwf_Rules& rules)
{
    // YYYY, YYYY-MM or YYYY-MM-DD, and anything after a full date.
    const char* const infoSuffix = " (INFO Recommandations)";
    FirstFailure result;
    // With INFO recommendations off, or for an empty ICRD, no check is made at all.
    if (!rules.infoRecommendations || value.empty())
    {
        return result.verdict("");
    }
    const std::size_t length = value.size();
    // Lengths 4, 7, and 10 or more pass. "2023-05-01 10:00" (16 characters) is a full date plus
    // free text whose part after the 10th character is never checked, while "2023-05-" (8) is
    // refused.
    const bool partial = length < 4 || length == 5 || length == 6 || length == 8 || length == 9;
    result.check(!partial, std::string("must be YYYY, YYYY-MM, or YYYY-MM-DD or YYYY-MM-DD+junk") + infoSuffix);
    result.check(digitsAt(value, 1, 4), yearMessage(infoSuffix));
    // The month and day checks follow the length alone, so a refused partial such as length 9
    // still has its month and day tested.
    if (length > 4)
    {
        result.check(at(value, 5) == u'-', std::string("5th character must be '-'") + infoSuffix);
        result.check(monthAt(value, 6), monthMessage(infoSuffix));
    }
    if (length > 7)
    {
        result.check(at(value, 8) == u'-', std::string("8th character must be '-'") + infoSuffix);
        result.check(dayAt(value, 9), dayMessage(infoSuffix));
    }
    return result.verdict("malformed input, ICRD ");
}
