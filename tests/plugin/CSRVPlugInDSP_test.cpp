/*
 * Tests CSRVPlugInDSP's audio processing, parameter access, channel counts, tempo and transport.
 * PlugInDSPProcess installs a ScribblingDSPObject as object 0 and feeds two ramp channels through
 * Process. The algorithm gets copies of the inputs, the block size follows each block, and the
 * changed count restarts at zero for each block processed. The remaining tests build a fresh
 * TestPlugInDSP each and check its starting values, the unclamped storing of parameter values, the
 * all-or-nothing parameter map, which channel counts are taken, tempo marking and the transport's
 * answer.
 */
#include "CSRVPlugInDSP.h"
#include "ProductParameters.h"
#include "RecordingSink.h"
#include "TestPlugInDSP.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <vector>

namespace
{
// A DSP algorithm object that shows what Process hands it: it doubles its inputs into the
// outputs, then scribbles over the inputs it was given.
class ScribblingDSPObject : public TestDSPObject
{
public:
    // Writes outputs[c] for each input channel c, so it needs at least as many output buffers as
    // input channels.
    void ProcessBlock(float** inputs, float** outputs, float*, float*, int frames, int* changedIndices,
                      int* changedCount) noexcept override
    {
        ++calls;
        seenInputs = inputs;
        for (int c = 0; c < GetNumInputChannels(); ++c)
        {
            for (int i = 0; i < frames; ++i)
            {
                outputs[c][i] = 2.0f * inputs[c][i];
                inputs[c][i] = -99.0f;
            }
        }
        if (changedIndices != nullptr && changedCount != nullptr)
        {
            // Appends index 12 after whatever the count already says, then bumps the count.
            changedIndices[(*changedCount)++] = 12;
        }
    }

    // The number of ProcessBlock calls and the last input array it saw; the tests read these.
    int calls = 0;
    float** seenInputs = nullptr;
};

class PlugInDSPProcess : public testing::Test
{
protected:
    PlugInDSPProcess()
    {
        // The raw pointer is kept for the tests while dsp takes ownership, so it stays valid only
        // as long as dsp.
        dsp.AddDSPObject(0, std::unique_ptr<CSRVDSPAlgInterface>(object = new ScribblingDSPObject));
        dsp.SelectDSPObject(0);
    }

    // Runs one block of frames over two channels of a ramp; answers the outputs.
    std::array<std::vector<float>, 2> run(int frames)
    {
        for (int c = 0; c < 2; ++c)
        {
            // The max keeps a zero or negative frame count from becoming a huge size_t; such
            // blocks get empty buffers.
            input[c].assign(static_cast<std::size_t>(std::max(frames, 0)), 0.0f);
            for (int i = 0; i < frames; ++i)
            {
                // A ramp per channel: frame 5 of channel 1 holds 1005.
                input[c][i] = static_cast<float>(c * 1000 + i);
            }
        }
        std::array<std::vector<float>, 2> output;
        // Pre-filled with 7 so any sample the object does not write keeps that value.
        output.fill(std::vector<float>(static_cast<std::size_t>(std::max(frames, 0)), 7.0f));
        float* inputs[2] = {input[0].data(), input[1].data()};
        float* outputs[2] = {output[0].data(), output[1].data()};
        // Seeded with 5 to show whether Process resets the count before the object adds to it.
        changedCount = 5;
        dsp.Process(inputs, outputs, frames, changed.data(), &changedCount);
        return output;
    }

