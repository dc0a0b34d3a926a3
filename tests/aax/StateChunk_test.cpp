// The AAX effect's state chunk 'stch' (the state document as XML and three spaces) and the DSP
// chunk 'srdc', as a host stores, restores and compares them.
#include "HostedEffect.h"
#include "NamedCase.h"
#include "TestPlugInAAX.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using aaxtest::TestPlugInAAX;

const mivoaax::ChunkId kStateChunk = mivoaax::fourCharCode("stch");
const mivoaax::ChunkId kDSPChunk = mivoaax::fourCharCode("srdc");

class StateChunkHost : public testing::Test {
protected:
    // The effect is built inside the fake host, and the cast is sound because makeInstance was
    // given TestPlugInAAX. A failed initialize is reported, but the test still runs and its later
    // expectations fail.
    StateChunkHost() : host(fakeaax::makeInstance<TestPlugInAAX>()), plugIn(static_cast<TestPlugInAAX&>(host.effect()))
    {
        EXPECT_EQ(host.initialize(), mivoaax::kSuccess);
    }

    mivoaax::IEffectParameters& effect() { return host.effect(); }
    // The test DSP object behind the effect, whose recorded calls and stored values the tests read
    // directly.
    aaxtest::StatusPlugInDSP& dsp() { return plugIn.dsp(); }
    // A value set the way a host sets it: requested, then answered.
    void setThroughHost(const char* id, double value)
    {
        // Only requests the change; until the pump answers it, neither the host nor the DSP object
        // holds the new value.
        effect().SetParameterNormalizedValue(id, value);
        host.pump();
    }
    std::vector<float> parameterValues()
    {
        std::vector<float> values;
        // Indices 1 to 8 are the product's parameters in the AAX build, so status values 10 to 23
        // are left out of every comparison.
        for (int index = 1; index <= 8; ++index) {
            values.push_back(dsp().GetParameter(index));
        }
        return values;
    }

    // Declared before plugIn so it is constructed first; the constructor's plugIn reference points
    // into the effect this host owns.
    fakeaax::HostedEffect host;
    TestPlugInAAX& plugIn;
};

TEST_F(StateChunkHost, OffersOneStateChunkAtEveryIndex)
{
    // Only one chunk is offered, yet every index asked for, including 1 and 7 past the count,
    // answers the state chunk rather than an error.
    std::int32_t count = 0;
    EXPECT_EQ(effect().GetNumberOfChunks(&count), mivoaax::kSuccess);
    EXPECT_EQ(count, 1);
    for (const std::int32_t index : {0, 1, 7}) {
        mivoaax::ChunkId id = 0;
        EXPECT_EQ(effect().GetChunkIDFromIndex(index, &id), mivoaax::kSuccess);
        EXPECT_EQ(id, kStateChunk);
    }
}

TEST_F(StateChunkHost, WritesTheSizeItAnnouncesEndingInThreeSpaces)
{
    const fakeaax::TakenChunk chunk = host.takeChunk(kStateChunk);
    ASSERT_EQ(chunk.result, mivoaax::kSuccess);
    // Three sizes must agree: the record's size, the size GetChunkSize announced, and the bytes
    // actually written.
    EXPECT_EQ(static_cast<std::uint32_t>(chunk.record.sizeInBytes), chunk.announcedSize);
    EXPECT_EQ(chunk.bytes.size(), chunk.announcedSize);
    EXPECT_EQ(chunk.record.chunkId, kStateChunk);
    EXPECT_EQ(chunk.name(), "SRV State Chunk");
    EXPECT_THAT(chunk.bytes, testing::StartsWith("<?xml version=\"1.0\" encoding=\"utf-8\"?>"));
    // The document closes with the root tag followed by exactly three spaces.
    EXPECT_THAT(chunk.bytes, testing::EndsWith("</PluginState>   "));
    EXPECT_THAT(chunk.bytes, testing::HasSubstr("<Par1><Name>Target</Name>"));
}

