#pragma once

#include <cstdint>
#include <string_view>

// A decimal number in a text message: optional white space (C locale), an optional sign, digits;
// whatever follows the digits is not read.
struct EditorMessageNumber
{
    enum class Status
    {
        Read,      // value holds the number
        Missing,   // no digit where the number should start
        OutOfRange // digits, but beyond the range of int32
    };

    Status status = Status::Missing;
    std::int32_t value = 0; // 0 unless Read

    bool isRead() const noexcept { return status == Status::Read; }

    // The number at the start of text. No allocation, no exception.
    static EditorMessageNumber readFrom(std::string_view text) noexcept;
    // The number right after key when text starts with key; Missing otherwise.
    static EditorMessageNumber readAfterLeadingKey(std::string_view text, std::string_view key) noexcept;
};
