#include "AlgoBase.h"

#include "ProbeBlock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr const char* kConnectedRateText = "Cannot set the execution-rate after making audio-connection(s).";

// Places a block the way an algorithm does, so connection records carry its index.
void Place(AlgoBase& block, std::int32_t index, const char* name)
{
    block.SetExecutionIndex(index);
    block.SetIdentifiers(name, "");
}

TEST(AlgoBaseConstruction, StartsUnplacedWithoutRateAndZeroedBuffers)
{
    ProbeBlock block(MakeRecord(2, 3, 4));
    EXPECT_EQ(block.GetState(), BlockStateConstructed);
    EXPECT_EQ(block.GetExecutionIndex(), -1);
    EXPECT_EQ(block.GetSampleRate(), -1.0);
    EXPECT_EQ(block.GetExecutionRate(), 1.0);
    EXPECT_STREQ(block.GetInstanceName(), "");
    EXPECT_EQ(block.GetFramesPerChunk(), 4);
    for (int i = 0; i < 12; ++i)
    {
        EXPECT_EQ(block.GetOutputBuffer()[i], 0.0);
    }
    EXPECT_FALSE(block.IsInfrastructureReady());
}

TEST(AlgoBaseConstruction, ZeroOutputsGiveAnEmptyOutputBuffer)
{
    ProbeBlock block(MakeRecord(1, 0));
    EXPECT_EQ(block.GetNumOutputs(), 0);
    block.ClearOutputs();
}

TEST(AlgoBaseConstruction, RefusesCountsOutsideTheClassRange)
{
    EXPECT_EQ(ThrownText([] { ProbeBlock block(MakeRecord(17, 1)); }),
              "Number of input/output channels out of range.");
    EXPECT_EQ(ThrownText([] { ProbeBlock block(MakeRecord(1, -1)); }),
              "Number of input/output channels out of range.");
    EXPECT_EQ(ThrownText([] { ProbeBlock block(MakeRecord(1, 1, 0)); }),
              "The chunk-size of a block must be at least 1.");
}

TEST(AlgoBaseInputs, UnconnectedInputsReadZeroInEveryFrame)
{
    ProbeBlock block(MakeRecord(3, 1, 4));
    for (int frame = 0; frame < 4; ++frame)
    {
        block.SetCurrentFrame(frame);
        for (int channel = 0; channel < 3; ++channel)
        {
            EXPECT_EQ(block.ReadInput(channel), 0.0);
        }
    }
}

TEST(AlgoBaseConnect, OneOutputFeedsSeveralInputs)
{
    ProbeBlock source(MakeRecord(0, 2));
    ProbeBlock first(MakeRecord(2, 0));
    ProbeBlock second(MakeRecord(1, 0));
    Place(source, 1, "S");
    Place(first, 2, "D1");
    Place(second, 3, "D2");

    first.Connect(source, {2, 2}, {1, 2});
    second.Connect(source, {2}, {1});
    source.WriteOutput(0, -1.0);
    source.WriteOutput(1, 0.75);

    EXPECT_EQ(first.ReadInput(0), 0.75);
    EXPECT_EQ(first.ReadInput(1), 0.75);
    EXPECT_EQ(second.ReadInput(0), 0.75);
    EXPECT_EQ(source.GetOutputReaderCount(1), 3u);
    EXPECT_EQ(source.GetOutputReaderCount(0), 0u);

    const ChannelConnection* connection = first.GetInputConnection(1);
    ASSERT_NE(connection, nullptr);
    EXPECT_EQ(connection->sourceExecutionIndex, 1);
    EXPECT_EQ(connection->sourceChannel, 2);
    EXPECT_EQ(connection->destinationExecutionIndex, 2);
    EXPECT_EQ(connection->destinationChannel, 2);
    EXPECT_EQ(*connection->sourceValue, 0.75);
    EXPECT_EQ(first.GetState(), BlockStateConnected);
    EXPECT_EQ(source.GetState(), BlockStateConstructed);
}

struct ConnectErrorCase
{
    const char* name;
    std::vector<std::int32_t> sourceChannels;
    std::vector<std::int32_t> destinationChannels;
    const char* error;
};

std::ostream& operator<<(std::ostream& out, const ConnectErrorCase& testCase)
{
    return out << testCase.name;
}

