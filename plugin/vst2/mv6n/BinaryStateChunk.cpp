/*
 * Packs float values into kValueBytes bytes each, lowest byte first, followed by the DSP object's
 * raw bytes. Reads those values back from the front of such a chunk.
 */
#include "BinaryStateChunk.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

namespace BinaryStateChunk
{
std::vector<char> write(std::span<const float> values, std::span<const unsigned char> dspBytes)
{
    std::vector<char> bytes;
    bytes.reserve(values.size() * kValueBytes + dspBytes.size());
    for (const float value : values)
    {
        const auto word = std::bit_cast<std::uint32_t>(value);
        for (std::size_t byte = 0; byte < kValueBytes; ++byte)
        {
            // Byte k holds bits 8k and up, whatever the machine's byte order. For example, 1.0f
            // (word 0x3F800000) starts with bytes 00 00 80.
            bytes.push_back(static_cast<char>((word >> (8 * byte)) & 0xFFu));
        }
    }
    bytes.insert(bytes.end(), dspBytes.begin(), dspBytes.end());
    return bytes;
}

std::optional<std::vector<float>> readValues(const void* data, std::size_t byteSize, std::size_t valueCount)
{
    // Trailing bytes, such as the DSP part, are allowed and ignored. A valueCount of 0 gives an
    // empty vector for any non-null data.
    if (data == nullptr || byteSize < valueCount * kValueBytes)
    {
        return std::nullopt;
    }
    const auto* bytes = static_cast<const unsigned char*>(data);
    std::vector<float> values(valueCount);
    for (std::size_t index = 0; index < valueCount; ++index)
    {
        std::uint32_t word = 0;
        for (std::size_t byte = 0; byte < kValueBytes; ++byte)
        {
            word |= std::uint32_t{bytes[index * kValueBytes + byte]} << (8 * byte);
        }
        values[index] = std::bit_cast<float>(word);
    }
    // One NaN or infinity rejects the whole chunk.
    if (!std::all_of(values.begin(), values.end(), [](float value) { return std::isfinite(value); }))
    {
        return std::nullopt;
    }
    return values;
}
} // namespace BinaryStateChunk
