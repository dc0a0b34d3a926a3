#pragma once

#include <cstdint>
#include <string>

// A calendar date and time of day, for the texts of file and chunk times.
struct CivilDateTime
{
    std::uint64_t year = 1970;
    unsigned month = 1;       // 1 to 12
    unsigned day = 1;         // 1 to 31
    unsigned hour = 0;        // 0 to 23
    unsigned minute = 0;      // 0 to 59
    unsigned second = 0;      // 0 to 60 (a leap second from the local clock)
    unsigned millisecond = 0; // 0 to 999
};

// The UTC date and time of a count of seconds since 1970-01-01 00:00:00 UTC
// (proleptic Gregorian calendar, no leap seconds). Milliseconds are 0.
CivilDateTime civilFromUnixSeconds(std::uint64_t seconds);

// "YYYY-MM-DD HH:MM:SS", and ".mmm" when withMilliseconds. The year has at
// least four digits, every other field two (milliseconds three).
std::u16string formatDateTime(const CivilDateTime& time, bool withMilliseconds);

// Appends value in decimal with at least minimumDigits digits (leading zeros).
void appendPadded(std::u16string& text, std::uint64_t value, int minimumDigits);