// The destination's input 1 is already fed by the source's output 1.
class AlgoBaseConnectErrors : public testing::TestWithParam<ConnectErrorCase>
{
protected:
    AlgoBaseConnectErrors()
    {
        Place(source, 1, "S");
        Place(destination, 2, "D");
        destination.Connect(source, {1}, {1});
    }

    ProbeBlock source{MakeRecord(0, 2)};
    ProbeBlock destination{MakeRecord(3, 0)};
};

TEST_P(AlgoBaseConnectErrors, RefusesAndConnectsNothing)
{
    const ConnectErrorCase& c = GetParam();
    EXPECT_EQ(ThrownText([&] { destination.Connect(source, c.sourceChannels, c.destinationChannels); }), c.error);
    EXPECT_EQ(source.GetOutputReaderCount(0), 1u);
    EXPECT_EQ(source.GetOutputReaderCount(1), 0u);
    EXPECT_EQ(destination.GetInputConnection(1), nullptr);
    EXPECT_EQ(destination.GetInputConnection(2), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AlgoBaseConnectErrors,
    testing::Values(
        ConnectErrorCase{"ListLengthsDiffer", {1, 2}, {2}, "nSourceChans must be equal to nDestinationChans."},
        ConnectErrorCase{"SourceChannelZero", {0}, {2}, "Source channel out of range."},
        ConnectErrorCase{"SourceChannelBeyondOutputs", {3}, {2}, "Source channel out of range."},
        ConnectErrorCase{"DestinationChannelBeyondInputs", {1}, {4}, "Destination channel out of range."},
        ConnectErrorCase{"SameConnectionAgain", {1}, {1}, "The specified connection already exists (at least one channel)."},
        ConnectErrorCase{"OtherSourceChannelOnConnectedInput", {2}, {1},
                         "The specified destination is already connected (at least one channel)."},
        // The first pair would be fine; the second fails, so neither is made.
        ConnectErrorCase{"LaterPairFailsFirstIsNotMade", {2, 1}, {2, 1},
                         "The specified connection already exists (at least one channel)."},
        ConnectErrorCase{"OneRequestNamesAnInputTwice", {1, 2}, {2, 2},
                         "The specified destination is already connected (at least one channel)."}),
    [](const testing::TestParamInfo<ConnectErrorCase>& info) { return std::string(info.param.name); });

TEST(AlgoBaseConnect, DifferentChunkSizesAreRefusedBeforeTheStateChanges)
{
    ProbeBlock source(MakeRecord(0, 1, 1));
    ProbeBlock destination(MakeRecord(1, 0, 64));
    EXPECT_EQ(ThrownText([&] { destination.Connect(source, {1}, {1}); }),
              "Blocks created with different chunk-sizes can not be connected.");
    EXPECT_EQ(destination.GetState(), BlockStateConstructed);
}

TEST(AlgoBaseConnect, FailedChannelCheckStillMarksTheDestinationConnected)
{
    ProbeBlock source(MakeRecord(0, 1));
    ProbeBlock destination(MakeRecord(1, 0));
    EXPECT_EQ(ThrownText([&] { destination.Connect(source, {5}, {1}); }), "Source channel out of range.");
    EXPECT_EQ(destination.GetState(), BlockStateConnected);
}

TEST(AlgoBaseConnect, SlowerReaderPicksSourceFramesByRateRatioWithinTheSourceBuffer)
{
    ProbeBlock source(MakeRecord(0, 1, 4));
    ProbeBlock reader(MakeRecord(1, 0, 4));
    ASSERT_EQ(reader.SetExecutionRate(0.5, "none"), 0.5);
    reader.Connect(source, {1}, {1});
    for (int frame = 0; frame < 4; ++frame)
    {
        source.SetCurrentFrame(frame);
        source.GetCurrentOutputFrame()[0] = 10.0 + frame;
    }
    // Two source frames per reader frame: 0, 2, then held at the last source frame.
    const double expected[] = {10.0, 12.0, 13.0, 13.0};
    for (int frame = 0; frame < 4; ++frame)
    {
        reader.SetCurrentFrame(frame);
        EXPECT_EQ(reader.ReadInput(0), expected[frame]) << "frame " << frame;
    }
}

TEST(AlgoBaseOutputs, WriteOutputHoldsTheLastValueInSkippedFrames)
{
    ProbeBlock block(MakeRecord(0, 2, 4));
    const auto frameValue = [&](int frame, int channel) { return block.GetOutputBuffer()[frame * 2 + channel]; };

    block.SetCurrentFrame(0);
    block.WriteOutput(0, 1.0); // first write: nothing to hold
    EXPECT_EQ(frameValue(3, 0), 0.0);

    block.SetCurrentFrame(3);
    block.WriteOutput(0, 4.0);
    EXPECT_EQ(frameValue(1, 0), 1.0);
    EXPECT_EQ(frameValue(2, 0), 1.0);
    EXPECT_EQ(frameValue(3, 0), 4.0);

    block.SetCurrentFrame(1); // wraps from frame 3 round to frame 1
    block.WriteOutput(0, 2.0);
    EXPECT_EQ(frameValue(0, 0), 4.0);
    EXPECT_EQ(frameValue(1, 0), 2.0);

    block.WriteOutput(0, 5.0); // same frame again: every frame takes the held value first
    EXPECT_EQ(frameValue(0, 0), 2.0);
    EXPECT_EQ(frameValue(2, 0), 2.0);
    EXPECT_EQ(frameValue(3, 0), 2.0);
    EXPECT_EQ(frameValue(1, 0), 5.0);
    EXPECT_EQ(frameValue(1, 1), 0.0); // the other channel is untouched
}

TEST(AlgoBaseRates, ChunkSizeOneAcceptsRateChangesAfterConnecting)
{
    ProbeBlock source(MakeRecord(0, 1));
    ProbeBlock destination(MakeRecord(1, 0));
    destination.Connect(source, {1}, {1});
    EXPECT_EQ(destination.SetExecutionRate(0.3, "nearest"), 1.0 / 3.0);
    EXPECT_EQ(source.SetExecutionRate(0.5, "none"), 0.5);
    source.WriteOutput(0, 3.0);
    EXPECT_EQ(destination.ReadInput(0), 3.0);
}

TEST(AlgoBaseRates, LargerChunksRefuseRateChangesOnceConnected)
{
    ProbeBlock source(MakeRecord(0, 1, 64));
    ProbeBlock destination(MakeRecord(1, 0, 64));
    destination.Connect(source, {1}, {1});
    EXPECT_EQ(ThrownText([&] { destination.SetExecutionRate(0.5, "none"); }), kConnectedRateText);
    // The source is still in state 1, but moving its buffers would leave the
    // destination's input pointers on freed memory.
    EXPECT_EQ(source.GetState(), BlockStateConstructed);
    EXPECT_EQ(ThrownText([&] { source.SetExecutionRate(2.0, "none"); }), kConnectedRateText);
    EXPECT_EQ(source.GetExecutionRate(), 1.0);
    EXPECT_EQ(source.GetFramesPerChunk(), 64);
}

TEST(AlgoBaseRates, LargerChunksReallocateForMoreThanOneExecutionPerFrame)
{
    ProbeBlock block(MakeRecord(1, 2, 64));
    EXPECT_EQ(block.SetExecutionRate(2.0, "none"), 2.0);
    EXPECT_EQ(block.GetFramesPerChunk(), 128);
    block.SetCurrentFrame(127);
    block.WriteOutput(1, 1.0);
    EXPECT_EQ(block.ReadInput(0), 0.0);
}

TEST(AlgoBaseRates, RoundingFailureKeepsTheRate)
{
    ProbeBlock block(MakeRecord(1, 1));
    EXPECT_EQ(ThrownText([&] { block.SetExecutionRate(0.3, "none"); }),
              "The requested execution rate cannot be used with the current chunkSize.");
    EXPECT_EQ(block.GetExecutionRate(), 1.0);
}

TEST(AlgoBaseSampleRate, SetsTheHiddenParameterAndRunsTheCallback)
{
    ProbeBlock block(MakeRecord(1, 1));
    block.SetLocalSampleRate(48000.0);
    EXPECT_EQ(block.GetSampleRate(), 48000.0);
    ASSERT_TRUE(block.HasDataParm("$SampleRate"));
    EXPECT_EQ(block.GetDataParm("$SampleRate")->Doubles()[0], 48000.0);
    EXPECT_FALSE(block.IsDataParmPending("$SampleRate"));
    EXPECT_TRUE(block.GetParameterNames().empty());
    EXPECT_EQ(block.calls, (std::vector<std::string>{"SampleRate 48000"}));
}

TEST(AlgoBaseSampleRate, RefusedRateRestoresTheOldOne)
{
    ProbeBlock block(MakeRecord(1, 1));
    block.SetLocalSampleRate(48000.0);
    block.refusedSampleRateHz = 44100.0;
    EXPECT_EQ(ThrownText([&] { block.SetLocalSampleRate(44100.0); }), "sample rate refused");
    EXPECT_EQ(block.GetSampleRate(), 48000.0);
    EXPECT_EQ(block.GetDataParm("$SampleRate")->Doubles()[0], 48000.0);
    EXPECT_TRUE(block.IsDataParmPending("$SampleRate"));
}

TEST(AlgoBaseSampleRate, InfrastructureIsReadyOncePlacedWithARate)
{
    ProbeBlock block(MakeRecord(1, 1));
    block.SetLocalSampleRate(48000.0);
    EXPECT_FALSE(block.IsInfrastructureReady());
    block.SetExecutionIndex(1);
    EXPECT_TRUE(block.IsInfrastructureReady());
}

// A block with two numeric parameters, for the property and default helpers.
class DefaultsBlock : public ProbeBlock
{
public:
    DefaultsBlock() : ProbeBlock(MakeRecord(1, 1))
    {
        GetDataParmRegistry().RegisterDataParm("B1", std::make_unique<DataParm>("B1", &b1));
        EnsureSampleRateParm();
        GetDataParmRegistry().RegisterDataParm("A7", std::make_unique<DataParm>("A7", &a7));
        EnsureSampleRateParm();
    }
    const SRDataObject* a7 = nullptr;
    const SRDataObject* b1 = nullptr;
};

TEST(AlgoBaseParameters, SetParmPropertiesLeavesOutNaNAndEmptyTexts)
{
    DefaultsBlock block;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    block.SetParmProperties("A7", nan, nan, 50.0, "lin", "pct");
    EXPECT_FALSE(block.HasParmProperty("A7", "Min"));
    EXPECT_FALSE(block.HasParmProperty("A7", "Max"));
    EXPECT_EQ(*block.GetParmProperty("A7", "Default"), SRDataObject(50.0));
    EXPECT_EQ(*block.GetParmProperty("A7", "Scale"), SRDataObject("lin"));
    EXPECT_EQ(*block.GetParmProperty("A7", "Unit"), SRDataObject("pct"));

    block.SetParmProperties("B1", 0.0, 1.0, nan, "", "");
    EXPECT_EQ(*block.GetParmProperty("B1", "Min"), SRDataObject(0.0));
    EXPECT_EQ(*block.GetParmProperty("B1", "Max"), SRDataObject(1.0));
    EXPECT_FALSE(block.HasParmProperty("B1", "Default"));
    EXPECT_FALSE(block.HasParmProperty("B1", "Scale"));
}

TEST(AlgoBaseParameters, ApplyDefaultsSetsCopiesForRegisteredNamesOnly)
{
    DefaultsBlock block;
    block.SetParmProperty("A7", "Default", 3.0);
    block.SetParmProperty("Ghost", "Default", 9.0);
    block.ApplyDefaults();
    ASSERT_NE(block.a7, nullptr);
    EXPECT_EQ(*block.a7, SRDataObject(3.0));
    EXPECT_NE(block.a7, block.GetParmProperty("A7", "Default"));
    EXPECT_EQ(block.b1, nullptr);
    EXPECT_FALSE(block.HasDataParm("Ghost"));
}

TEST(AlgoBaseParameters, TextAndNumberFormsStoreOneElementValues)
{
    DefaultsBlock block;
    block.SetDataParm("A7", "Normal");
    block.SetDataParm("B1", 2.5);
    EXPECT_EQ(*block.GetDataParm("A7"), SRDataObject("Normal"));
    EXPECT_EQ(*block.GetDataParm("B1"), SRDataObject(2.5));
}
} // namespace
