/*
 * Turns a count of Unix seconds into calendar fields and formats such fields as fixed-width wide
 * text; formatDateTime builds the text field by field through appendPadded.
 */
#include "DateTimeText.h"

#include <charconv>

CivilDateTime civilFromUnixSeconds(std::uint64_t seconds)
{
    constexpr std::uint64_t secondsPerDay = 86400;
    // The remainder is the time of day: 86399 seconds gives hour 23, minute 59, second 59.
    const std::uint64_t secondOfDay = seconds % secondsPerDay;

    // Days to year, month and day by H. Hinnant's civil_from_days: counted from
    // 0000-03-01 so that the leap day ends each 400-year era's year, with
    // 146097 days per era and 719468 days from 0000-03-01 to 1970-01-01. The
    // day count is never negative here, so unsigned arithmetic suffices.
    const std::uint64_t dayNumber = seconds / secondsPerDay + 719468;
    const std::uint64_t era = dayNumber / 146097;
    const std::uint64_t dayOfEra = dayNumber - era * 146097;
    const std::uint64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::uint64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // Traced for 0 seconds: dayNumber 719468, era 4, dayOfEra 135080, yearOfEra 369, dayOfYear
    // 306, monthFromMarch 10, hence day 1, month 1 and year 369 + 1600 + 1 = 1970.
    const std::uint64_t monthFromMarch = (5 * dayOfYear + 2) / 153;

    CivilDateTime time;
    time.day = static_cast<unsigned>(dayOfYear - (153 * monthFromMarch + 2) / 5 + 1);
    time.month = static_cast<unsigned>(monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9);
    time.year = yearOfEra + era * 400 + (time.month <= 2 ? 1 : 0);
    time.hour = static_cast<unsigned>(secondOfDay / 3600);
    time.minute = static_cast<unsigned>(secondOfDay / 60 % 60);
    time.second = static_cast<unsigned>(secondOfDay % 60);
    return time;
}

void appendPadded(std::u16string& text, std::uint64_t value, int minimumDigits)
{
    // Twenty digits hold the largest 64-bit value, so to_chars always has room here.
    char digits[24];
    const std::to_chars_result end = std::to_chars(digits, digits + sizeof digits, value);
    // Zeros go in before the digits: value 7 with minimumDigits 2 gives "07", while 12345 with 4
    // gets none.
    for (auto count = end.ptr - digits; count < minimumDigits; ++count)
    {
        text.push_back(u'0');
    }
    text.append(digits, end.ptr);
}

std::u16string formatDateTime(const CivilDateTime& time, bool withMilliseconds)
{
    std::u16string text;
    // 23 is the length of "YYYY-MM-DD HH:MM:SS.mmm"; a longer year only makes the string grow.
    text.reserve(23);
    appendPadded(text, time.year, 4);
    text.push_back(u'-');
    appendPadded(text, time.month, 2);
    text.push_back(u'-');
    appendPadded(text, time.day, 2);
    text.push_back(u' ');
    appendPadded(text, time.hour, 2);
    text.push_back(u':');
    appendPadded(text, time.minute, 2);
    text.push_back(u':');
    appendPadded(text, time.second, 2);
    if (withMilliseconds)
    {
        text.push_back(u'.');
        appendPadded(text, time.millisecond, 3);
    }
    return text;
}
