// The correction DSP object with a recording fake processor and the real measurement engines.
#include "BKMivoDSP.h"
#include "FakeLoudnessProcessor.h"
#include "NamedCase.h"
#include "ProductIdentity.h"
#include "ProductParameters.h"
#include "ProductStatusValues.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <numbers>
#include <vector>

namespace
{
// Written into every output sample before a block, so a sample the object left alone still reads
// 1234.5 afterwards.
constexpr float kSentinel = 1234.5f;

// Host buffers of one block: every input sample tells its channel and frame, every output
// starts as a sentinel. Outputs may be longer than the block, to see what lies beyond it.
struct HostBlock
{
    std::vector<std::vector<float>> inputs;
    std::vector<std::vector<float>> outputs;
    // Raw per-channel pointers into inputs and outputs in the form Process takes them, taken only
    // after every channel vector is in place.
    std::vector<float*> inputPointers;
    std::vector<float*> outputPointers;
    int frames;

    // outputSlackFrames lengthens each output past the block with more sentinels, so a test can
    // see whether anything is written beyond frames.
    HostBlock(int channels, int blockFrames, int outputSlackFrames = 0) : frames(blockFrames)
    {
        for (int c = 0; c < channels; ++c)
        {
            std::vector<float> channel(static_cast<size_t>(blockFrames));
            for (int i = 0; i < blockFrames; ++i)
                channel[static_cast<size_t>(i)] = inputSample(c, i);
            inputs.push_back(std::move(channel));
            outputs.emplace_back(static_cast<size_t>(blockFrames + outputSlackFrames), kSentinel);
        }
        for (int c = 0; c < channels; ++c)
        {
            inputPointers.push_back(inputs[static_cast<size_t>(c)].data());
            outputPointers.push_back(outputs[static_cast<size_t>(c)].data());
        }
    }

    // Host channel c, frame i: (c + 1) + i x 2^-3, exact in a float for every frame used here.
    static float inputSample(int c, int i) { return static_cast<float>(c + 1) + static_cast<float>(i) * 0.125f; }

    // Passes null for both value arrays; changedIndices and changedCount are forwarded and are
    // null unless the caller gives them.
    void process(BKMivoDSP& dsp, int* changedIndices = nullptr, int* changedCount = nullptr)
    {
        dsp.Process(inputPointers.data(), outputPointers.data(), nullptr, nullptr, frames, changedIndices, changedCount);
    }

    // Frames of the block (over all channels) whose output is not factor x its own input.
    int framesNotScaledBy(float factor) const
    {
        // The comparison is exact: each input is a small integer plus a multiple of 0.125, so both
        // it and its negation are exact floats, e.g. channel 1, frame 3 holds 2.375 and a
        // processed frame must read -2.375. Slack frames past frames are not checked.
        int wrong = 0;
        for (size_t c = 0; c < inputs.size(); ++c)
            for (int i = 0; i < frames; ++i)
                if (outputs[c][static_cast<size_t>(i)] != factor * inputs[c][static_cast<size_t>(i)])
                    ++wrong;
        return wrong;
    }
    // Frames written by the fake processor (negated input) and copies of the input.
    int framesNotProcessed() const { return framesNotScaledBy(-1.0f); }
    // framesNotProcessed expects the processor's negation, framesNotCopied the input unchanged; a
    // frame left at the sentinel fails both.
    int framesNotCopied() const { return framesNotScaledBy(1.0f); }
};

// A list parameter's normalised value for a position.
double listPosition(int position, int count)
{
    // Spreads positions evenly over 0 to 1: position 1 of 3 gives 0.5 and position 2 gives 1.0.
    // count must be at least 2, since count 1 divides by zero.
    return static_cast<double>(position) / (count - 1);
}

// A correction DSP object at a rate with fakes for its processors.
struct CorrectionFixture
{
    // Declared before dsp, so it is built first and can hand its factory to the object's
    // constructor, and it is destroyed only after the object.
    FakeProcessorFactory fakes;
    BKMivoDSP dsp;

