// The Mv6n state chunk as MivoHost stores and restores it: the eight parameter values as 32-bit
// little-endian floats, then the DSP object's preset number and modified flag. Chunks are written
// here byte by byte.
#include "Mv6nTestSupport.h"
#include "NamedCase.h"

#include "ProductParameters.h"
#include "VstOpcodes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

using mivotest::littleEndianChunk;

// Eight values no preset holds, and the tail of preset 3, unmodified.
const std::vector<float> kStoredValues{0.25f, 0.125f, 0.75f, 0.5f, 0.875f, 1.0f, 1.0f, 0.5f};
// The tail is preset number 3 and modified flag 0. With the eight 4-byte values this makes a
// 34-byte chunk.
const std::vector<unsigned char> kStoredTail{3, 0};

class Mv6nChunk : public testing::Test {
protected:
    // Reads every parameter in index order. Tests compare the result with exact float equality.
    std::vector<float> values() const
    {
        std::vector<float> read;
        for (int index = 0; index < kProductParameterCount; ++index)
            read.push_back(mv6n.value(index));
        return read;
    }

    mivotest::Mv6nInHost mv6n;
};

TEST_F(Mv6nChunk, HoldsTheValuesThenThePresetNumberAndModifiedFlag)
{
    mv6n.set(ParamTarget, 0.25f);
    mv6n.set(ParamSurroundChannelOrder, 1.0f);
    // The expected values are read back from the effect rather than written out, so the test holds
    // whatever the effect stores for 0.25 and 1.0.
    const std::vector<float> expected = values();
    // Setting values leaves preset 0 marked as modified, so the tail reads 0, 1.
    EXPECT_EQ(mv6n.effect.chunk(false), littleEndianChunk(expected, {0, 1}));
    EXPECT_EQ(mv6n.effect.chunk(true), littleEndianChunk(expected, {0, 1})) << "programs get the same";
}

TEST_F(Mv6nChunk, IsANewBufferOnEveryCall)
{
    const void* first = nullptr;
    const void* second = nullptr;
    // 34 = 8 × 4 value bytes + 2 tail bytes. The two different addresses show that each call hands
    // out a fresh buffer.
    EXPECT_EQ(mv6n.effect.chunk(false, &first).size(), 34u);
    EXPECT_EQ(mv6n.effect.chunk(false, &second).size(), 34u);
    EXPECT_NE(first, second);
}

TEST_F(Mv6nChunk, OfThePreviousRunBringsEverythingBack)
{
    const std::vector<unsigned char> stored = littleEndianChunk(kStoredValues, kStoredTail);
    EXPECT_EQ(mv6n.effect.setChunk(stored.data(), stored.size()), 0);
    EXPECT_EQ(values(), kStoredValues);
    EXPECT_EQ(mv6n.status(StatusPresetNumber), 3.0f);
    EXPECT_EQ(mv6n.status(StatusPresetModified), 0.0f);
    // Restoring and then fetching gives back the same bytes.
    EXPECT_EQ(mv6n.effect.chunk(), stored);
}

TEST_F(Mv6nChunk, OfTheValuesAloneCountsAsAModifiedPreset)
{
    // Only the 32 value bytes, passed with the third argument true. The values are taken, and the
    // preset becomes 0 and modified.
    const std::vector<unsigned char> stored = littleEndianChunk(kStoredValues);
    EXPECT_EQ(mv6n.effect.setChunk(stored.data(), stored.size(), true), 0);
    EXPECT_EQ(values(), kStoredValues);
    EXPECT_EQ(mv6n.status(StatusPresetNumber), 0.0f);
    EXPECT_EQ(mv6n.status(StatusPresetModified), 1.0f);
}

TEST_F(Mv6nChunk, IsReadAtAnyAlignment)
{
    const std::vector<unsigned char> stored = littleEndianChunk(kStoredValues, kStoredTail);
    // The copy starts one byte in, so the floats sit at an odd address. The effect has to read
    // them byte by byte rather than through a float pointer.
    std::vector<unsigned char> shifted(stored.size() + 1);
    std::memcpy(shifted.data() + 1, stored.data(), stored.size());
    EXPECT_EQ(mv6n.effect.setChunk(shifted.data() + 1, stored.size()), 0);
    EXPECT_EQ(values(), kStoredValues);
    EXPECT_EQ(mv6n.status(StatusPresetNumber), 3.0f);
}

