#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

// The product's state chunk: the parameters' normalised values as 32-bit little-endian IEEE
// floats in index order, followed by the DSP object's own bytes (two for Mv6n: 34 bytes in all).
// Chunks come from the host's stored state: any byte alignment is read.
namespace BinaryStateChunk
{
inline constexpr std::size_t kValueBytes = 4;

// The values, then dspBytes.
std::vector<char> write(std::span<const float> values, std::span<const unsigned char> dspBytes);

// The first valueCount values of data (byteSize bytes, any alignment): none when the chunk is
// shorter, or when a value is not finite (a damaged chunk is not applied at all).
std::optional<std::vector<float>> readValues(const void* data, std::size_t byteSize, std::size_t valueCount);
} // namespace BinaryStateChunk