    explicit CorrectionFixture(double sampleRateHz = 48000.0) : dsp(sampleRateHz, 256, fakes.factory()) {}
};

// Before any pass both statuses read 1.0 and no processor exists or was made. Kinds 0 and 1 hold
// 360 radar slots, 2 and 3 hold 19 summary words, and any other kind, negative too, gives null
// with count set to 0.
TEST(BKMivoDSP, StartsAsTheProductsCorrectionObject)
{
    CorrectionFixture f;
    BKMivoDSP& dsp = f.dsp;
    EXPECT_EQ(dsp.GetAlgName(), "Mv6n Sonequal");
    EXPECT_EQ(dsp.GetKindText(), "Mv6n");
    EXPECT_EQ(dsp.GetGroupName(), "");
    EXPECT_EQ(dsp.GetNumChannels(), 2);
    ASSERT_NE(dsp.GetCurrentPreset(), nullptr);
    EXPECT_EQ(dsp.GetCurrentPreset()->name, "Default");
    EXPECT_EQ(dsp.GetParameterCount(), kProductParameterCount);
    EXPECT_EQ(dsp.GetAnalysisStatus(), 1.0f);
    EXPECT_EQ(dsp.GetCorrectionStatus(), 1.0f);
    EXPECT_FALSE(dsp.HasAnalysisResult());
    EXPECT_FALSE(dsp.HasCorrectionResult());
    EXPECT_EQ(dsp.GetRadarPosition(0), 0);
    EXPECT_EQ(dsp.GetRadarPosition(1), 0);
    EXPECT_EQ(dsp.GetProcessor(), nullptr);
    EXPECT_TRUE(f.fakes.logs.empty());
    EXPECT_EQ(dsp.GetDataArrayCount(0), 360);
    EXPECT_EQ(dsp.GetDataArrayCount(1), 360);
    EXPECT_EQ(dsp.GetDataArrayCount(2), 19);
    EXPECT_EQ(dsp.GetDataArrayCount(3), 19);
    EXPECT_EQ(dsp.GetDataArrayCount(4), 0);
    int count = -1;
    EXPECT_EQ(dsp.GetDataArray(4, count), nullptr);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(dsp.GetDataArray(-1, count), nullptr);
    EXPECT_EQ(count, 0);
}

TEST(BKMivoDSP, AnalysisStartConfiguresProcessorAndEnginesFromTheParameters)
{
    CorrectionFixture f;
    // 480000 frames at 48 kHz is ten seconds, which GetProgrammeSeconds reports below.
    f.dsp.BeginAnalysis(480000);
    ASSERT_EQ(f.fakes.logs.size(), 1u);
    // The start makes exactly one processor, configures it once with the object's rate and channel
    // count, and begins it once, in mode 1.
    const FakeProcessorLog& log = f.fakes.last();
    EXPECT_EQ(log.configureCount, 1);
    EXPECT_EQ(log.format.sampleRate, 48000.0f);
    EXPECT_EQ(log.format.channelMode, 2);
    EXPECT_EQ(log.beginModes, std::vector<int>{1});

    // "Default": -24, -5, -2, 0, 4, 2, -3, 0, 18, 0, 12, -18, 0, bit for bit.
    const auto floatWord = [](float value) {
        std::uint32_t word;
        std::memcpy(&word, &value, sizeof(word));
        return word;
    };
    const std::vector<std::uint32_t> expected = {
        floatWord(-24.0f), floatWord(-5.0f), floatWord(-2.0f), 0u, 4u, 2u, floatWord(-3.0f), 0u, floatWord(18.0f),
        floatWord(0.0f), floatWord(12.0f), floatWord(-18.0f), floatWord(0.0f)};
    // The settings are read as thirteen 32-bit words: the fourth, fifth, sixth and eighth are
    // integers, the rest floats.
    std::vector<std::uint32_t> words(13);
    std::memcpy(words.data(), &log.settings, sizeof(LoudnessProcSettings));
    EXPECT_EQ(words, expected);

    // Both engines follow the same parameters: target -24 and true-peak threshold -2, the
    // processor's first and third words, with windows of 3 s and 0.4 s.
    for (int which : {0, 1})
    {
        LoudnessEngineConfig config{};
        ASSERT_TRUE(f.dsp.GetEngineConfig(which, config));
        EXPECT_EQ(config.targetLoudness, -24.0f);
        EXPECT_EQ(config.relativeToTarget, 0);
        EXPECT_EQ(config.longWindowSeconds, 3.0f);
        EXPECT_EQ(config.shortWindowSeconds, 0.4f);
        EXPECT_EQ(config.truePeakThreshold, -2.0f);
    }
    EXPECT_EQ(f.dsp.GetProgrammeSeconds(), 10.0f);
    EXPECT_TRUE(f.dsp.IsSampleRateSupported());
}

struct ChannelModeCase : mivotest::NamedCase
{
    int channels;
    int expectedMode;
};

class BKMivoDSPChannelMode : public testing::TestWithParam<ChannelModeCase>
{
};

TEST_P(BKMivoDSPChannelMode, FollowsTheChannelCount)
{
    CorrectionFixture f;
    // The format's channel mode equals the channel count for each of 1, 2 and 6.
    f.dsp.SetChannels(GetParam().channels, GetParam().channels);
    f.dsp.BeginAnalysis(48000);
    EXPECT_EQ(f.fakes.last().format.channelMode, GetParam().expectedMode);
}

INSTANTIATE_TEST_SUITE_P(Table, BKMivoDSPChannelMode,
                         testing::Values(ChannelModeCase{{"Mono"}, 1, 1}, ChannelModeCase{{"Stereo"}, 2, 2},
                                         ChannelModeCase{{"FivePointOne"}, 6, 6}),
                         mivotest::CaseName());

struct ChannelOrderCase : mivotest::NamedCase
{
    int position;                  // of "Surr. Ch. Order"
    std::vector<float> processorSees; // first sample of each processor channel: host channel + 1
};

class BKMivoDSPChannelOrder : public testing::TestWithParam<ChannelOrderCase>
{
};

TEST_P(BKMivoDSPChannelOrder, HandsTheProcessorLRCLfeLsRsAndTheHostItsOwnChannelsBack)
{
    CorrectionFixture f;
    f.dsp.SetChannels(6, 6);
    // The list has three positions, so 0, 0.5 and 1.0 select Film, SMPTE/ITU and DTS.
    f.dsp.SetParameter(parameterId(ParamSurroundChannelOrder), listPosition(GetParam().position, 3));
    f.dsp.BeginAnalysis(48000);
    f.dsp.SetActive(true);
    HostBlock block(6, 64);
    block.process(f.dsp);
    ASSERT_EQ(f.fakes.last().chunks.size(), 1u);
    // Frame 0 of host channel c holds c + 1, so the first samples the processor logged name the
    // host channel behind each processor channel; framesNotProcessed then shows each host channel
    // got its own processed channel back.
    EXPECT_EQ(f.fakes.last().chunks[0].firstSamples, GetParam().processorSees);
    EXPECT_EQ(block.framesNotProcessed(), 0);
}

// Film: host L C R Ls Rs LFE, so host 2 (R) comes second and host 5 (LFE) fourth; DTS: host
// L R Ls Rs C LFE, so host 4 (C) comes third.
INSTANTIATE_TEST_SUITE_P(
    Table, BKMivoDSPChannelOrder,
    testing::Values(ChannelOrderCase{{"Film"}, 0, {1, 3, 2, 6, 4, 5}},
                    ChannelOrderCase{{"SmpteItu"}, 1, {1, 2, 3, 4, 5, 6}},
                    ChannelOrderCase{{"Dts"}, 2, {1, 2, 5, 6, 3, 4}}),
    mivotest::CaseName());

struct ChunkCase : mivotest::NamedCase
{
    double rate;
    int frames;
    std::vector<int> chunks;
};

class BKMivoDSPChunks : public testing::TestWithParam<ChunkCase>
{
};

TEST_P(BKMivoDSPChunks, HandTheProcessorAtMostOneSecondAndWriteEachChunkAtItsOffset)
{
    const ChunkCase& c = GetParam();
    CorrectionFixture f(c.rate);
    f.dsp.BeginAnalysis(c.frames);
    f.dsp.SetActive(true);
    HostBlock block(2, c.frames);
    block.process(f.dsp);
    // The log keeps each chunk's frame count: one host block is cut into chunks of at most one
    // second at the object's rate, the last taking the rest.
    std::vector<int> chunks;
    for (const FakeProcessorLog::Chunk& chunk : f.fakes.last().chunks)
        chunks.push_back(chunk.frames);
    EXPECT_EQ(chunks, c.chunks);
    EXPECT_EQ(block.framesNotProcessed(), 0);
}

// 100000 frames split as 48000 + 48000 + 4000 at 48 kHz, 44100 + 44100 + 11800 at 44.1 kHz and
// 96000 + 4000 at 96 kHz.
INSTANTIATE_TEST_SUITE_P(
    Table, BKMivoDSPChunks,
    testing::Values(ChunkCase{{"OneSecondAt48kIsOneChunk"}, 48000.0, 48000, {48000}},
                    ChunkCase{{"HundredThousandFramesAt48k"}, 48000.0, 100000, {48000, 48000, 4000}},
                    ChunkCase{{"ShortBlockAt48k"}, 48000.0, 512, {512}},
                    ChunkCase{{"HundredThousandFramesAt44k1"}, 44100.0, 100000, {44100, 44100, 11800}},
                    ChunkCase{{"HundredThousandFramesAt96k"}, 96000.0, 100000, {96000, 4000}}),
    mivotest::CaseName());

TEST(BKMivoDSP, CopiesInputAt88k2OnceTheRateIsRecomputed)
{
    CorrectionFixture f;
    f.dsp.BeginAnalysis(480000);
    f.dsp.SetActive(true);
    f.dsp.SetSampleRate(88200.0);
    // The rate changes after BeginAnalysis, so the pass was set up while the rate was 48 kHz.
    HostBlock first(2, 256);
    first.process(f.dsp); // still under the previous answer
    EXPECT_EQ(first.framesNotProcessed(), 0);
    // From the second block on the rate reads as unsupported, so that block is copied and the
    // processor receives no second chunk.
    EXPECT_FALSE(f.dsp.IsSampleRateSupported());
    HostBlock second(2, 256);
    second.process(f.dsp);
    EXPECT_EQ(second.framesNotCopied(), 0);
    EXPECT_EQ(f.fakes.last().chunks.size(), 1u);
}

struct LengthClassCase : mivotest::NamedCase
{
    int frames;
    int expectedClass;
};

// Every case starts an analysis on the same object, as a host starts one programme after another.
class BKMivoDSPLengthClass : public testing::TestWithParam<LengthClassCase>
{
protected:
    // One object for the whole suite, made before its first case and deleted after its last, so
    // each case checks that BeginAnalysis replaces the length class the case before it left.
    static void SetUpTestSuite() { fixture = new CorrectionFixture(); }
    static void TearDownTestSuite()
    {
        delete fixture;
        fixture = nullptr;
    }
    static CorrectionFixture* fixture;
};

CorrectionFixture* BKMivoDSPLengthClass::fixture = nullptr;

TEST_P(BKMivoDSPLengthClass, FollowsTheProgrammeLength)
{
    BKMivoDSP& dsp = fixture->dsp;
    dsp.BeginAnalysis(GetParam().frames);
    EXPECT_EQ(dsp.GetLengthClass(), GetParam().expectedClass);
    // Programme seconds are frames over 48000, e.g. 2,880,000 frames read as 60.
    EXPECT_FLOAT_EQ(dsp.GetProgrammeSeconds(), static_cast<float>(GetParam().frames / 48000.0));
}

// At 48 kHz, one second below and exactly at each full-circle time of the radar scales.
std::vector<LengthClassCase> lengthClassBounds()
{
    // Full-circle times in minutes: a length at or above minutes[k] falls in class k + 1, one
    // below the first bound in class 0.
    const int minutes[] = {1, 4, 12, 30, 60, 120, 240, 720};
    std::vector<LengthClassCase> cases{{{"Empty"}, 0, 0}};
    for (int k = 0; k < 8; ++k)
    {
        // Frames at 48 kHz: 4 minutes is 11,520,000 frames, class 2, and 11,472,000 one second
        // earlier is class 1; 720 minutes is 2,073,600,000 frames, still under the int maximum.
        const int atBound = minutes[k] * 60 * 48000;
        const std::string name = std::to_string(minutes[k]) + "Minutes";
        cases.push_back({{"Under" + name}, atBound - 48000, k});
        cases.push_back({{name}, atBound, k + 1});
    }
    cases.push_back({{"Longest"}, std::numeric_limits<int>::max(), 8}); // over 745 minutes
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Bounds, BKMivoDSPLengthClass, testing::ValuesIn(lengthClassBounds()), mivotest::CaseName());

enum class PassStep
{
    BeginAnalysis,
    EndAnalysis,
    BeginCorrection,
    EndCorrection,
    ResetCorrection,
    ResetAll,
};

struct PassStateCase : mivotest::NamedCase
{
    std::vector<PassStep> steps;
    bool analysisRunning, analysisDone, correctionRunning, correctionDone;
    float analysisStatus, correctionStatus;
};

class BKMivoDSPPassStates : public testing::TestWithParam<PassStateCase>
{
};

// Each case runs its steps in order on a fresh object with 48000-frame analyses; a result counts
// as present exactly while its pass runs or once it is done.
TEST_P(BKMivoDSPPassStates, FollowTheStepsTaken)
{
    const PassStateCase& c = GetParam();
    CorrectionFixture f;
    for (PassStep step : c.steps)
    {
        switch (step)
        {
        case PassStep::BeginAnalysis: f.dsp.BeginAnalysis(48000); break;
        case PassStep::EndAnalysis: f.dsp.EndAnalysis(); break;
        case PassStep::BeginCorrection: f.dsp.BeginCorrection(); break;
        case PassStep::EndCorrection: f.dsp.EndCorrection(); break;
        case PassStep::ResetCorrection: f.dsp.ResetResults(true); break;
        case PassStep::ResetAll: f.dsp.ResetResults(false); break;
        }
    }
    EXPECT_EQ(f.dsp.IsAnalysisRunning(), c.analysisRunning);
    EXPECT_EQ(f.dsp.IsAnalysisDone(), c.analysisDone);
    EXPECT_EQ(f.dsp.IsCorrectionRunning(), c.correctionRunning);
    EXPECT_EQ(f.dsp.IsCorrectionDone(), c.correctionDone);
    EXPECT_EQ(f.dsp.HasAnalysisResult(), c.analysisRunning || c.analysisDone);
    EXPECT_EQ(f.dsp.HasCorrectionResult(), c.correctionRunning || c.correctionDone);
    EXPECT_EQ(f.dsp.GetAnalysisStatus(), c.analysisStatus);
    EXPECT_EQ(f.dsp.GetCorrectionStatus(), c.correctionStatus);
}

using S = PassStep;
// A status reads 1.0 until its pass ends and 0.0 after, as no warning is raised here. A correction
// reset clears only the correction, a full reset both, and a new analysis start clears the
// correction too. Begin or End calls before any analysis start find no processor and change
// nothing.
INSTANTIATE_TEST_SUITE_P(
    Table, BKMivoDSPPassStates,
    testing::Values(
        PassStateCase{{"Idle"}, {}, false, false, false, false, 1.0f, 1.0f},
        PassStateCase{{"Analysing"}, {S::BeginAnalysis}, true, false, false, false, 1.0f, 1.0f},
        PassStateCase{{"Analysed"}, {S::BeginAnalysis, S::EndAnalysis}, false, true, false, false, 0.0f, 1.0f},
        PassStateCase{{"Correcting"}, {S::BeginAnalysis, S::EndAnalysis, S::BeginCorrection}, false, true, true, false,
                      0.0f, 1.0f},
        PassStateCase{{"Corrected"},
                      {S::BeginAnalysis, S::EndAnalysis, S::BeginCorrection, S::EndCorrection},
                      false, true, false, true, 0.0f, 0.0f},
        PassStateCase{{"CorrectionResetOfCorrected"},
                      {S::BeginAnalysis, S::EndAnalysis, S::BeginCorrection, S::EndCorrection, S::ResetCorrection},
                      false, true, false, false, 0.0f, 1.0f},
        PassStateCase{{"CorrectionResetOfCorrecting"},
                      {S::BeginAnalysis, S::EndAnalysis, S::BeginCorrection, S::ResetCorrection},
                      false, true, false, false, 0.0f, 1.0f},
        PassStateCase{{"FullResetOfCorrected"},
                      {S::BeginAnalysis, S::EndAnalysis, S::BeginCorrection, S::EndCorrection, S::ResetAll},
                      false, false, false, false, 1.0f, 1.0f},
        PassStateCase{{"NewAnalysisFromCorrected"},
                      {S::BeginAnalysis, S::EndAnalysis, S::BeginCorrection, S::EndCorrection, S::BeginAnalysis},
                      true, false, false, false, 1.0f, 1.0f},
        PassStateCase{{"CorrectionStartWithoutProcessorDoesNothing"}, {S::BeginCorrection}, false, false, false, false,
                      1.0f, 1.0f},
        PassStateCase{{"FinishesWithoutProcessorDoNothing"}, {S::EndAnalysis, S::EndCorrection}, false, false, false,
                      false, 1.0f, 1.0f}),
    mivotest::CaseName());

// Starting twice destroys the first processor; everything after it, the mode 2 begin, the block's
// chunk and both result requests, goes to the second.
TEST(BKMivoDSP, SecondAnalysisStartReplacesTheProcessorAndTheCorrectionUsesTheSecond)
{
    CorrectionFixture f;
    f.dsp.BeginAnalysis(48000);
    f.dsp.BeginAnalysis(48000);
    ASSERT_EQ(f.fakes.logs.size(), 2u);
    EXPECT_TRUE(f.fakes.logs[0]->destroyed);
    EXPECT_FALSE(f.fakes.logs[1]->destroyed);
    f.dsp.EndAnalysis();
    f.dsp.BeginCorrection();
    f.dsp.SetActive(true);
    HostBlock block(2, 128);
    block.process(f.dsp);
    f.dsp.EndCorrection();
    EXPECT_EQ(f.fakes.logs[0]->beginModes, std::vector<int>{1});
    EXPECT_EQ(f.fakes.logs[1]->beginModes, (std::vector<int>{1, 2}));
    // Each finish asks for results in its pass's mode: 1 after the analysis, 2 after the
    // correction.
    EXPECT_EQ(f.fakes.logs[1]->resultModes, (std::vector<int>{1, 2}));
    EXPECT_EQ(f.fakes.logs[1]->chunks.size(), 1u);
    EXPECT_TRUE(f.fakes.logs[0]->chunks.empty());
}

struct WarningCase : mivotest::NamedCase
{
    // Raw bits of the summary's word 17, handed to the processor as warningBits.
    std::uint32_t word17;
    float expectedStatus;
};

class BKMivoDSPWarningWord : public testing::TestWithParam<WarningCase>
{
};

TEST_P(BKMivoDSPWarningWord, SetsBothPassStatuses)
{
    CorrectionFixture f;
    f.fakes.settingsForNext.summary.integratedLufs = -23.5f;
    f.fakes.settingsForNext.summary.warningBits = GetParam().word17;
    f.dsp.BeginAnalysis(48000);
    f.dsp.EndAnalysis();
    // Any non-zero word gives 1/3, and it is the same for both passes.
    EXPECT_EQ(f.dsp.GetAnalysisStatus(), GetParam().expectedStatus);
    f.dsp.BeginCorrection();
    f.dsp.EndCorrection();
    EXPECT_EQ(f.dsp.GetCorrectionStatus(), GetParam().expectedStatus);

    // Both summaries carry the integrated loudness in word 0 and word 17's bits unchanged,
    // although the array is read as floats.
    for (int kind : {2, 3})
    {
        int count = 0;
        const float* summary = f.dsp.GetDataArray(kind, count);
        ASSERT_EQ(count, 19);
        EXPECT_EQ(summary[0], -23.5f);
        std::uint32_t word17;
        std::memcpy(&word17, &summary[17], sizeof(word17));
        EXPECT_EQ(word17, GetParam().word17);
    }
}

// Any bit set is a warning, also patterns that read as a tiny float or as -0.
INSTANTIATE_TEST_SUITE_P(Table, BKMivoDSPWarningWord,
                         testing::Values(WarningCase{{"NoWarning"}, 0u, 0.0f},
                                         WarningCase{{"TinyFloat"}, 1u, 1.0f / 3.0f},
                                         WarningCase{{"NegativeZero"}, 0x80000000u, 1.0f / 3.0f},
                                         WarningCase{{"FlagWithReason"},
                                                     LoudnessWarningFlag | LoudnessWarningTargetUnreachable,
                                                     1.0f / 3.0f}),
                         mivotest::CaseName());

TEST(BKMivoDSP, RadarReadTwiceWithoutAudioGivesTheHistoryThenOneValue)
{
    CorrectionFixture f;
    for (int kind : {0, 1})
    {
        int count = 0;
        const float* values = f.dsp.GetDataArray(kind, count);
        ASSERT_EQ(count, 360);
        // With no audio yet, every slot holds the empty value of -90 dB.
        EXPECT_TRUE(std::all_of(values, values + 360, [](float v) { return v == -90.0f; }));
        // A second read with no slot completed since the first gives a single value instead of the
        // whole history.
        f.dsp.GetDataArray(kind, count);
        EXPECT_EQ(count, 1);
    }
}

// Two seconds of a -20 dBFS 1 kHz sine on every channel, in blocks of 512 frames.
void feedTone(BKMivoDSP& dsp, int channels)
{
    const int frames = 512;
    std::vector<std::vector<float>> buffers(static_cast<size_t>(channels), std::vector<float>(frames));
    std::vector<std::vector<float>> outputs = buffers;
    std::vector<float*> in, out;
    for (int c = 0; c < channels; ++c)
    {
        in.push_back(buffers[static_cast<size_t>(c)].data());
        out.push_back(outputs[static_cast<size_t>(c)].data());
    }
    long t = 0;
    // 2 * 48000 / 512 is 187 by integer division, so the tone runs 95,744 frames, just under two
    // seconds; the amplitude 0.1 is -20 dBFS.
    for (int block = 0; block < 2 * 48000 / frames; ++block)
    {
        for (auto& channel : buffers)
            for (int i = 0; i < frames; ++i)
                channel[static_cast<size_t>(i)] =
                    static_cast<float>(0.1 * std::sin(2.0 * std::numbers::pi * 1000.0 * static_cast<double>(t + i) / 48000.0));
        t += frames;
        dsp.Process(in.data(), out.data(), nullptr, nullptr, frames, nullptr, nullptr);
    }
}

TEST(BKMivoDSP, ChannelChangeKeepsTargetAndThresholdAndEmptiesTheHistories)
{
    CorrectionFixture f;
    f.dsp.SetParameter(parameterId(ParamTarget), 0.7);                    // -18 LUFS
    f.dsp.SetParameter(parameterId(ParamTruePeakThreshold), 22.0 / 24.0); // -1 dBTP
    f.dsp.BeginAnalysis(480000);
    f.dsp.SetActive(true);
    feedTone(f.dsp, 2);

    int count = 0;
    const float* before = f.dsp.GetDataArray(0, count);
    ASSERT_EQ(count, 360);
    // The tone reached the source radar, so the all -90 check after the change shows that the
    // channel change emptied it.
    EXPECT_GT(*std::max_element(before, before + 360), -90.0f);

    // The change rebuilds both engines, yet their configs still carry target -18 and threshold -1
    // set beforehand.
    f.dsp.SetChannels(6, 6);
    EXPECT_EQ(f.dsp.GetNumChannels(), 6);
    for (int which : {0, 1})
    {
        LoudnessEngineConfig config{};
        ASSERT_TRUE(f.dsp.GetEngineConfig(which, config));
        EXPECT_EQ(config.targetLoudness, -18.0f);
        EXPECT_EQ(config.truePeakThreshold, -1.0f);
    }
    const float* after = f.dsp.GetDataArray(0, count);
    ASSERT_EQ(count, 360);
    EXPECT_TRUE(std::all_of(after, after + 360, [](float v) { return v == -90.0f; }));
    // The pointer handed out before the rebuild is the object's own copy and still readable.
    EXPECT_EQ(before, after);
}

TEST(BKMivoDSP, SetChannelsTakesOnlyWhatTheProcessorTakes)
{
    CorrectionFixture f;
    // In each row the count becomes the smaller of inputs and outputs when that is 1, 2 or 6,
    // otherwise the previous count stays; the call returns 0 either way.
    const struct
    {
        int inputs, outputs, expected;
    } steps[] = {{6, 6, 6}, {3, 3, 6}, {4, 6, 6}, {0, 0, 6}, {-1, 2, 6}, {6, 1, 1}, {2, 6, 2}, {8, 8, 2}};
    for (const auto& step : steps)
    {
        EXPECT_EQ(f.dsp.SetChannels(step.inputs, step.outputs), 0);
        EXPECT_EQ(f.dsp.GetNumChannels(), step.expected) << step.inputs << " and " << step.outputs;
    }
}

TEST(BKMivoDSP, RateStatusIsReportedUntilTheNextAnalysisStart)
{
    CorrectionFixture f;
    // The status index depends on whether value indices start at 0 or at 1.
    const int rateStatus = MIVO_VALUE_INDEX_BASE == 0 ? 13 : 14;
    ASSERT_EQ(kStatusRateSupported, rateStatus);
    HostBlock block(2, 64);
    const auto reported = [&]() {
        int indices[8] = {};
        int count = 0;
        float inputValues[3] = {5.0f, 5.0f, 5.0f};
        float outputValues[3] = {5.0f, 5.0f, 5.0f};
        f.dsp.Process(block.inputPointers.data(), block.outputPointers.data(), inputValues, outputValues, block.frames,
                      indices, &count);
        // The first channelCount entries of both arrays are cleared, the rest left alone.
        EXPECT_EQ(std::vector<float>(inputValues, inputValues + 3), (std::vector<float>{0.0f, 0.0f, 5.0f}));
        EXPECT_EQ(std::vector<float>(outputValues, outputValues + 3), (std::vector<float>{0.0f, 0.0f, 5.0f}));
        return std::vector<int>(indices, indices + count);
    };
    // Nothing is reported at 48 kHz with no analysis; after a rate change the status comes on
    // every block until BeginAnalysis, and a block-size change brings it back.
    EXPECT_EQ(reported(), std::vector<int>{});
    f.dsp.SetSampleRate(44100.0);
    EXPECT_EQ(reported(), std::vector<int>{rateStatus});
    EXPECT_EQ(reported(), std::vector<int>{rateStatus});
    f.dsp.BeginAnalysis(44100);
    EXPECT_EQ(reported(), std::vector<int>{});
    f.dsp.SetBlockSize(512);
    EXPECT_EQ(reported(), std::vector<int>{rateStatus});
}

struct PassThroughCase : mivotest::NamedCase
{
    std::function<void(CorrectionFixture&)> arrange;
    int channels;
    size_t expectedChunks;
};

class BKMivoDSPPassThrough : public testing::TestWithParam<PassThroughCase>
{
};

TEST_P(BKMivoDSPPassThrough, CopiesTheInputWhereTheProcessorWritesNothing)
{
    CorrectionFixture f;
    // arrange puts the object in the state of the case; in every such state each output frame must
    // equal its input.
    GetParam().arrange(f);
    HostBlock block(GetParam().channels, 300);
    block.process(f.dsp);
    EXPECT_EQ(block.framesNotCopied(), 0);
    EXPECT_EQ(f.fakes.logs.empty() ? 0u : f.fakes.last().chunks.size(), GetParam().expectedChunks);
}

// No pass, an inactive object, an ended analysis and a channel change after the start all hand the
// processor nothing; a processor that takes the chunk but never calls back still leaves the input
// copied.
INSTANTIATE_TEST_SUITE_P(
    Table, BKMivoDSPPassThrough,
    testing::Values(
        PassThroughCase{{"NoPass"}, [](CorrectionFixture& f) { f.dsp.SetActive(true); }, 2, 0},
        PassThroughCase{{"NotActive"}, [](CorrectionFixture& f) { f.dsp.BeginAnalysis(48000); }, 2, 0},
        PassThroughCase{{"AnalysisEnded"},
                        [](CorrectionFixture& f) {
                            f.dsp.BeginAnalysis(48000);
                            f.dsp.EndAnalysis();
                            f.dsp.SetActive(true);
                        },
                        2, 0},
        PassThroughCase{{"ChannelCountChangedInMidPass"},
                        [](CorrectionFixture& f) {
                            f.dsp.BeginAnalysis(48000);
                            f.dsp.SetActive(true);
                            f.dsp.SetChannels(6, 6);
                        },
                        6, 0},
        PassThroughCase{{"ProcessorDoesNotCallBack"},
                        [](CorrectionFixture& f) {
                            f.fakes.settingsForNext.callsBack = false;
                            f.dsp.BeginAnalysis(48000);
                            f.dsp.SetActive(true);
                        },
                        2, 1}),
    mivotest::CaseName());

TEST(BKMivoDSP, CallbackCopiesNoMoreFramesThanTheChunkHolds)
{
    CorrectionFixture f;
    // The callback offers 16 frames more than the chunk holds; the block has 16 sentinel frames
    // past its 100 to catch any that get written.
    f.fakes.settingsForNext.extraCallbackFrames = 16;
    f.dsp.BeginAnalysis(48000);
    f.dsp.SetActive(true);
    HostBlock block(2, 100, 16);
    block.process(f.dsp);
    EXPECT_EQ(block.framesNotProcessed(), 0);
    for (const auto& output : block.outputs)
        EXPECT_TRUE(std::all_of(output.begin() + 100, output.end(), [](float v) { return v == kSentinel; }));
}

TEST(BKMivoDSP, DoesNothingForEmptyBlocksAndOnlyClearsValuesUnderTheIntegerProperty)
{
    CorrectionFixture f;
    f.dsp.BeginAnalysis(48000);
    f.dsp.SetActive(true);
    f.dsp.SetSampleRate(48000.0); // the rate status would be reported
    HostBlock block(2, 64);
    int indices[4] = {};
    int count = 0;
    float values[2] = {5.0f, 5.0f};

    // Zero and negative frame counts return at once: no status reported and the values left at 5.
    for (int frames : {0, -1})
    {
        f.dsp.Process(block.inputPointers.data(), block.outputPointers.data(), values, values, frames, indices, &count);
        EXPECT_EQ(count, 0);
        EXPECT_EQ(values[0], 5.0f);
    }

    // With the integer property at 1 a block clears both value arrays and does nothing else: no
    // status although the rate status is pending, outputs still at the sentinel and no chunk for
    // the processor.
    f.dsp.SetIntProperty(1);
    f.dsp.Process(block.inputPointers.data(), block.outputPointers.data(), values, values, block.frames, indices, &count);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(values[0], 0.0f);
    EXPECT_EQ(values[1], 0.0f);
    for (const auto& output : block.outputs)
        EXPECT_TRUE(std::all_of(output.begin(), output.end(), [](float v) { return v == kSentinel; }));
    EXPECT_TRUE(f.fakes.last().chunks.empty());
}

// Returns true only when the state actually changes.
TEST(BKMivoDSP, SetActiveAnswersWhetherItChanged)
{
    CorrectionFixture f;
    EXPECT_TRUE(f.dsp.SetActive(true));
    EXPECT_FALSE(f.dsp.SetActive(true));
    EXPECT_TRUE(f.dsp.SetActive(false));
    EXPECT_FALSE(f.dsp.SetActive(false));
}
} // namespace