// The host allocates what GetChunkSize answered; a state that grows before GetChunk is not written
// past it: the chunk is the state as it was announced.
TEST_F(StateChunkHost, AStateChangeBetweenSizeAndChunkOverrunsNothing)
{
    // Taken untouched, as the baseline the interrupted take must reproduce byte for byte.
    const fakeaax::TakenChunk before = host.takeChunk(kStateChunk);
    // The lambda runs between GetChunkSize and GetChunk, so the state grows after its size was
    // announced.
    const fakeaax::TakenChunk chunk = host.takeChunk(kStateChunk, [&] {
        // A longer preset name, changed values and the modified flag: a longer document.
        dsp().LoadPreset(4);
        setThroughHost("par1", 0.123456);
        setThroughHost("par2", 0.987654);
    });
    ASSERT_EQ(chunk.result, mivoaax::kSuccess);
    EXPECT_EQ(chunk.bytes, before.bytes);
    // The next chunk shows the new state in full.
    const fakeaax::TakenChunk after = host.takeChunk(kStateChunk);
    ASSERT_EQ(after.result, mivoaax::kSuccess);
    // A fresh take announces and fills the longer size, so the new state was only held back, never
    // lost.
    EXPECT_GT(after.bytes.size(), before.bytes.size());
    EXPECT_EQ(after.bytes.size(), after.announcedSize);
}

TEST_F(StateChunkHost, ARecordWithTooLittleSpaceIsRefusedUntouched)
{
    std::uint32_t size = 0;
    ASSERT_EQ(effect().GetChunkSize(kStateChunk, &size), mivoaax::kSuccess);
    // One byte short of the announced size, and filled with 0xAA so any write into it would show.
    std::vector<unsigned char> space(size - 1, 0xAA);
    mivoaax::ChunkRecord record;
    record.sizeInBytes = static_cast<std::int32_t>(space.size());
    record.data = space.data();
    EXPECT_EQ(effect().GetChunk(kStateChunk, &record), mivoaax::kErrorChunkSpace);
    // On refusal the record keeps its size, its name stays empty and the first byte of space is
    // still 0xAA.
    EXPECT_EQ(record.sizeInBytes, static_cast<std::int32_t>(size - 1));
    EXPECT_EQ(record.name[0], '\0');
    EXPECT_EQ(space.front(), 0xAA);
}

TEST_F(StateChunkHost, AnotherChunkIsNotWritten)
{
    unsigned char space[8] = {};
    mivoaax::ChunkRecord record;
    record.sizeInBytes = sizeof space;
    record.data = space;
    // A request for the DSP chunk reports success but writes nothing: the size stays 8 and the
    // chunk id stays 0.
    EXPECT_EQ(effect().GetChunk(kDSPChunk, &record), mivoaax::kSuccess);
    EXPECT_EQ(record.sizeInBytes, 8);
    EXPECT_EQ(record.chunkId, 0u);
}

TEST_F(StateChunkHost, SetChunkRestoresTheParametersInTheDSPObjectAndTheHost)
{
    setThroughHost("par1", 0.9);
    // The stored values hold par1 at 0.9 as the DSP object received it, in float.
    const std::vector<float> stored = parameterValues();
    const fakeaax::TakenChunk chunk = host.takeChunk(kStateChunk);
    ASSERT_EQ(chunk.result, mivoaax::kSuccess);

    setThroughHost("par1", 0.1);
    setThroughHost("par8", 1.0);
    dsp().LoadPreset(5);
    ASSERT_NE(parameterValues(), stored);

    EXPECT_EQ(host.setChunk(kStateChunk, chunk.bytes), mivoaax::kSuccess);
    // The DSP object is restored by setChunk itself, before any host request has been answered.
    EXPECT_EQ(parameterValues(), stored);
    // The DSP object's "UpdateParameterValues" asks the host for every value it now holds.
    EXPECT_EQ(host.pump(), 8);
    // The host holds the float-rounded 0.9, so the comparison is against 0.9f widened to double.
    EXPECT_DOUBLE_EQ(*host.value("par1"), 0.9f);
    EXPECT_DOUBLE_EQ(*host.value("par8"), stored[7]);
    EXPECT_EQ(parameterValues(), stored);
    // After the restore, the stored chunk compares equal to the current state.
    EXPECT_EQ(host.compareChunk(kStateChunk, chunk.bytes), std::make_pair(mivoaax::kSuccess, true));
}

// One malformed document per case, with the case name used as the test name.
struct MalformedCase : mivotest::NamedCase {
    std::string bytes;
};

