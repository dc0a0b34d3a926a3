/*
 * Formats times as text: a millisecond duration as hours, minutes, seconds and milliseconds, and
 * Unix seconds as a UTC date-time; file-time milliseconds are moved to the Unix epoch first.
 */
#include "DateTimeText.h"
#include "Wide_Text.h"

std::u16string Wide_Text::fromMilliseconds(std::uint64_t milliseconds)
{
    std::u16string text;
    // Hours are the whole count, not taken modulo 24; e.g. 3,723,004 ms gives the fields 1, 2, 3
    // and 4.
    appendPadded(text, milliseconds / 3'600'000, 2);
    text.push_back(u':');
    appendPadded(text, milliseconds / 60'000 % 60, 2);
    text.push_back(u':');
    appendPadded(text, milliseconds / 1000 % 60, 2);
    text.push_back(u'.');
    appendPadded(text, milliseconds % 1000, 3);
    return text;
}

std::u16string Wide_Text::fromUnixSeconds(std::uint64_t seconds)
{
    return u"UTC " + formatDateTime(civilFromUnixSeconds(seconds), false);
}

std::u16string Wide_Text::fromFileTimeMs(std::uint64_t milliseconds)
{
    // Milliseconds from 1601-01-01 to 1970-01-01: 369 years with 89 leap days,
    // 134774 days of 86400 s.
    constexpr std::uint64_t unixEpochAsFileTimeMs = 11'644'473'600'000;
    // Times before 1970 give an empty text, and this test also keeps the subtraction below from
    // wrapping.
    if (milliseconds < unixEpochAsFileTimeMs)
    {
        return {};
    }
    const std::uint64_t sinceUnixEpochMs = milliseconds - unixEpochAsFileTimeMs;
    std::u16string text = fromUnixSeconds(sinceUnixEpochMs / 1000);
    text.push_back(u'.');
    appendPadded(text, sinceUnixEpochMs % 1000, 3);
    return text;
}
