/*
 * Converts bytes to Base64 text and back, in 24-bit groups of three bytes or four 6-bit values.
 * Encoding indexes the alphabet directly. Decoding looks each character up in a table built from
 * the same alphabet at compile time, so the two directions always agree.
 */
#include "Base64.h"

#include <array>
#include <cstdint>

namespace
{
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr int kNotInAlphabet = -1;

// The 6-bit value of every byte, kNotInAlphabet for bytes outside the alphabet ("=" included).
constexpr std::array<int, 256> makeDecodeTable()
{
    std::array<int, 256> table{};
    for (int& entry : table)
    {
        entry = kNotInAlphabet;
    }
    for (int value = 0; value < 64; ++value)
    {
        // The unsigned char cast keeps the index in 0..255 where char is signed; each alphabet
        // character maps to its position 0..63.
        table[static_cast<unsigned char>(kAlphabet[value])] = value;
    }
    return table;
}

constexpr std::array<int, 256> kDecodeTable = makeDecodeTable();
} // namespace

std::string EncodeBase64(const unsigned char* bytes, std::size_t length)
{
    std::string text;
    // Four characters for every started group of three bytes, which is the exact output size: 4
    // bytes reserve (4 + 2) / 3 * 4 = 8.
    text.reserve((length + 2) / 3 * 4);

    std::size_t i = 0;
    for (; i + 3 <= length; i += 3)
    {
        const std::uint32_t group = (std::uint32_t(bytes[i]) << 16) | (std::uint32_t(bytes[i + 1]) << 8) | bytes[i + 2];
        text += kAlphabet[(group >> 18) & 0x3F];
        text += kAlphabet[(group >> 12) & 0x3F];
        text += kAlphabet[(group >> 6) & 0x3F];
        text += kAlphabet[group & 0x3F];
    }

    const std::size_t rest = length - i;
    if (rest > 0)
    {
        // Missing bytes count as zero bits, so with one leftover byte the second character carries
        // its low 2 bits followed by four zero bits.
        std::uint32_t group = std::uint32_t(bytes[i]) << 16;
        if (rest == 2)
        {
            group |= std::uint32_t(bytes[i + 1]) << 8;
        }
        text += kAlphabet[(group >> 18) & 0x3F];
        text += kAlphabet[(group >> 12) & 0x3F];
        text += rest == 2 ? kAlphabet[(group >> 6) & 0x3F] : '=';
        text += '=';
    }
    return text;
}

std::vector<unsigned char> DecodeBase64(const std::string& text)
{
    std::vector<unsigned char> bytes;
    // Room for the complete groups plus the at most two bytes of a short tail.
    bytes.reserve(text.size() / 4 * 3 + 2);

    std::uint32_t group = 0; // the 6-bit values gathered since the last complete group
    int gathered = 0;
    for (const char c : text)
    {
        const int value = kDecodeTable[static_cast<unsigned char>(c)];
        if (value == kNotInAlphabet)
        {
            // Any character outside the alphabet, "=" included, ends decoding; everything after it
            // is ignored.
            break;
        }
        group = (group << 6) | static_cast<std::uint32_t>(value);
        if (++gathered == 4)
        {
            bytes.push_back(static_cast<unsigned char>(group >> 16));
            bytes.push_back(static_cast<unsigned char>(group >> 8));
            bytes.push_back(static_cast<unsigned char>(group));
            // Resetting after each complete group leaves only the tail's bits in group for the
            // shifts below.
            group = 0;
            gathered = 0;
        }
    }

    // A tail of 2 characters holds 12 bits (one byte and 4 padding bits), of 3 characters 18 bits
    // (two bytes and 2 padding bits); a single character cannot hold a whole byte.
    if (gathered == 2)
    {
        bytes.push_back(static_cast<unsigned char>(group >> 4));
    }
    else if (gathered == 3)
    {
        bytes.push_back(static_cast<unsigned char>(group >> 10));
        bytes.push_back(static_cast<unsigned char>(group >> 2));
    }
    return bytes;
}
