#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The time reference of a bext chunk (samples since midnight) as a time of
// day text "HH:MM:SS.mmm", both ways. Pure functions, safe on any thread.
namespace TimeReferenceText
{
// Whether text has at least 12 characters (UTF-16 units) and its last twelve
// read as a time: two digits, a separator, a digit 0-5 and a digit, a
// separator, a digit 0-5 and a digit, a separator, three digits. Separators
// are '-', '_', ':', ' ' and '.'. Characters before the twelve may be anything.
bool endsWithTime(std::u16string_view text);

// The sample count of a time text at sampleRate (frames per second, above 0).
struct Samples
{
    enum class Outcome
    {
        translated,
        hoursNotDigits, // the characters before the minutes are not all digits (or there are none)
        outOfRange,     // the time does not fit in 63 bits of samples
    };
    Outcome outcome = Outcome::translated;
    std::uint64_t count = 0; // samples, when translated
};

// The hours are the characters before the last ten of text (a text shorter
// than 12 characters has none: hoursNotDigits); minutes, seconds and
// milliseconds are read from their places in the last twelve as decimal
// numbers. The count is the time in whole milliseconds, in seconds (divided
// by 1000.0 in double precision) times sampleRate, truncated: 9 ms at 48000 Hz
// is 431 samples, as 0.009 lies just below 9/1000. A count of 2^63 or more is
// refused, so that the conversion from double never leaves the range of the
// integer.
Samples toSamples(std::u16string_view text, std::uint32_t sampleRate);

// samples at sampleRate (above 0) as "HH:MM:SS.mmm", the time truncated to
// whole milliseconds (samples × 1000.0 / sampleRate in double precision);
// hours have at least two digits. Empty when the milliseconds pass the 64-bit
// range (only at very low rates).
std::u16string fromSamples(std::uint64_t samples, std::uint32_t sampleRate);
} // namespace TimeReferenceText