class MalformedStateChunk : public StateChunkHost, public testing::WithParamInterface<MalformedCase> {};

TEST_P(MalformedStateChunk, IsRefusedAndLeavesTheStateAsItWas)
{
    setThroughHost("par1", 0.9);
    // Cleared so that any SetParameter caused by the refused chunk shows up alone.
    dsp().setCalls.clear();
    const std::vector<float> before = parameterValues();
    const std::string presetBefore = dsp().GetCurrentPresetName();

    // Refused with a state-chunk error, leaving values, preset name, DSP calls and host requests
    // all untouched.
    EXPECT_EQ(host.setChunk(kStateChunk, GetParam().bytes), mivoaax::kErrorStateChunk);
    EXPECT_EQ(parameterValues(), before);
    EXPECT_EQ(dsp().GetCurrentPresetName(), presetBefore);
    EXPECT_TRUE(dsp().setCalls.empty());
    EXPECT_TRUE(host.pendingRequests().empty());
    // Compared, it gets the layer's answer: not equal, and no failure.
    EXPECT_EQ(host.compareChunk(kStateChunk, GetParam().bytes), std::make_pair(mivoaax::kSuccess, false));
}

// The cases cover text that is not XML, an unclosed element, mismatched tags and zero bytes.
INSTANTIATE_TEST_SUITE_P(
    Chunks, MalformedStateChunk,
    testing::Values(MalformedCase{{"NotXml"}, "not xml at all"},
                    MalformedCase{{"Unclosed"}, "<PluginState><Parameters><Par1><Value>0.1</Value>"},
                    MalformedCase{{"MismatchedTags"}, "<PluginState></Parameters>"},
                    MalformedCase{{"Empty"}, ""}),
    mivotest::CaseName());

// A chunk cut short by the host: only its size in bytes is read.
TEST_F(StateChunkHost, ATruncatedChunkIsRefused)
{
    // Taken before par1 changes, so a partial restore would move par1 away from 0.9.
    const fakeaax::TakenChunk chunk = host.takeChunk(kStateChunk);
    setThroughHost("par1", 0.9);
    // Half of the chunk's bytes form an unclosed document, which must be refused.
    EXPECT_EQ(host.setChunk(kStateChunk, chunk.bytes.substr(0, chunk.bytes.size() / 2)), mivoaax::kErrorStateChunk);
    EXPECT_FLOAT_EQ(dsp().GetParameter(1), 0.9f);
}

struct DSPChunkCase : mivotest::NamedCase {
    std::string bytes;
    // Whether the DSP object is expected to receive the bytes.
    bool taken;
};

class DSPChunk : public StateChunkHost, public testing::WithParamInterface<DSPChunkCase> {};

// The DSP object takes its own bytes only in its own size; the host hears success either way.
TEST_P(DSPChunk, IsTakenOnlyInTheDSPObjectsSize)
{
    // The result is success whether or not the bytes were taken; only the DSP object's record
    // tells the cases apart.
    EXPECT_EQ(host.setChunk(kDSPChunk, GetParam().bytes), mivoaax::kSuccess);
    if (GetParam().taken) {
        ASSERT_EQ(dsp().takenDSPChunks.size(), 1u);
        // The DSP object keeps exactly the bytes the host set, not its own.
        EXPECT_EQ(std::string(dsp().takenDSPChunks[0].begin(), dsp().takenDSPChunks[0].end()), GetParam().bytes);
    } else {
        EXPECT_TRUE(dsp().takenDSPChunks.empty());
    }
}

// The DSP object's own chunk is 2 bytes, so only OwnSize is taken; 1, 3 and 0 bytes are dropped.
INSTANTIATE_TEST_SUITE_P(Sizes, DSPChunk,
                         testing::Values(DSPChunkCase{{"OwnSize"}, std::string("\x03\x01", 2), true},
                                         DSPChunkCase{{"OneByteShort"}, "\x03", false},
                                         DSPChunkCase{{"OneByteLong"}, std::string("\x03\x01\x00", 3), false},
                                         DSPChunkCase{{"Empty"}, "", false}),
                         mivotest::CaseName());

struct CompareCase : mivotest::NamedCase {
    std::string value; // of "Target", whose value is 0.4
    bool equal;
};