namespace
{
// seconds of a -20 dBFS 1 kHz sine on both channels at rateHz, in blocks of 512 frames, through a
// pass (the source engine measures the input, the processed engine the corrected output).
void feedStereoToneAt(BKMivoDSP& dsp, double rateHz, double seconds)
{
    const int frames = 512;
    std::vector<std::vector<float>> buffers(2, std::vector<float>(frames));
    std::vector<std::vector<float>> outputs = buffers;
    float* in[] = {buffers[0].data(), buffers[1].data()};
    float* out[] = {outputs[0].data(), outputs[1].data()};
    long t = 0;
    // The block count truncates: 3 s is 281 blocks at 48 kHz, 258 at 44.1 kHz and 562 at 96 kHz.
    const auto blocks = static_cast<long>(seconds * rateHz / frames);
    for (long block = 0; block < blocks; ++block)
    {
        for (auto& channel : buffers)
            for (int i = 0; i < frames; ++i)
                channel[static_cast<size_t>(i)] =
                    static_cast<float>(0.1 * std::sin(2.0 * std::numbers::pi * 1000.0 * static_cast<double>(t + i) / rateHz));
        t += frames;
        dsp.Process(in, out, nullptr, nullptr, frames, nullptr, nullptr);
    }
}

// The radar of kind read now: its write position and loudest slot (dB).
struct RadarRead
{
    int position;
    float loudestDb;
};

RadarRead readRadar(BKMivoDSP& dsp, int kind)
{
    int count = 0;
    const float* values = dsp.GetDataArray(kind, count);
    EXPECT_EQ(count, 360) << "kind " << kind;
    // On a wrong count the read gives position -1, so the caller's comparisons fail instead of
    // reading past a short array.
    if (count != 360)
        return {-1, 0.0f};
    return {dsp.GetRadarPosition(kind), *std::max_element(values, values + 360)};
}
} // namespace

