/*
 * Checks the value reader of SRDataQueue, an in-memory byte queue whose Write appends bytes and
 * whose Read takes them from the front. A value stream, as StreamWriter builds it, holds a type
 * code double, a dimension count double and one double per dimension, followed by the elements.
 * Elements are one double each, two doubles per complex, zero-terminated texts, or a complete
 * nested value per object element. Counts and codes are sent as doubles, most significant byte
 * first. The tests cover well-formed and malformed streams with their exception types, the read
 * sizes the reader uses, the nesting limit, and ParseDouble.
 */
#include "ParseDouble.h"
#include "SRDataObject.h"
#include "SRException.h"
#include "SRSocket.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <vector>

namespace
{
using Bytes = std::vector<unsigned char>;

// Writes a value stream by hand, independently of the reader under test.
struct StreamWriter
{
    Bytes bytes;

    StreamWriter& number(double value)
    {
        // bit_cast keeps the exact bits of the double, and the shift from 56 down to 0 emits them
        // most significant byte first.
        const auto bits = std::bit_cast<std::uint64_t>(value);
        for (int shift = 56; shift >= 0; shift -= 8)
            bytes.push_back(static_cast<unsigned char>(bits >> shift));
        return *this;
    }
    StreamWriter& text(const std::string& value)
    {
        bytes.insert(bytes.end(), value.begin(), value.end());
        // The zero byte ends the text, which is how the reader finds its end.
        bytes.push_back(0);
        return *this;
    }
};

// A queue that records the size of every Read.
class CountingQueue : public SRDataQueue
{
public:
    // Records each requested length before passing the call on, so tests can see how the reader
    // splits its reads.
    int Read(void* bytes, int lengthInBytes) override
    {
        readSizes.push_back(lengthInBytes);
        return SRDataQueue::Read(bytes, lengthInBytes);
    }
    std::vector<int> readSizes;
};

std::unique_ptr<SRDataObject> readValue(SRDataQueue& queue, const Bytes& bytes)
{
    // The whole stream is queued before reading, so a stream that is cut short ends in an
    // exception.
    queue.Write(bytes.data(), static_cast<int>(bytes.size()));
    return queue.ReadDataObject();
}

std::unique_ptr<SRDataObject> readValue(const Bytes& bytes)
{
    SRDataQueue queue;
    return readValue(queue, bytes);
}

TEST(SRDataQueue, WriteAppendsAndReadTakesFromTheFront)
{
    SRDataQueue queue;
    EXPECT_EQ(queue.Write("abc", 3), 3);
    EXPECT_EQ(queue.Write("de", 2), 2);
    char out[8] = {};
    EXPECT_EQ(queue.Read(out, 2), 2);
    EXPECT_EQ(std::string(out, 2), "ab");
    // Read returns only the three bytes still queued, and 0 once the queue is empty.
    EXPECT_EQ(queue.Read(out, 8), 3); // no more than is queued
    EXPECT_EQ(std::string(out, 3), "cde");
    EXPECT_EQ(queue.Read(out, 8), 0);
}

TEST(SRCoreSocket, OwnTransportDeliversNothing)
{
    SRSocket socket;
    char byte = 0;
    // A plain SRSocket moves no bytes, so reading a double from it throws SRSocketException.
    EXPECT_EQ(socket.Write(&byte, 1), 0);
    EXPECT_EQ(socket.Read(&byte, 1), 0);
    EXPECT_THROW(socket.ReadDouble(), SRSocketException);
}

TEST(SRDataQueueValue, ReadsTheScalarExampleBytes)
{
    // Four doubles in stream order: type, dimension count, the one dimension and the element. The
    // test expects them to read as the scalar 2205.0.
    const Bytes example = {0x40, 0, 0, 0, 0, 0, 0, 0, 0x3F, 0xF0, 0, 0, 0, 0, 0, 0,
                           0x3F, 0xF0, 0, 0, 0, 0, 0, 0, 0x40, 0xA1, 0x3A, 0, 0, 0, 0, 0};
    const auto value = readValue(example);
    EXPECT_EQ(value->GetDimensions(), SRDataObject::Dimensions{1});
    EXPECT_EQ(value->GetType(), SRDataTypeDouble);
    EXPECT_EQ(value->Doubles()[0], 2205.0);
    EXPECT_EQ(*value, SRDataObject(2205.0));
}

TEST(SRDataQueueValue, ReadsTheTextExampleBytes)
{
    // Three header doubles of 24 bytes plus seven bytes of text and terminator give the 31 bytes
    // asserted below.
    Bytes example = StreamWriter{}.number(1).number(1).number(1).bytes;
    for (unsigned char c : {0x4E, 0x6F, 0x72, 0x6D, 0x61, 0x6C, 0x00})
        example.push_back(c);
    ASSERT_EQ(example.size(), 31u);
    EXPECT_EQ(*readValue(example), SRDataObject("Normal"));
}

TEST(SRDataQueueValue, TextElementEndsAtTheFirstZeroByte)
{
    SRDataQueue queue;
    // The empty middle text is just a zero byte. All three texts must be consumed, leaving nothing
    // queued.
    const auto value = readValue(queue, StreamWriter{}.number(1).number(1).number(3).text("a").text("").text("bc").bytes);
    ASSERT_EQ(value->GetElementCount(), 3u);
    EXPECT_EQ(value->Strings()[0], "a");
    EXPECT_EQ(value->Strings()[1], "");
    EXPECT_EQ(value->Strings()[2], "bc");
    EXPECT_EQ(queue.GetQueuedBytes(), 0u);
}

TEST(SRDataQueueValue, ReadsEmptyComplexAndNestedValues)
{
    // Dimension 0 means the stream carries no element bytes at all.
    const auto empty = readValue(StreamWriter{}.number(2).number(1).number(0).bytes);
    EXPECT_TRUE(empty->IsEmpty());
    EXPECT_EQ(*empty, SRDataObject(std::uint64_t{0}, SRDataTypeDouble));

    // A complex element is two doubles, real then imaginary.
    const auto complex = readValue(StreamWriter{}.number(3).number(1).number(1).number(1.5).number(-2).bytes);
    EXPECT_EQ(complex->Complexes()[0].real, 1.5);
    EXPECT_EQ(complex->Complexes()[0].imaginary, -2.0);

    // A [2] array of nested values: the text "x" and the 2x1 doubles (3, 4).
    const auto nested = readValue(StreamWriter{}
                                      .number(4).number(1).number(2)
                                      .number(1).number(1).number(1).text("x")
                                      .number(2).number(2).number(2).number(1).number(3).number(4)
                                      .bytes);
    ASSERT_EQ(nested->GetType(), SRDataTypeObject);
    EXPECT_EQ(*nested->Objects()[0], SRDataObject("x"));
    const SRDataObject& numbers = *nested->Objects()[1];
    EXPECT_EQ(numbers.GetDimensions(), (SRDataObject::Dimensions{2, 1}));
    EXPECT_EQ(numbers.Doubles()[1], 4.0);
    // The outer fill cursor reaches 2 once both nested elements have been read.
    EXPECT_EQ(nested->GetFillCursor(), 2u);
}

TEST(SRDataQueueValue, CountsAndCodesAreTruncatedTowardZero)
{
    // 2.9 truncates to type 2, 1.7 to one dimension and 2.99 to two elements, so 7 and 8 are read
    // as the element doubles.
    const auto value = readValue(StreamWriter{}.number(2.9).number(1.7).number(2.99).number(7).number(8).bytes);
    EXPECT_EQ(value->GetType(), SRDataTypeDouble);
    EXPECT_EQ(value->GetElementCount(), 2u);
}

struct MalformedCase
{
    const char* name;
    Bytes bytes;
    const char* expectedText; // null: SRSocketException
};

std::ostream& operator<<(std::ostream& out, const MalformedCase& testCase)
{
    return out << testCase.name;
}


class SRDataQueueMalformed : public testing::TestWithParam<MalformedCase>
{
};

TEST_P(SRDataQueueMalformed, ThrowsTheMatchingException)
{
    SRDataQueue queue;
    queue.Write(GetParam().bytes.data(), static_cast<int>(GetParam().bytes.size()));
    // A null expected text means the stream ends too early, which surfaces as SRSocketException.
    // Otherwise the protocol error is an SRStringException whose text must match.
    if (GetParam().expectedText == nullptr)
    {
        EXPECT_THROW(queue.ReadDataObject(), SRSocketException);
        return;
    }
    try
    {
        queue.ReadDataObject();
        FAIL() << "no exception";
    }
    catch (const SRStringException& error)
    {
        EXPECT_STREQ(error.GetText(), GetParam().expectedText);
    }
}

// Type codes 5 and 0 are illegal, and an nDim of -1 or NaN gets the nDim < 0 message. The other
// cases end early: inside a double, before the type is complete, in a text with no zero byte,
// after one of 1e9 declared elements, and inside a nested element that lacks its double.
INSTANTIATE_TEST_SUITE_P(
    Streams, SRDataQueueMalformed,
    testing::Values(
        MalformedCase{"IllegalType", StreamWriter{}.number(5).number(1).number(1).bytes, "Protocol Error: Illegal data type"},
        MalformedCase{"TypeZero", StreamWriter{}.number(0).number(0).bytes, "Protocol Error: Illegal data type"},
        MalformedCase{"NegativeNDim", StreamWriter{}.number(2).number(-1).bytes, "Protocol Error: nDim < 0"},
        MalformedCase{"NaNNDim", StreamWriter{}.number(2).number(std::nan("")).bytes, "Protocol Error: nDim < 0"},
        MalformedCase{"CutInsideFourthDouble",
                      [] {
                          Bytes b = StreamWriter{}.number(2).number(1).number(1).number(2205).bytes;
                          // Cutting the stream to 28 bytes leaves the element double four bytes
                          // short.
                          b.resize(28);
                          return b;
                      }(),
                      nullptr},
        MalformedCase{"CutBeforeType", Bytes{0x40, 0}, nullptr},
        MalformedCase{"TextWithoutZero",
                      [] {
                          Bytes b = StreamWriter{}.number(1).number(1).number(1).bytes;
                          b.push_back('a');
                          return b;
                      }(),
                      nullptr},
        MalformedCase{"MoreElementsThanBytes", StreamWriter{}.number(2).number(1).number(1e9).number(1).bytes, nullptr},
        MalformedCase{"CutInsideNestedValue", StreamWriter{}.number(4).number(1).number(2).number(2).number(1).number(1).bytes,
                      nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SRDataQueueValue, NegativeDimensionIsAnAllocationError)
{
    SRDataQueue queue;
    // nDim is 1, so the header passes its check, but sizing a dimension of -3 throws
    // std::bad_alloc, as SRDataObject does for {-1}.
    const Bytes bytes = StreamWriter{}.number(2).number(1).number(-3).bytes;
    queue.Write(bytes.data(), static_cast<int>(bytes.size()));
    EXPECT_THROW(queue.ReadDataObject(), std::bad_alloc);
}

struct BulkCase
{
    const char* name;
    std::uint64_t doubles;
    std::vector<int> elementReadSizes; // the Reads after the three header doubles
};

std::ostream& operator<<(std::ostream& out, const BulkCase& testCase)
{
    return out << testCase.name;
}


class SRDataQueueBulk : public testing::TestWithParam<BulkCase>
{
};

TEST_P(SRDataQueueBulk, DoubleArraysAbove9ElementsAreReadInBlocks)
{
    const std::uint64_t count = GetParam().doubles;
    StreamWriter writer;
    // A header for a one-dimensional double array of count elements.
    writer.number(2).number(1).number(static_cast<double>(count));
    writer.bytes.reserve(writer.bytes.size() + count * 8);
    for (std::uint64_t i = 0; i < count; ++i)
        writer.number(static_cast<double>(i) * 0.5);

    CountingQueue queue;
    const auto value = readValue(queue, writer.bytes);
    // Skips the three header reads so that only the element reads are compared.
    const std::vector<int> elementReads(queue.readSizes.begin() + 3, queue.readSizes.end());
    EXPECT_EQ(elementReads, GetParam().elementReadSizes);
    ASSERT_EQ(value->GetElementCount(), count);
    EXPECT_EQ(value->Doubles()[count - 1], static_cast<double>(count - 1) * 0.5);
    EXPECT_EQ(value->GetFillCursor(), count);
}

// Up to 9 elements are read one double per Read. From 10 on they come in blocks of at most 8000000
// bytes: 10 doubles take one 80-byte read, and 2500000 doubles (20000000 bytes) take 8000000,
// 8000000 and then 4000000.
INSTANTIATE_TEST_SUITE_P(Sizes, SRDataQueueBulk,
                         testing::Values(BulkCase{"Nine", 9, std::vector<int>(9, 8)},
                                         BulkCase{"Ten", 10, {80}},
                                         BulkCase{"TwoAndAHalfMillion", 2500000, {8000000, 8000000, 4000000}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SRSocket, ReadStringReadsOneBytePerRead)
{
    CountingQueue queue;
    // The terminator is read too, so "abc" costs four one-byte reads.
    queue.Write("abc\0", 4);
    std::string text;
    queue.ReadString(text);
    EXPECT_EQ(text, "abc");
    EXPECT_EQ(queue.readSizes, (std::vector<int>{1, 1, 1, 1}));
}

TEST(SRSocket, ReadStringReservesRoomForAHundredCharacters)
{
    SRDataQueue queue;
    queue.Write("ab\0", 3);
    std::string text;
    queue.ReadString(text);
    EXPECT_EQ(text, "ab");
    // Capacity must be at least 100 even for a two-character text.
    EXPECT_GE(text.capacity(), 100u);
}

// A value nested depth levels deep: depth headers of a one-element nested
// array, then the scalar 7.0 at the bottom.
Bytes nestedStream(int depth)
{
    StreamWriter writer;
    // Each nested header is three doubles (24 bytes) and the scalar leaf is four (32 bytes), so
    // this reserve fits the stream exactly.
    writer.bytes.reserve(static_cast<std::size_t>(depth) * 24 + 32);
    for (int i = 0; i < depth; ++i)
        writer.number(4).number(1).number(1);
    writer.number(2).number(1).number(1).number(7.0);
    return writer.bytes;
}

TEST(SRDataQueueValue, ReadsNestingUpToTheLimit)
{
    SRDataQueue queue;
    // Exactly kMaxNestingDepth object levels are accepted, and every byte is consumed.
    const auto value = readValue(queue, nestedStream(SRDataQueue::kMaxNestingDepth));
    const SRDataObject* level = value.get();
    int depth = 0;
    while (level->GetType() == SRDataTypeObject)
    {
        level = level->Objects()[0];
        ++depth;
    }
    EXPECT_EQ(depth, SRDataQueue::kMaxNestingDepth);
    EXPECT_EQ(level->Doubles()[0], 7.0);
    EXPECT_EQ(queue.GetQueuedBytes(), 0u);
}

class SRDataQueueTooDeep : public testing::TestWithParam<int>
{
};

TEST_P(SRDataQueueTooDeep, IsRefusedAsAProtocolErrorInsteadOfExhaustingTheStack)
{
    SRDataQueue queue;
    const Bytes bytes = nestedStream(GetParam());
    queue.Write(bytes.data(), static_cast<int>(bytes.size()));
    try
    {
        queue.ReadDataObject();
        FAIL() << "no exception";
    }
    catch (const SRStringException& error)
    {
        EXPECT_STREQ(error.GetText(), "Protocol Error: nesting too deep");
    }
}

// One level over the limit and 100000 levels must both end in the same protocol error text.
INSTANTIATE_TEST_SUITE_P(Depths, SRDataQueueTooDeep, testing::Values(SRDataQueue::kMaxNestingDepth + 1, 100000),
                         [](const auto& info) { return "Depth" + std::to_string(info.param); });

TEST(ParseDouble, ReadsTheLeadingNumberInTheCLocale)
{
    // ParseDouble reads a leading number in the C locale. Leading whitespace and exponents are
    // accepted and trailing text is ignored. "3,5" stops at the comma and gives 3, and text with
    // no number gives 0.
    EXPECT_EQ(ParseDouble("0.05"), 0.05);
    EXPECT_EQ(ParseDouble("  -12.5e1 ms"), -125.0);
    EXPECT_EQ(ParseDouble("3,5"), 3.0);
    EXPECT_EQ(ParseDouble("Lin"), 0.0);
}

TEST(ParseDouble, BlankTextThrowsANewStdExceptionTheCatcherFrees)
{
    // Empty or whitespace-only text throws a pointer to a heap-allocated std::exception, which the
    // catcher must delete.
    for (const char* blank : {"", "   ", "\t\n"})
    {
        try
        {
            ParseDouble(blank);
            FAIL() << "no exception for '" << blank << "'";
        }
        catch (std::exception* error)
        {
            delete error;
        }
    }
}
} // namespace