TEST_F(Mv6nChunk, TakesValuesPastTheEndsAsTheEnds)
{
    // Finite values outside 0..1 are clamped: 7.5 becomes 1, -1 becomes 0 and 2 becomes 1. The
    // other values are taken unchanged.
    std::vector<float> outside = kStoredValues;
    outside[ParamTarget] = 7.5f;
    outside[ParamMaxBoost] = -1.0f;
    outside[ParamSMax] = 2.0f;
    const std::vector<unsigned char> stored = littleEndianChunk(outside, kStoredTail);
    EXPECT_EQ(mv6n.effect.setChunk(stored.data(), stored.size()), 0);
    EXPECT_EQ(mv6n.value(ParamTarget), 1.0f);
    EXPECT_EQ(mv6n.value(ParamMaxBoost), 0.0f);
    EXPECT_EQ(mv6n.value(ParamSMax), 1.0f);
    EXPECT_EQ(mv6n.value(ParamMaxReduction), kStoredValues[ParamMaxReduction]);
}

// nullData passes a null pointer together with the bytes' nonzero length.
struct IgnoredCase : mivotest::NamedCase {
    std::vector<unsigned char> bytes;
    bool nullData = false;
};

// A copy of kStoredValues with one entry replaced. The index must be within 0..7.
std::vector<float> withValue(int index, float value)
{
    std::vector<float> values = kStoredValues;
    values[static_cast<std::size_t>(index)] = value;
    return values;
}

// Reuses the Mv6nChunk fixture's effect and values().
class Mv6nIgnoredChunk : public Mv6nChunk, public testing::WithParamInterface<IgnoredCase> {};

// Nothing changes: neither a value nor the preset number or modified flag.
TEST_P(Mv6nIgnoredChunk, ChangesNothing)
{
    const std::vector<float> before = values();
    const std::vector<unsigned char>& bytes = GetParam().bytes;
    const void* data = GetParam().nullData ? nullptr : bytes.data();
    EXPECT_EQ(mv6n.effect.setChunk(data, bytes.size()), 0);
    EXPECT_EQ(values(), before);
    // A fresh effect starts at preset 0, unmodified. Seeing both unchanged shows that the tail was
    // not applied on its own either.
    EXPECT_EQ(mv6n.status(StatusPresetNumber), 0.0f);
    EXPECT_EQ(mv6n.status(StatusPresetModified), 0.0f);
}

// 31 bytes is one short of the 32 value bytes. A NaN at index 3 or -infinity at index 7 rejects
// the whole chunk, unlike the finite out-of-range values above, which are clamped.
INSTANTIATE_TEST_SUITE_P(
    Chunks, Mv6nIgnoredChunk,
    testing::Values(
        // MivoHost's first start: no stored state.
        IgnoredCase{{"Empty"}, {}},
        IgnoredCase{{"ShorterThanTheValues"}, std::vector<unsigned char>(31, 0)},
        IgnoredCase{{"NotANumber"}, littleEndianChunk(withValue(3, std::numeric_limits<float>::quiet_NaN()), kStoredTail)},
        IgnoredCase{{"Infinite"}, littleEndianChunk(withValue(7, -std::numeric_limits<float>::infinity()), kStoredTail)},
        IgnoredCase{{"NullData"}, littleEndianChunk(kStoredValues, kStoredTail), true}),
    mivotest::CaseName());

TEST_F(Mv6nChunk, OfAnotherLengthSetsTheValuesButNotThePreset)
{
    // 35 bytes, neither 32 nor 34. The values are taken but the tail is ignored, so the result
    // matches a chunk of values alone: preset 0, modified.
    const std::vector<unsigned char> stored = littleEndianChunk(kStoredValues, {3, 0, 9});
    EXPECT_EQ(mv6n.effect.setChunk(stored.data(), stored.size()), 0);
    EXPECT_EQ(values(), kStoredValues);
    EXPECT_EQ(mv6n.status(StatusPresetNumber), 0.0f);
    EXPECT_EQ(mv6n.status(StatusPresetModified), 1.0f);
}

} // namespace
