/*
 * Converts between bext sample counts and "HH:MM:SS.mmm" texts. endsWithTime checks the fixed
 * shape of the last twelve characters. toSamples parses hours of any length plus the fixed fields,
 * then scales by the sample rate in double precision. fromSamples scales back to whole
 * milliseconds and formats them through Wide_Text. Range checks against 2^63 and 2^64 keep each
 * conversion from double to integer defined.
 */
#include "TimeReferenceText.h"

#include "Wide_Text.h"

#include <limits>

namespace
{
// Characters of "HH:MM:SS.mmm".
constexpr std::size_t timeCharacters = 12;

// 2^63 and 2^64 as doubles; both are exact.
constexpr double twoToThe63 = 9223372036854775808.0;
constexpr double twoToThe64 = 18446744073709551616.0;

bool isTimeSeparator(char16_t character)
{
    return character == u'-' || character == u'_' || character == u':' || character == u' ' || character == u'.';
}

bool isSixtiesDigit(char16_t character)
{
    // Used for the tens digit of minutes and seconds, so 60 and above are refused.
    return character >= u'0' && character <= u'5';
}

std::uint64_t numberAt(std::u16string_view text, std::size_t first, std::size_t count)
{
    // The substring ends after count characters, so toUInt64 never sees the following '.' and
    // never rounds a field up.
    return Wide_Text::toUInt64(text.substr(first, count));
}
} // namespace

bool TimeReferenceText::endsWithTime(std::u16string_view text)
{
    if (text.size() < timeCharacters)
    {
        return false;
    }
    // Positions 2, 5 and 8 of these twelve are the separators.
    const std::u16string_view time = text.substr(text.size() - timeCharacters);
    return isAsciiDigit(time[0]) && isAsciiDigit(time[1]) && isTimeSeparator(time[2]) && isSixtiesDigit(time[3]) &&
           isAsciiDigit(time[4]) && isTimeSeparator(time[5]) && isSixtiesDigit(time[6]) && isAsciiDigit(time[7]) &&
           isTimeSeparator(time[8]) && isAsciiDigit(time[9]) && isAsciiDigit(time[10]) && isAsciiDigit(time[11]);
}

TimeReferenceText::Samples TimeReferenceText::toSamples(std::u16string_view text, std::uint32_t sampleRate)
{
    Samples result;
    const std::size_t length = text.size();
    if (length < timeCharacters)
    {
        result.outcome = Samples::Outcome::hoursNotDigits;
        return result;
    }
    // Hours beyond this many could overflow the 64-bit milliseconds below
    // (the two hours spare cover minutes and seconds read as up to 99); they
    // are far beyond 2^63 samples at any rate anyway.
    constexpr std::uint64_t largestHours = std::numeric_limits<std::uint64_t>::max() / 3'600'000 - 2;
    // Hours are everything before the last ten characters: "123:45:06.789" gives "123". The
    // separators themselves are not checked here.
    const std::u16string_view hoursText = text.substr(0, length - 10);
    std::uint64_t hours = 0;
    for (const char16_t character : hoursText)
    {
        if (!isAsciiDigit(character))
        {
            result.outcome = Samples::Outcome::hoursNotDigits;
            return result;
        }
        hours = hours * 10 + static_cast<std::uint64_t>(character - u'0');
        if (hours > largestHours)
        {
            result.outcome = Samples::Outcome::outOfRange;
            return result;
        }
    }
    const std::uint64_t minutes = numberAt(text, length - 9, 2);
    const std::uint64_t seconds = numberAt(text, length - 6, 2);
    const std::uint64_t milliseconds = numberAt(text, length - 3, 3);
    // "01:00:00.500" gives 3600500 ms; at 48000 Hz that is 3600.5 × 48000 = 172824000 samples.
    const std::uint64_t totalMs = ((hours * 60 + minutes) * 60 + seconds) * 1000 + milliseconds;
    const double samples = static_cast<double>(totalMs) / 1000.0 * sampleRate;
    if (!(samples < twoToThe63))
    {
        result.outcome = Samples::Outcome::outOfRange;
        return result;
    }
    result.count = static_cast<std::uint64_t>(samples);
    return result;
}

std::u16string TimeReferenceText::fromSamples(std::uint64_t samples, std::uint32_t sampleRate)
{
    // At 1 Hz, 2^64 − 1 samples make about 1.8 × 10^22 ms, past 2^64, so the result is empty.
    const double milliseconds = static_cast<double>(samples) * 1000.0 / sampleRate;
    if (!(milliseconds < twoToThe64))
    {
        return {};
    }
    return Wide_Text::fromMilliseconds(static_cast<std::uint64_t>(milliseconds));
}