// A reset empties what the engines measured: the radar of each pass it clears reads empty again,
// the other one keeps its history.
TEST(BKMivoDSP, ResetResultsEmptiesTheEnginesOfThePassesItClears)
{
    CorrectionFixture f;
    f.dsp.SetActive(true);
    f.dsp.BeginAnalysis(10 * 48000);
    feedStereoToneAt(f.dsp, 48000.0, 2.0);
    f.dsp.EndAnalysis();
    f.dsp.BeginCorrection();
    feedStereoToneAt(f.dsp, 48000.0, 2.0);
    f.dsp.EndCorrection();
    // The source radar's position is kept to show that the correction-only reset leaves it where
    // it was.
    const RadarRead source = readRadar(f.dsp, BKMivoDSP::kSourceRadar);
    ASSERT_GT(readRadar(f.dsp, BKMivoDSP::kProcessedRadar).loudestDb, -90.0f);
    ASSERT_GT(source.loudestDb, -90.0f);

    // Correction only: the processed engine starts again, the source engine keeps its history.
    f.dsp.ResetResults(true);
    EXPECT_EQ(readRadar(f.dsp, BKMivoDSP::kProcessedRadar).loudestDb, -90.0f);
    EXPECT_EQ(f.dsp.GetRadarPosition(1), 0);
    int count = 0;
    f.dsp.GetDataArray(BKMivoDSP::kSourceRadar, count);
    EXPECT_EQ(count, 1) << "no slot of the source radar completed since its last read";
    EXPECT_EQ(f.dsp.GetRadarPosition(0), source.position);

    // Everything: the source engine too.
    f.dsp.ResetResults(false);
    EXPECT_EQ(readRadar(f.dsp, BKMivoDSP::kSourceRadar).loudestDb, -90.0f);
    EXPECT_EQ(f.dsp.GetRadarPosition(0), 0);
}

