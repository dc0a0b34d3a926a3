/*
 * Reads and writes fixed-width fields of a node's in-memory payload through one cursor that every
 * take moves forward. takeWritableField hands out the next countBytes bytes. When too few remain,
 * it parks the cursor at the end and returns null, so every later field also fails: readers return
 * empty text and writers write nothing. Text fields are zero-padded, and a cut is made only at a
 * UTF-8 character boundary.
 */
#include "Riff_Base.h"

#include <algorithm>
#include <cstring>

const std::uint8_t* Riff_Base::takeField(std::size_t countBytes)
{
    return takeWritableField(countBytes);
}

std::uint8_t* Riff_Base::takeWritableField(std::size_t countBytes)
{
    const std::uint64_t end = payload_.size();
    // The first test keeps end - cursor_ from wrapping. A short field exhausts the cursor rather
    // than leaving it in place.
    if (cursor_ >= end || countBytes > end - cursor_)
    {
        cursor_ = end;
        return nullptr;
    }
    std::uint8_t* field = payload_.data() + cursor_;
    cursor_ += countBytes;
    return field;
}

std::string Riff_Base::readFixedText(std::size_t countBytes)
{
    const std::uint8_t* field = takeField(countBytes);
    if (field == nullptr)
    {
        return {};
    }
    // The text ends at the first zero byte, or fills the whole field if it has none.
    const std::uint8_t* zero = std::find(field, field + countBytes, std::uint8_t{0});
    return std::string(reinterpret_cast<const char*>(field), static_cast<std::size_t>(zero - field));
}

void Riff_Base::writeFixedText(std::size_t countBytes, std::u16string_view text)
{
    writeFixedBytes(countBytes, Wide_Text::toUtf8(text));
}

void Riff_Base::writeFixedBytes(std::size_t countBytes, std::string_view bytes)
{
    std::uint8_t* field = takeWritableField(countBytes);
    if (field == nullptr)
    {
        return;
    }
    std::size_t keptBytes = std::min(countBytes, bytes.size());
    // Example: a 3-byte field and "ab" followed by a 2-byte character (4 bytes). keptBytes starts
    // at 3, and bytes[3] is a continuation byte, so it steps back to 2 and "ab\0" is stored.
    if (keptBytes < bytes.size())
    {
        // Step back to the start of the character that the cut would split
        // (continuation bytes are 10xxxxxx).
        while (keptBytes > 0 && (static_cast<unsigned char>(bytes[keptBytes]) & 0xC0) == 0x80)
        {
            --keptBytes;
        }
    }
    // Clearing the whole field first supplies the zero padding after shorter text.
    std::memset(field, 0, countBytes);
    std::memcpy(field, bytes.data(), keptBytes);
}

void Riff_Base::writeUInt64(std::uint64_t value)
{
    writeUInt<std::uint64_t>(value);
}

void Riff_Base::writeUInt128(UInt128 value)
{
    std::uint8_t* field = takeWritableField(16);
    // Big-endian: the lowest byte goes at index 15. Nothing is written when the field is null.
    for (int index = 15; field != nullptr && index >= 0; --index)
    {
        field[index] = static_cast<std::uint8_t>(value);
        value >>= 8;
    }
}

void Riff_Base::writeFieldBytes(const std::uint8_t* bytes, std::size_t countBytes)
{
    std::uint8_t* field = takeWritableField(countBytes);
    if (field != nullptr && countBytes > 0)
    {
        std::memcpy(field, bytes, countBytes);
    }
}