class CompareActiveChunk : public StateChunkHost, public testing::WithParamInterface<CompareCase> {};

// Parameters count as equal within 5e-5 of the DSP object's value, whatever the chunk's id.
TEST_P(CompareActiveChunk, ComparesWithinTheTolerance)
{
    // Par2 is held at 0.5; since Same expects equality, it must match the DSP object, leaving only
    // Par1 to decide each case.
    const std::string xml = "<PluginState><Parameters><Par1><Name>Target</Name><Value>" + GetParam().value +
                            "</Value><Index>1</Index></Par1><Par2><Value>0.5</Value><Index>2</Index></Par2>"
                            "</Parameters></PluginState>   ";
    EXPECT_EQ(host.compareChunk(kStateChunk, xml), std::make_pair(mivoaax::kSuccess, GetParam().equal));
    // An unrelated id gets the same answer, so the comparison does not depend on the id.
    EXPECT_EQ(host.compareChunk(mivoaax::fourCharCode("abcd"), xml), std::make_pair(mivoaax::kSuccess, GetParam().equal));
}

// Against 0.4, JustWithin is 4e-5 off and inside the tolerance, while JustBeyond and Below are
// both 6e-5 off and outside it, in either direction.
INSTANTIATE_TEST_SUITE_P(Values, CompareActiveChunk,
                         testing::Values(CompareCase{{"Same"}, "0.4", true}, CompareCase{{"JustWithin"}, "0.40004", true},
                                         CompareCase{{"JustBeyond"}, "0.40006", false},
                                         CompareCase{{"Below"}, "0.39994", false}, CompareCase{{"Far"}, "1", false}),
                         mivotest::CaseName());

TEST_F(StateChunkHost, CompareActiveChunkFollowsTheState)
{
    const fakeaax::TakenChunk chunk = host.takeChunk(kStateChunk);
    // A fresh chunk equals the state; after par3 moves it no longer does.
    EXPECT_EQ(host.compareChunk(kStateChunk, chunk.bytes), std::make_pair(mivoaax::kSuccess, true));
    setThroughHost("par3", 0.75);
    EXPECT_EQ(host.compareChunk(kStateChunk, chunk.bytes), std::make_pair(mivoaax::kSuccess, false));
    // A document without parameters is the layer's to answer.
    EXPECT_EQ(host.compareChunk(kStateChunk, "<PluginState/>"), std::make_pair(mivoaax::kSuccess, false));
}

// An effect whose product made no DSP object.
class NoDSPPlugIn : public CSRVAudioPlugInAAX {};

TEST(StateChunkWithoutDSPObject, ChunksNeedTheDSPObject)
{
    // With no DSP object attached, the effect has no chunk to give or take.
    fakeaax::HostedEffect host(fakeaax::makeInstance<NoDSPPlugIn>());
    ASSERT_EQ(host.initialize(), mivoaax::kSuccess);
    // Taking, getting and setting the state chunk all fail with the no-chunk-object error.
    EXPECT_EQ(host.takeChunk(kStateChunk).result, mivoaax::kErrorNoChunkObject);
    unsigned char space[4] = {};
    mivoaax::ChunkRecord record;
    record.sizeInBytes = sizeof space;
    record.data = space;
    EXPECT_EQ(host.effect().GetChunk(kStateChunk, &record), mivoaax::kErrorNoChunkObject);
    EXPECT_EQ(host.setChunk(kStateChunk, "<PluginState/>"), mivoaax::kErrorNoChunkObject);
    // Setting the DSP chunk still reports success, and comparing answers not equal without
    // failing.
    EXPECT_EQ(host.setChunk(kDSPChunk, "ab"), mivoaax::kSuccess);
    EXPECT_EQ(host.compareChunk(kStateChunk, "<PluginState/>"), std::make_pair(mivoaax::kSuccess, false));
    // Without a DSP object status values go nowhere, and nothing fails.
    EXPECT_EQ(host.effect().SetParameterNormalizedValue("par15", 0.5), mivoaax::kSuccess);
    // The set succeeds, but the host's value stays 0 and the host knows no parameter ids.
    EXPECT_EQ(host.value("par15"), 0.0);
    EXPECT_TRUE(host.parameterIds().empty());
}

} // namespace