struct PassRateCase : mivotest::NamedCase
{
    double rateHz;
};

class BKMivoDSPPassRate : public testing::TestWithParam<PassRateCase>
{
};

// The object starts at 48 kHz; a pass at another rate has both engines rebuilt for that rate, so
// they measure the same tone as at 48 kHz: the same time on the radar and the same loudness.
TEST_P(BKMivoDSPPassRate, TheEnginesMeasureAtThePassRate)
{
    // Each call builds a fresh object at rateHz and runs three seconds through both passes,
    // reading the radars while the correction is still open.
    const auto measure = [](double rateHz) {
        CorrectionFixture f;
        f.dsp.SetSampleRate(rateHz);
        f.dsp.SetActive(true);
        f.dsp.BeginAnalysis(static_cast<int>(10 * rateHz));
        feedStereoToneAt(f.dsp, rateHz, 3.0);
        f.dsp.EndAnalysis();
        f.dsp.BeginCorrection();
        feedStereoToneAt(f.dsp, rateHz, 3.0);
        return std::pair{readRadar(f.dsp, BKMivoDSP::kSourceRadar), readRadar(f.dsp, BKMivoDSP::kProcessedRadar)};
    };
    const auto reference = measure(48000.0);
    const auto atRate = measure(GetParam().rateHz);
    // Positions must match although the block counts differ by rate (281 at 48 kHz, 258 at 44.1
    // kHz), so the radar has to advance with time at each rate.
    EXPECT_EQ(atRate.first.position, reference.first.position);
    EXPECT_EQ(atRate.second.position, reference.second.position);
    EXPECT_NEAR(atRate.first.loudestDb, reference.first.loudestDb, 0.1);
    EXPECT_NEAR(atRate.second.loudestDb, reference.second.loudestDb, 0.1);
}

