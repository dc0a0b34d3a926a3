/*
 * Checks AppendValueStream, which appends one value to a byte vector as big-endian doubles for
 * type, dimension count, dimensions and elements, with text written as its bytes and a closing 0
 * byte. written builds a fresh stream for one value. readBack parses that stream with
 * SRDataQueue::ReadDataObject and can report how many bytes it left unread. The tests check exact
 * bytes against known streams, round trips that must use every byte, appending after existing
 * content, and refusals that leave the buffer untouched.
 */
#include "ValueStreamWriter.h"

#include "SRSocket.h"
#include "TestValues.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <stdexcept>
#include <vector>

namespace
{
using Bytes = std::vector<unsigned char>;

// Starts from an empty vector, so the result holds exactly one value's stream.
Bytes written(const SRDataObject& value)
{
    Bytes bytes;
    AppendValueStream(value, bytes);
    return bytes;
}

// leftOver, when given, receives the bytes the queue still holds after one object is read; 0 means
// the reader used the whole stream and nothing more.
std::unique_ptr<SRDataObject> readBack(const Bytes& bytes, std::size_t* leftOver = nullptr)
{
    SRDataQueue queue;
    queue.Write(bytes.data(), static_cast<int>(bytes.size()));
    std::unique_ptr<SRDataObject> value = queue.ReadDataObject();
    if (leftOver != nullptr)
        *leftOver = queue.GetQueuedBytes();
    return value;
}

// The published examples of the stream: type, dimension count, dimensions,
// elements, every number a big-endian double.
TEST(ValueStreamWriter, WritesTheScalarExampleByteForByte)
{
    // Four 8-byte doubles, 32 bytes in all, the same length the appending test counts for a
    // scalar.
    const Bytes expected = {0x40, 0, 0, 0, 0, 0, 0, 0,          // type 2
                            0x3F, 0xF0, 0, 0, 0, 0, 0, 0,       // one dimension
                            0x3F, 0xF0, 0, 0, 0, 0, 0, 0,       // of size 1
                            0x40, 0xA1, 0x3A, 0, 0, 0, 0, 0};   // 2205.0
    EXPECT_EQ(written(SRDataObject(2205.0)), expected);
}

TEST(ValueStreamWriter, WritesTheTextExampleByteForByte)
{
    Bytes expected;
    for (int i = 0; i < 3; ++i) // type 1, one dimension, of size 1
        expected.insert(expected.end(), {0x3F, 0xF0, 0, 0, 0, 0, 0, 0});
    expected.insert(expected.end(), {0x4E, 0x6F, 0x72, 0x6D, 0x61, 0x6C, 0x00}); // "Normal" and its 0 byte
    EXPECT_EQ(written(SRDataObject("Normal")), expected);
}

TEST(ValueStreamWriter, WritesTheEmptyListAsOneDimensionOfSizeZero)
{
    const Bytes expected = {0x40, 0, 0, 0, 0, 0, 0, 0,    // type 2
                            0x3F, 0xF0, 0, 0, 0, 0, 0, 0, // one dimension
                            0, 0, 0, 0, 0, 0, 0, 0};      // of size 0, no elements
    // Constructed from a count of 0 and a number type, this value has no elements, yet its one
    // dimension is still written, as 0.0, with nothing after it.
    EXPECT_EQ(written(SRDataObject(std::uint64_t{0}, SRDataTypeDouble)), expected);
}

TEST(ValueStreamWriter, ValuesReadBackEqualAndWholly)
{
    const std::vector<std::unique_ptr<SRDataObject>> values = [] {
        std::vector<std::unique_ptr<SRDataObject>> v;
        v.push_back(numberArray({2, 2}, {1.0, 0.0, 0.0, 1.0}));
        v.push_back(numberArray({79}, std::vector<double>(79, -0.0015))); // read in bulk above nine elements
        v.push_back(numberArray({1}, {-std::numeric_limits<double>::infinity()}));
        // A zero among the dimensions leaves no elements, though all three dimensions are still
        // written and must read back.
        v.push_back(numberArray({2, 0, 3}, {}));
        v.push_back(textList({"RLB_PLUS_HIGH_SHELF", "", "X^2"}));
        // A text type with no dimensions at all must also survive the round trip.
        v.push_back(std::make_unique<SRDataObject>(SRDataObject::Dimensions{}, SRDataTypeString));
        return v;
    }();
    for (const auto& value : values)
    {
        // Starts nonzero, so the check below passes only if readBack really stored a count of 0.
        std::size_t leftOver = 1;
        const Bytes bytes = written(*value);
        EXPECT_EQ(*readBack(bytes, &leftOver), *value);
        EXPECT_EQ(leftOver, 0u);
    }
}

TEST(ValueStreamWriter, AppendsBehindWhatIsThere)
{
    Bytes bytes = {0xAA};
    AppendValueStream(SRDataObject(1.0), bytes);
    AppendValueStream(SRDataObject("x"), bytes);
    // 1 byte already there, 32 for the scalar (four doubles), and 26 for "x": three doubles of 8
    // bytes, then the character and its 0 byte.
    ASSERT_EQ(bytes.size(), 1u + 32u + 26u);
    EXPECT_EQ(bytes[0], 0xAA);
    // Skipping 33 bytes, the leading byte and the whole scalar, leaves exactly the text's stream,
    // which must read back on its own.
    EXPECT_EQ(*readBack(Bytes(bytes.begin() + 33, bytes.end())), SRDataObject("x"));
}

TEST(ValueStreamWriter, RefusesWhatTheStreamCannotCarryAndWritesNothing)
{
    Bytes bytes = {0x01};
    EXPECT_THROW(AppendValueStream(SRDataObject(std::uint64_t{1}, SRDataTypeComplex), bytes), std::invalid_argument);
    EXPECT_THROW(AppendValueStream(SRDataObject(std::uint64_t{1}, SRDataTypeObject), bytes), std::invalid_argument);
    // A text is read up to its first 0 byte, so one inside it would end it there.
    EXPECT_THROW(AppendValueStream(SRDataObject(std::string("a\0b", 3)), bytes), std::invalid_argument);
    // All three refusals happen before anything is appended, so the lone byte is all that remains.
    EXPECT_EQ(bytes, Bytes{0x01});
}
} // namespace
