/*
 * Serializes a text or number value into a flat byte stream: the type code, the dimension count
 * and each dimension, then every element, with every number an 8-byte big-endian double. All
 * checks run before anything is written, and the stream is built apart and appended to bytes only
 * once it is complete.
 */
#include "ValueStreamWriter.h"

#include <bit>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace
{
void appendDouble(double value, std::vector<unsigned char>& bytes)
{
    // bit_cast takes the IEEE bit pattern, and shifting from 56 down emits the most significant
    // byte first; 1.0 (0x3FF0000000000000) gives 3F F0 then six 00 bytes.
    const auto bits = std::bit_cast<std::uint64_t>(value);
    for (int shift = 56; shift >= 0; shift -= 8)
        bytes.push_back(static_cast<unsigned char>(bits >> shift));
}
} // namespace

void AppendValueStream(const SRDataObject& value, std::vector<unsigned char>& bytes)
{
    const int type = value.GetType();
    if (type != SRDataTypeString && type != SRDataTypeDouble)
        throw std::invalid_argument("Only text and number values can be written as a value stream.");
    const std::uint64_t count = value.GetElementCount();
    if (type == SRDataTypeString)
    {
        for (std::uint64_t i = 0; i < count; ++i)
        {
            // Every text is checked before any byte is written, so a throw leaves bytes unchanged.
            if (value.Strings()[i].find('\0') != std::string::npos)
                throw std::invalid_argument("A text with a 0 byte cannot be written as a value stream.");
        }
    }

    std::vector<unsigned char> stream;
    // The type code is written as a double, like every header value.
    appendDouble(type, stream);
    appendDouble(static_cast<double>(value.GetDimensions().size()), stream);
    for (const std::int64_t dimension : value.GetDimensions())
        appendDouble(static_cast<double>(dimension), stream);
    for (std::uint64_t i = 0; i < count; ++i)
    {
        if (type == SRDataTypeDouble)
        {
            appendDouble(value.Doubles()[i], stream);
        }
        else
        {
            const std::string& text = value.Strings()[i];
            stream.insert(stream.end(), text.begin(), text.end());
            // The 0 byte ends each text, which is why a text with an inner 0 byte is refused.
            stream.push_back(0);
        }
    }
    bytes.insert(bytes.end(), stream.begin(), stream.end());
}
