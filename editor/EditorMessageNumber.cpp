/*
 * Reads a leading int32 from message text without allocating. It skips C-locale white space, drops
 * one plus sign and lets std::from_chars do the digits. readAfterLeadingKey strips an exact key
 * prefix and reuses readFrom on the rest.
 */
#include "EditorMessageNumber.h"

#include <charconv>
#include <system_error>

namespace
{
bool isCSpace(char c) noexcept
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
} // namespace

EditorMessageNumber EditorMessageNumber::readFrom(std::string_view text) noexcept
{
    std::size_t at = 0;
    while (at < text.size() && isCSpace(text[at]))
    {
        ++at;
    }
    // from_chars takes a minus sign but no plus sign.
    if (at + 1 < text.size() && text[at] == '+' && text[at + 1] != '-')
    {
        ++at;
    }
    const char* first = text.data() + at;
    const char* last = text.data() + text.size();
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(first, last, value);
    // Digits beyond int32, such as "3000000000", give OutOfRange with value 0 rather than Missing.
    if (error == std::errc::result_out_of_range)
    {
        return {Status::OutOfRange, 0};
    }
    if (error != std::errc() || end == first)
    {
        return {Status::Missing, 0};
    }
    return {Status::Read, value};
}

EditorMessageNumber EditorMessageNumber::readAfterLeadingKey(std::string_view text, std::string_view key) noexcept
{
    if (text.substr(0, key.size()) != key)
    {
        return {Status::Missing, 0};
    }
    return readFrom(text.substr(key.size()));
}