    TestPlugInDSP dsp;
    ScribblingDSPObject* object = nullptr;
    std::array<std::vector<float>, 2> input;
    std::array<int, 30> changed{};
    int changedCount = 0;
};

TEST_F(PlugInDSPProcess, TheAlgorithmWorksOnCopiesOfTheInputs)
{
    const auto output = run(64);
    ASSERT_EQ(object->calls, 1);
    // The object got a different buffer from the caller's, which is why its -99 scribbles never
    // reach input.
    EXPECT_NE(object->seenInputs[0], input[0].data());
    for (int i = 0; i < 64; ++i)
    {
        EXPECT_EQ(input[0][i], static_cast<float>(i)) << i;
        EXPECT_EQ(input[1][i], static_cast<float>(1000 + i)) << i;
        EXPECT_EQ(output[1][i], 2.0f * static_cast<float>(1000 + i)) << i;
    }
    // The object's block size follows the frame count of the last block.
    EXPECT_EQ(object->GetBlockSize(), 64);
    // The count starts at 0 for every block; the object reports its own change.
    ASSERT_EQ(changedCount, 1);
    EXPECT_EQ(changed[0], 12);
}

TEST_F(PlugInDSPProcess, BlocksOfEveryLengthUpAndDownAreCopiedWhole)
{
    // Sizes rise and fall, including 2048 right after 4, and each block must come out doubled in
    // full.
    for (const int frames : {1, 13, 512, 4, 2048, 25})
    {
        const auto output = run(frames);
        EXPECT_EQ(object->GetBlockSize(), frames);
        for (int i = 0; i < frames; ++i)
        {
            ASSERT_EQ(output[0][i], 2.0f * static_cast<float>(i)) << frames << " " << i;
        }
    }
}

TEST_F(PlugInDSPProcess, NoFramesNoCall)
{
    for (const int frames : {0, -1, -100000})
    {
        // With no frames the object is never called and the count keeps its seed of 5 rather than
        // being reset.
        run(frames);
        EXPECT_EQ(object->calls, 0) << frames;
        EXPECT_EQ(changedCount, 5) << frames;
    }
}

TEST(CSRVPlugInDSP, StartsWithTheFrameworkValues)
{
    TestPlugInDSP dsp;
    EXPECT_EQ(dsp.GetName(false), "Sorvin Effect");
    EXPECT_EQ(dsp.GetName(true), "effect");
    EXPECT_EQ(dsp.GetNumInputs(), 2);
    EXPECT_EQ(dsp.GetNumOutputs(), 2);
    EXPECT_EQ(dsp.GetCurrentPresetName(), "-");
    EXPECT_FALSE(dsp.IsPresetModified());
    EXPECT_FALSE(dsp.IsStateLoaded());
    EXPECT_EQ(dsp.GetZoom(), 1.0f);
    EXPECT_EQ(dsp.GetParameterCount(), 8);
    EXPECT_EQ(dsp.GetFirstParameterIndex(), kValueIndexBase);
    ASSERT_NE(dsp.GetCurrentDSP(), nullptr);
    EXPECT_EQ(dsp.GetCurrentDSP()->GetCurrentPreset()->name, "Default");
    EXPECT_EQ(dsp.GetSelectedPresetNumber(), 0);
}

TEST(CSRVPlugInDSP, ValueTextOfTheFirstParameterAfterConstruction)
{
    TestPlugInDSP dsp;
    // The first parameter's text carries its name and unit and shows Default's target; index base
    // + 8, past the eight parameters, gives an empty string.
    EXPECT_EQ(dsp.GetParameterText(kValueIndexBase, true, true), "Target: -24.0 LUFS");
    EXPECT_EQ(dsp.GetParameterText(parameterId(ParamSurroundChannelOrder), false, false),
              "L R - C - LFE - Ls Rs (SMPTE/ITU)");
    EXPECT_EQ(dsp.GetParameterText(kValueIndexBase + 8, true, true), "");
}

TEST(CSRVPlugInDSP, ParameterValuesGoStraightToTheDescriptorUnclamped)
{
    TestPlugInDSP dsp;
    const int target = parameterId(ParamTarget);
    int changedCount = 9;
    // Passing null indices still sets the count, here from 9 to 0.
    dsp.SetParameter(target, 0.75f, nullptr, &changedCount);
    EXPECT_EQ(changedCount, 0);
    EXPECT_EQ(dsp.GetParameter(target), 0.75f);
    EXPECT_EQ(dsp.GetParameterNormalised(target), 0.75f);
    EXPECT_EQ(dsp.GetParameterNormalisedAgain(target), 0.75f);
    // Plain value -32 + 0.75 * 20 = -17 on the target range.
    EXPECT_FLOAT_EQ(dsp.GetParameterPlain(target), -17.0f);
    EXPECT_TRUE(dsp.GetCurrentDSP()->HasChanged());

    // 1.25 is stored as is, above the normalised range.
    dsp.SetParameterValue(target, 1.25f);
    EXPECT_EQ(dsp.GetParameter(target), 1.25f);
    // A status index has no descriptor here and reads 0.
    dsp.SetParameterValue(kValueIndexBase + 20, 1.0f);
    EXPECT_EQ(dsp.GetParameter(kValueIndexBase + 20), 0.0f);
}

TEST(CSRVPlugInDSP, ParameterMapIsTakenOnlyWhole)
{
    TestPlugInDSP dsp;
    CSRVPlugInDSP::ValueMap values;
    // Seven of the eight entries: the map is ignored unless every one is present.
    for (int i = 0; i < 7; ++i)
    {
        values[kValueIndexBase + i] = 0.125f;
    }
    dsp.ApplyParameterMap(values);
    EXPECT_NE(dsp.GetParameter(kValueIndexBase), 0.125f);

    values[kValueIndexBase + 7] = 0.125f;
    dsp.ApplyParameterMap(values);
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_EQ(dsp.GetParameter(kValueIndexBase + i), 0.125f) << i;
    }
}