INSTANTIATE_TEST_SUITE_P(Rates, BKMivoDSPPassRate,
                         testing::Values(PassRateCase{{"At44k1"}, 44100.0}, PassRateCase{{"At96k"}, 96000.0}),
                         mivotest::CaseName());

class BKMivoDSPChannelChangeRate : public testing::TestWithParam<PassRateCase>
{
};

// A channel change while the host runs at another rate builds the engines for that rate (at a
// rate they do not take, engines that cannot measure at all). The next analysis at 48 kHz, the
// rate of an earlier analysis, rebuilds them for 48 kHz: its radars read as an object's that
// never left 48 kHz.
TEST_P(BKMivoDSPChannelChangeRate, LeavesTheNextAnalysisMeasuringAtItsOwnRate)
{
    const auto measure = [](double otherRateHz) {
        CorrectionFixture f;
        f.dsp.SetActive(true);
        f.dsp.BeginAnalysis(10 * 48000);
        f.dsp.EndAnalysis();
        f.dsp.SetSampleRate(otherRateHz);
        f.dsp.SetChannels(1, 1);
        // Back at 48 kHz, but the engines are still the ones built at the other rate; the next
        // BeginAnalysis has to rebuild them.
        f.dsp.SetSampleRate(48000.0);
        f.dsp.BeginAnalysis(10 * 48000);
        feedStereoToneAt(f.dsp, 48000.0, 3.0);
        f.dsp.EndAnalysis();
        f.dsp.BeginCorrection();
        feedStereoToneAt(f.dsp, 48000.0, 3.0);
        return std::pair{readRadar(f.dsp, BKMivoDSP::kSourceRadar), readRadar(f.dsp, BKMivoDSP::kProcessedRadar)};
    };
    const auto reference = measure(48000.0);
    const auto afterChange = measure(GetParam().rateHz);
    EXPECT_EQ(afterChange.first.position, reference.first.position);
    EXPECT_EQ(afterChange.second.position, reference.second.position);
    // Exact equality rather than a tolerance: both runs measure the same tone at 48 kHz through
    // engines rebuilt for it, so the readings must be identical.
    EXPECT_EQ(afterChange.first.loudestDb, reference.first.loudestDb);
    EXPECT_EQ(afterChange.second.loudestDb, reference.second.loudestDb);
}

INSTANTIATE_TEST_SUITE_P(Rates, BKMivoDSPChannelChangeRate,
                         testing::Values(PassRateCase{{"At44k1"}, 44100.0}, PassRateCase{{"At22k05NoEngineTakes"}, 22050.0}),
                         mivotest::CaseName());