struct ChannelCase
{
    const char* name;
    int inputs;
    int outputs;
    bool taken;
};

std::ostream& operator<<(std::ostream& out, const ChannelCase& row)
{
    return out << row.name;
}

class PlugInDSPChannels : public testing::TestWithParam<ChannelCase>
{
};

TEST_P(PlugInDSPChannels, TakesCountsTheScratchBuffersCanHold)
{
    const ChannelCase& row = GetParam();
    TestPlugInDSP dsp;
    // The object is set to 3 and 3 first, so the test can see whether SetChannels reaches it.
    dsp.GetCurrentDSP()->SetChannels(3, 3); // shows whether the object is told
    // SetChannels answers 0 even when it refuses; counts of 0 to 8 are taken, 9 or a negative
    // count is refused, and 2 and 2, equal to the current counts, do not reach the object.
    EXPECT_EQ(dsp.SetChannels(row.inputs, row.outputs), 0);
    EXPECT_EQ(dsp.GetNumInputs(), row.taken ? row.inputs : 2);
    EXPECT_EQ(dsp.GetNumOutputs(), row.taken ? row.outputs : 2);
    EXPECT_EQ(dsp.GetCurrentDSP()->GetNumChannels(), row.taken ? row.outputs : 3);
}

INSTANTIATE_TEST_SUITE_P(Counts, PlugInDSPChannels,
                         testing::Values(ChannelCase{"SameAsAfterConstruction", 2, 2, false},
                                         ChannelCase{"MonoIn51Out", 1, 6, true},
                                         ChannelCase{"EightEach", 8, 8, true},
                                         ChannelCase{"NoneEach", 0, 0, true},
                                         ChannelCase{"NineInputs", 9, 2, false},
                                         ChannelCase{"NineOutputs", 2, 9, false},
                                         ChannelCase{"NegativeInputs", -1, 2, false}),
                         [](const testing::TestParamInfo<ChannelCase>& info) { return info.param.name; });

TEST(CSRVPlugInDSP, ATempoChangeReachesAndMarksTheObjects)
{
    TestPlugInDSP dsp;
    // The cast relies on the default object being a TestDSPObject.
    auto* object = static_cast<TestDSPObject*>(dsp.GetCurrentDSP());
    object->ClearChanged();
    // Setting 120 leaves the object unmarked, so here that tempo counts as no change.
    dsp.SetTempo(120.0);
    EXPECT_FALSE(object->HasChanged());
    dsp.SetTempo(96.5);
    EXPECT_EQ(object->GetTempo(), 96.5);
    EXPECT_TRUE(object->HasChanged());
}

TEST(CSRVPlugInDSP, TransportAnswersWhetherItChanged)
{
    TestPlugInDSP dsp;
    // The answer is true only when the playing state actually changes.
    EXPECT_FALSE(dsp.SetTransportPlaying(false));
    EXPECT_TRUE(dsp.SetTransportPlaying(true));
    EXPECT_TRUE(dsp.IsTransportPlaying());
    EXPECT_FALSE(dsp.SetTransportPlaying(true));
}
} // namespace
