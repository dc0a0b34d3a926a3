/*
 * Drives the product DSP object through a recording fake loudness processor, a fake tick counter
 * and a recording editor sink, and checks what each call reports. The fixture feeds stereo 1 kHz
 * sine blocks and runs an analysis pass, then a correction pass, in the host's order. Status
 * values are read back through GetParameter at the indices statusIndex gives. The tests cover the
 * status table, preset choice with its modified flag and DPN text, restores from DSP chunks and
 * state documents, changes during a pass, and channel pass-through. They also cover usage
 * statistics: settings texts, queued hits and the client id. Expectations that differ between the
 * AAX and VST 2.4 builds branch on kAax.
 */
#include "FakeLoudnessProcessor.h"
#include "FakeTickCounter.h"
#include "ProductParameters.h"
#include "ProductStatusValues.h"
#include "RecordingSink.h"
#include "TestMivoPlugInDSP.h"

#include "NamedCase.h"
#include "ScopedRegistryFile.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace
{
// Build switch for the tests whose expected indices, pass-finished handling or texts differ
// between builds.
constexpr bool kAax = CSRVMivoPlugInDSP::kAaxBuild;
const int kTarget = parameterId(ParamTarget);
const int kChannelOrder = parameterId(ParamSurroundChannelOrder);
// Analysis and correction status read back after a finished pass over one block in these tests.
constexpr float kOneThird = 1.0f / 3.0f;
constexpr int kBlockFrames = 4800; // 0.1 s at 48000 Hz

// Each status sits at statusIndex(which) in the same value space as the parameters, so it is read
// with GetParameter.
float status(CSRVMivoPlugInDSP& dsp, ProductStatus which)
{
    return dsp.GetParameter(statusIndex(which));
}

int countTexts(const RecordingSink& sink, const std::string& text)
{
    // Counts exact matches among every text the sink recorded, so a repeated text counts each
    // time.
    return static_cast<int>(std::count(sink.texts.begin(), sink.texts.end(), text));
}

// Stereo blocks of a 1 kHz sine at half scale, one block after another.
class StereoSine
{
public:
    std::array<std::vector<float>, 2> next(int frames)
    {
        std::array<std::vector<float>, 2> block;
        for (auto& channel : block)
            channel.resize(static_cast<std::size_t>(frames));
        for (int frame = 0; frame < frames; ++frame, ++position_)
        {
            // position_ keeps counting across calls, so consecutive blocks join without a phase
            // jump; the right channel is the left negated.
            const auto sample = static_cast<float>(0.5 * std::sin(2.0 * std::numbers::pi * 1000.0 * position_ / 48000.0));
            block[0][static_cast<std::size_t>(frame)] = sample;
            block[1][static_cast<std::size_t>(frame)] = -sample;
        }
        return block;
    }

private:
    long position_ = 0;
};

// Runs one block through dsp; answers the outputs, and the value indices the block reported in
// reported when given.
std::array<std::vector<float>, 2> processBlock(CSRVMivoPlugInDSP& dsp, std::array<std::vector<float>, 2> input,
                                               std::vector<int>* reported = nullptr)
{
    std::array<std::vector<float>, 2> output;
    for (auto& channel : output)
        channel.assign(input[0].size(), 9.0f);
    std::array<float*, 2> in{input[0].data(), input[1].data()};
    std::array<float*, 2> out{output[0].data(), output[1].data()};
    // Room for 32 changed indices; changedCount starts at -1 and std::max clamps it, so a Process
    // that leaves it negative reports nothing.
    std::array<int, 32> changed{};
    int changedCount = -1;
    dsp.Process(in.data(), out.data(), static_cast<int>(input[0].size()), changed.data(), &changedCount);
    if (reported != nullptr)
        reported->assign(changed.begin(), changed.begin() + std::max(changedCount, 0));
    return output;
}

// The recording fake processor hands the input back negated.
constexpr float kFakeCorrectionGain = -1.0f;

// A product DSP object on the recording fake processor, with a sink, at 48000 Hz and two channels.
class MivoDSPTest : public testing::Test
{
protected:
    MivoDSPTest()
    {
        // Every processor the factory creates from here on hands out a summary whose integrated
        // loudness is -23, which the correction summary checks read back.
        processors.settingsForNext.summary.integratedLufs = -23.0f;
        // The sink records every parameter change and text the DSP sends to the editor; tests
        // clear it before the step they check.
        dsp.SetEditorSink(&sink);
    }

    // An analysis pass over one block of source, then the start of the correction pass, as
    // MivoHost runs them.
    void analyseAndStartCorrection()
    {
        // The announced length covers two blocks, one analysed here and one corrected by the
        // caller; the transport is set playing before the block is processed.
        dsp.StartAnalysisPass(2 * kBlockFrames);
        dsp.SetTransportPlaying(true);
        processBlock(dsp, source.next(kBlockFrames));
        dsp.FinishAnalysisPass();
        dsp.StartCorrectionPass();
    }

    // Both passes to their end; the sink is cleared afterwards.
    void runBothPasses()
    {
        analyseAndStartCorrection();
        processBlock(dsp, source.next(kBlockFrames));
        dsp.FinishCorrectionPass();
        sink.clear();
    }

    StereoSine source;
    FakeTickCounter ticks{100000}; // the AAX build's DPN looks at the time since the last preset load
    FakeProcessorFactory processors;
    RecordingSink sink;
    // Declared last, so it is built after the factory it takes and destroyed first, before the
    // sink it was given.
    TestMivoPlugInDSP dsp{processors.factory()};
};

// ---- Status values ----

struct StatusRow
{
    ProductStatus status;
    float value;
};

// Each failure message names its status so a failing row can be told apart.
void expectStatus(CSRVMivoPlugInDSP& dsp, const std::vector<StatusRow>& rows)
{
    for (const StatusRow& row : rows)
        EXPECT_FLOAT_EQ(status(dsp, row.status), row.value) << "status " << static_cast<int>(row.status);
}

TEST_F(MivoDSPTest, AnswersTheStatusTableAfterConstruction)
{
    // Eight parameters and fifteen status values from the base make 23, so the last valid index is
    // 22 in the VST 2.4 build and 23 in the AAX build.
    EXPECT_EQ(dsp.GetNumValues(), kValueIndexBase + 23);
    EXPECT_EQ(dsp.GetNumValueSlots(), kValueIndexBase + 23);
    expectStatus(dsp, {{StatusUnused8, 0},
                       {StatusSourceRadarPosition, 0},
                       {StatusProcessedRadarPosition, 0},
                       {StatusUnused11, 0},
                       {StatusInputChannels, 2},
                       {StatusRateSupported, 1},
                       {StatusAnalysisAvailable, 0},
                       {StatusCorrectionAvailable, 0},
                       {StatusAnalysis, 1},
                       {StatusCorrection, 1},
                       {StatusProgrammeSeconds, 0},
                       {StatusLengthClass, 0},
                       {StatusPassFinished, 1},
                       {StatusPresetNumber, 0},
                       {StatusPresetModified, 0}});
    // One past the last status and a negative index both read 0 rather than failing.
    EXPECT_EQ(dsp.GetParameter(statusIndex(StatusPresetModified) + 1), 0.0f);
    EXPECT_EQ(dsp.GetParameter(-1), 0.0f);
}

TEST_F(MivoDSPTest, StatusValuesSitAtTheBuildsIndices)
{
    // Setting six channels sends exactly one parameter change, the input-channel status.
    dsp.SetChannels(6, 6);
    // The VST 2.4 build answers the input count at 12, the AAX build at 13 (its 12 is unused).
    EXPECT_EQ(dsp.GetParameter(kAax ? 13 : 12), 6.0f);
    EXPECT_EQ(dsp.GetParameter(kAax ? 12 : 11), 0.0f);
    EXPECT_EQ(dsp.GetParameter(kAax ? 21 : 20), 1.0f); // pass finished
    EXPECT_EQ(dsp.GetParameter(kAax ? 24 : 23), 0.0f); // past the table
    ASSERT_EQ(sink.parameterChanges.size(), 1u);
    EXPECT_EQ(sink.parameterChanges[0], std::make_pair(kAax ? 13 : 12, 6.0f));
}

// One pass after the other, with the warning flag set in every summary: what each step reports
// and what the status values read afterwards.
class MivoPassWithWarning : public MivoDSPTest
{
protected:
    MivoPassWithWarning() { processors.settingsForNext.summary.warningBits = 1u; }
};

TEST_F(MivoPassWithWarning, StatusFollowsBothPasses)
{
    const float whileRunning = kAax ? 1.0f : 0.0f; // the AAX passes leave passFinished alone
    using Notes = std::vector<std::pair<ProductStatus, float>>;
    // Compares the changes and texts sent since the last check, in order, then clears the sink so
    // each step's notes stand alone.
    auto expectNotes = [this](const Notes& notes, const std::vector<std::string>& texts) {
        std::vector<std::pair<int, float>> expected;
        for (const auto& [which, value] : notes)
            expected.emplace_back(statusIndex(which), value);
        EXPECT_EQ(sink.parameterChanges, expected);
        EXPECT_EQ(sink.texts, texts);
        sink.clear();
    };

    // 90 s: one and a half minutes, length class 1.
    dsp.StartAnalysisPass(90 * 48000);
    // The values sent with these notes need not match what GetParameter reads afterwards:
    // programme seconds and length class go out as 0 yet read 90 and 1.
    expectNotes({{StatusAnalysisAvailable, 1},
                 {StatusCorrectionAvailable, 0},
                 {StatusAnalysis, 0},
                 {StatusCorrection, 0},
                 {StatusProgrammeSeconds, 0},
                 {StatusLengthClass, 0},
                 {StatusInputChannels, 0},
                 {StatusPassFinished, 0}},
                {});
    expectStatus(dsp, {{StatusAnalysisAvailable, 1},
                       {StatusCorrectionAvailable, 0},
                       {StatusAnalysis, 1},
                       {StatusCorrection, 1},
                       {StatusProgrammeSeconds, 90},
                       {StatusLengthClass, 1},
                       {StatusPassFinished, whileRunning}});

    dsp.SetTransportPlaying(true);
    processBlock(dsp, source.next(kBlockFrames));
    dsp.FinishAnalysisPass();
    // The two literals join into one expected text; the analysis status then reads one third, not
    // the 0 that was sent.
    expectNotes({{StatusAnalysis, 0}, {StatusPassFinished, 1}}, {"DSP2GUIString" "GAD"});
    expectStatus(dsp, {{StatusAnalysisAvailable, 1}, {StatusAnalysis, kOneThird}, {StatusPassFinished, 1}});

    dsp.StartCorrectionPass();
    expectNotes({{StatusCorrectionAvailable, 1}, {StatusPassFinished, 0}}, {});
    expectStatus(dsp, {{StatusCorrectionAvailable, 1}, {StatusCorrection, 1}, {StatusPassFinished, whileRunning}});

    processBlock(dsp, source.next(kBlockFrames));
    dsp.FinishCorrectionPass();
    expectNotes({{StatusCorrection, 0}, {StatusPassFinished, 1}}, {"DSP2GUIString" "GPD"});
    expectStatus(dsp, {{StatusAnalysisAvailable, 1},
                       {StatusCorrectionAvailable, 1},
                       {StatusAnalysis, kOneThird},
                       {StatusCorrection, kOneThird},
                       {StatusPassFinished, 1}});

    // ResetResults sends both available flags and both statuses as 0; the following
    // SetAnalysisStatus sends StatusAnalysis as 0 again, while the value read back is the one set.
    dsp.ResetResults();
    dsp.SetAnalysisStatus(0.6666667f);
    expectNotes({{StatusAnalysisAvailable, 0},
                 {StatusCorrectionAvailable, 0},
                 {StatusAnalysis, 0},
                 {StatusCorrection, 0},
                 {StatusAnalysis, 0}},
                {});
    // StatusCorrection reads 1 after the reset, as it does after construction.
    expectStatus(dsp, {{StatusAnalysisAvailable, 0},
                       {StatusCorrectionAvailable, 0},
                       {StatusAnalysis, 0.6666667f},
                       {StatusCorrection, 1}});
}

TEST_F(MivoDSPTest, CorrectionPassProcessesTheHostsBuffersAndHandsOutItsSummary)
{
    analyseAndStartCorrection();
    const auto input = source.next(kBlockFrames);
    const auto output = processBlock(dsp, input);
    dsp.FinishCorrectionPass();

    // Samples are spot-checked every 997 frames: frames 0, 997, 1994, 2991 and 3988 of the 4800.
    for (std::size_t frame = 0; frame < input[0].size(); frame += 997)
        EXPECT_EQ(output[1][frame], input[1][frame] * kFakeCorrectionGain) << frame;
    int count = 0;
    // The correction summary carries 19 floats, the first being the integrated loudness of -23 the
    // fake was given.
    const float* summary = dsp.GetDataArray(BKMivoDSP::kCorrectionSummary, count);
    ASSERT_EQ(count, 19);
    EXPECT_EQ(summary[0], -23.0f);
}

TEST_F(MivoDSPTest, PassesAreRefusedAtRatesWithoutLatencyEntry)
{
    struct Rate
    {
        double hz;
        int latencyFrames;
    };
    // Rates with a latency entry answer their frames; 88200 and 32000 have none and answer 0.
    for (const Rate rate : {Rate{44100, 29}, Rate{48000, 31}, Rate{96000, 61}, Rate{88200, 0}, Rate{32000, 0}})
    {
        dsp.SetSampleRate(rate.hz);
        EXPECT_EQ(dsp.GetLatency(), rate.latencyFrames) << rate.hz;
    }

    // At an unsupported rate both passes refuse to start and send nothing; the rate status reads 0
    // and pass finished stays 1.
    dsp.SetSampleRate(88200);
    sink.clear();
    dsp.StartAnalysisPass(48000);
    dsp.StartCorrectionPass();
    EXPECT_TRUE(sink.parameterChanges.empty());
    expectStatus(dsp, {{StatusRateSupported, 0}, {StatusAnalysisAvailable, 0}, {StatusPassFinished, 1}});

    // The binding learns of the rate through the block's changed list and reads the status back.
    dsp.SetTransportPlaying(true);
    std::vector<int> reported;
    const auto input = source.next(kBlockFrames);
    // With no pass running, the block comes out equal to the input, and the changed list carries
    // only the rate status index.
    EXPECT_EQ(processBlock(dsp, input, &reported), input) << "passed through";
    EXPECT_EQ(reported, std::vector<int>{statusIndex(StatusRateSupported)});
}

TEST_F(MivoDSPTest, PassFinishedIndexTakesItsValue)
{
    const int index = statusIndex(StatusPassFinished);
    // 0.5 and 0 count as finished only in the AAX build; 1 counts in both builds.
    dsp.SetParameter(index, 0.5f, nullptr, nullptr);
    // The AAX effect hands any value back there and means "finished".
    EXPECT_EQ(dsp.IsPassFinished(), kAax);
    dsp.SetParameter(index, 1.0f, nullptr, nullptr);
    EXPECT_TRUE(dsp.IsPassFinished());
    dsp.SetParameter(index, 0.0f, nullptr, nullptr);
    EXPECT_EQ(dsp.IsPassFinished(), kAax);
    EXPECT_TRUE(sink.texts.empty()) << "the pass-finished index is no parameter change";
}

// ---- Preset modified and the correction result ----

TEST_F(MivoDSPTest, OnlyTheFirstChangeOtherThanTheChannelOrderSendsDpn)
{
    // Moving the ticks 1000 on after the load puts the change past the AAX build's wait after a
    // load, so DPN can be sent.
    dsp.LoadPreset(0);
    ticks.advance(1000);
    const std::string dpn = "DSP2GUIString" "DPN";

    // A channel order change neither sends DPN nor marks the preset modified.
    dsp.SetParameterValue(kChannelOrder, 0.0f);
    EXPECT_EQ(countTexts(sink, dpn), 0);
    EXPECT_EQ(status(dsp, StatusPresetModified), 0.0f);

    dsp.SetParameterValue(kTarget, 0.3f);
    EXPECT_EQ(countTexts(sink, dpn), 1);
    EXPECT_EQ(status(dsp, StatusPresetModified), 1.0f);

    // Once the preset is modified, further changes send no second DPN.
    dsp.SetParameterValue(kTarget, 0.4f);
    EXPECT_EQ(countTexts(sink, dpn), 1);
}

TEST_F(MivoDSPTest, AnUnchangedValueSendsNoDpnAndKeepsTheCorrection)
{
    runBothPasses();
    // Setting Target to the value it already has is no change: no DPN, and the finished correction
    // is kept.
    dsp.SetParameterValue(kTarget, dsp.GetParameter(kTarget));
    EXPECT_EQ(countTexts(sink, "DSP2GUIString" "DPN"), 0);
    EXPECT_EQ(status(dsp, StatusPresetModified), 0.0f);
    EXPECT_EQ(status(dsp, StatusCorrectionAvailable), 1.0f);
    EXPECT_EQ(status(dsp, StatusCorrection), 0.0f);
}

// How a preset gets chosen, as the hosts do it: a load, or a restore of the two bytes a previous
// run stored (MivoHost then sets every value again).
struct PresetChoice : mivotest::NamedCase
{
    bool restore;
    unsigned char number;
};

class MivoPresetChoice : public MivoDSPTest, public testing::WithParamInterface<PresetChoice>
{
};

// After the choice, what hosts and bindings do (every parameter set to the value it has, every
// status value handed back with its own value, as the AAX effect pushes them) leaves the preset
// unmodified and sends no DPN; one parameter set to another value modifies it.
TEST_P(MivoPresetChoice, StaysChosenUntilAParameterTakesAnotherValue)
{
    // The restore case first loads and modifies another preset, so the chunk must clear the
    // modified flag that step left.
    if (GetParam().restore)
    {
        // Another preset, modified, before the restore.
        dsp.LoadPreset(5);
        ticks.advance(1000);
        dsp.SetParameterValue(kTarget, 0.05f);
        // Byte 0 names the preset; byte 1 says whether it was modified.
        const unsigned char stored[] = {GetParam().number, 0};
        dsp.SetDSPChunk(stored, 2);
    }
    else
    {
        dsp.LoadPreset(GetParam().number);
    }
    sink.clear();
    // 60000 ticks puts the echo below well past any wait after the load.
    ticks.advance(60000);

    // Every value except pass finished, parameters and statuses alike, is handed back with its own
    // value; pass finished is skipped because writing it sets the finished state.
    for (int index = kValueIndexBase; index < CSRVMivoPlugInDSP::kValueCount; ++index)
    {
        if (index != statusIndex(StatusPassFinished))
        {
            int count = 0;
            // A changed list with room for every index, as a binding passes it.
            int changed[CSRVMivoPlugInDSP::kValueCount] = {};
            dsp.SetParameter(index, dsp.GetParameter(index), changed, &count);
        }
    }
    EXPECT_EQ(countTexts(sink, "DSP2GUIString" "DPN"), 0);
    expectStatus(dsp, {{StatusPresetNumber, static_cast<float>(GetParam().number)}, {StatusPresetModified, 0}});
    // The editor's preset menu marks the chosen preset.
    EXPECT_EQ(dsp.GetSelectedPresetNumber(), GetParam().number);
    int size = 0;
    const unsigned char* chunk = dsp.GetDSPChunk(size);
    ASSERT_EQ(size, 2);
    EXPECT_EQ(chunk[0], GetParam().number);
    EXPECT_EQ(chunk[1], 0);

    // Picks a value other than the current one, so exactly one real change is made.
    dsp.SetParameterValue(kTarget, dsp.GetParameter(kTarget) == 0.5f ? 0.25f : 0.5f);
    EXPECT_EQ(countTexts(sink, "DSP2GUIString" "DPN"), 1);
    EXPECT_EQ(status(dsp, StatusPresetModified), 1.0f);
}

INSTANTIATE_TEST_SUITE_P(Choices, MivoPresetChoice,
                         testing::Values(PresetChoice{{"Loaded"}, false, 3}, PresetChoice{{"Restored"}, true, 3},
                                         PresetChoice{{"DefaultRestored"}, true, 0}),
                         mivotest::CaseName());

TEST_F(MivoDSPTest, AChangeAfterTheCorrectionDropsOnlyTheCorrection)
{
    runBothPasses();
    // Changing a parameter after both passes keeps the analysis and drops only the correction,
    // sending its two statuses as 0.
    dsp.SetParameterValue(parameterId(ParamMaxBoost), 0.25f);
    expectStatus(dsp, {{StatusAnalysisAvailable, 1},
                       {StatusAnalysis, 0},
                       {StatusCorrectionAvailable, 0},
                       {StatusCorrection, 1}});
    const std::vector<std::pair<int, float>> drop{{statusIndex(StatusCorrectionAvailable), 0.0f},
                                                  {statusIndex(StatusCorrection), 0.0f}};
    EXPECT_EQ(sink.parameterChanges, drop);
}

TEST_F(MivoDSPTest, APresetKeepsTheChannelOrder)
{
    const float dts = 1.0f; // the third of three positions
    dsp.SetParameterValue(kChannelOrder, dts);
    dsp.SetParameterValue(kTarget, 0.0f);
    dsp.LoadPreset(3); // "EBU R128 Normal": -23 LUFS, channel order SMPTE/ITU

    // The channel order set before the load survives it, while Target takes the preset's -23.
    EXPECT_EQ(dsp.GetParameter(kChannelOrder), dts);
    EXPECT_FLOAT_EQ(dsp.GetParameterPlain(kTarget), -23.0f);
    EXPECT_EQ(status(dsp, StatusPresetNumber), 3.0f);
    EXPECT_EQ(status(dsp, StatusPresetModified), 0.0f);
    // The chunk is two bytes: the preset number, then 0 for unmodified.
    int size = 0;
    const unsigned char* chunk = dsp.GetDSPChunk(size);
    ASSERT_EQ(size, 2);
    EXPECT_EQ(chunk[0], 3);
    EXPECT_EQ(chunk[1], 0);
}

TEST_F(MivoDSPTest, ANumberThatNamesNoPresetChangesNothing)
{
    dsp.LoadPreset(6);
    ticks.advance(1000);
    dsp.SetParameterValue(kTarget, 0.1f);
    sink.clear();
    // -1, the preset count itself and 255 all lie outside 0 to count-1; each leaves the number,
    // the modified flag and the values as they were, and sends nothing.
    const int presets = dsp.GetCorrectionDSP()->GetPresetCount();
    for (int number : {-1, presets, 255})
    {
        dsp.LoadPreset(number);
        EXPECT_EQ(status(dsp, StatusPresetNumber), 6.0f) << number;
        EXPECT_EQ(status(dsp, StatusPresetModified), 1.0f) << number;
        EXPECT_EQ(dsp.GetParameter(kTarget), 0.1f) << number;
    }
    EXPECT_TRUE(sink.parameterChanges.empty());
}

// The two bytes come from outside (a host's chunk, a stored session): a preset number that names
// no preset is refused as LoadPreset refuses it.
TEST_F(MivoDSPTest, ARestoredChunkThatNamesNoPresetIsRefused)
{
    dsp.LoadPreset(6);
    sink.clear();
    const int presets = dsp.GetCorrectionDSP()->GetPresetCount();
    for (const int number : {presets, 255})
    {
        // Byte 1 says modified, yet the refused chunk leaves the modified flag at the 0 the load
        // set.
        const unsigned char bytes[] = {static_cast<unsigned char>(number), 1};
        dsp.SetDSPChunk(bytes, 2);
        expectStatus(dsp, {{StatusPresetNumber, 6}, {StatusPresetModified, 0}});
    }
    EXPECT_TRUE(sink.parameterChanges.empty());
    // The settings text still names the preset.
    EXPECT_THAT(dsp.GetSettingsText(), testing::HasSubstr(dsp.GetFactoryPresetNames().at(6)));
}

TEST_F(MivoDSPTest, ARestoredChunkNamesItsPresetAndItsModification)
{
    const unsigned char modified[] = {4, 1};
    dsp.SetDSPChunk(modified, 2);
    expectStatus(dsp, {{StatusPresetNumber, 4}, {StatusPresetModified, 1}});
    // The restore sends both preset statuses as 0, whatever values it restored.
    const std::vector<std::pair<int, float>> restored{{statusIndex(StatusPresetNumber), 0.0f},
                                                      {statusIndex(StatusPresetModified), 0.0f}};
    EXPECT_EQ(sink.parameterChanges, restored);
    dsp.SetParameterValue(kTarget, 0.2f);
    EXPECT_EQ(countTexts(sink, "DSP2GUIString" "DPN"), 0) << "the restored modification was announced before";

    // Sizes other than 2 and a null pointer are each ignored, leaving preset 4 modified.
    const unsigned char three[] = {7, 0, 0};
    for (int size : {3, 1, 0})
        dsp.SetDSPChunk(three, size);
    dsp.SetDSPChunk(nullptr, 2);
    expectStatus(dsp, {{StatusPresetNumber, 4}, {StatusPresetModified, 1}});

    // An unmodified chunk clears the flag, so the next change sends DPN again.
    const unsigned char unmodified[] = {2, 0};
    dsp.SetDSPChunk(unmodified, 2);
    dsp.SetParameterValue(kTarget, 0.3f);
    EXPECT_EQ(countTexts(sink, "DSP2GUIString" "DPN"), 1);
    EXPECT_EQ(status(dsp, StatusPresetModified), 1.0f);
}

TEST_F(MivoDSPTest, AStateDocumentRestoresItsPresetAsItWas)
{
    // A second object, built without the fixture's factory, holds preset 3 with a changed channel
    // order; channel order changes don't modify the preset, so the restored flag stays 0.
    TestMivoPlugInDSP saved;
    saved.LoadPreset(3);
    saved.SetParameterValue(kChannelOrder, 0.5f);
    PluginStateDocument document;
    saved.GetStateDocument(document);

    dsp.SetStateDocument(document);
    EXPECT_EQ(countTexts(sink, "DSP2GUIString" "DPN"), 0);
    expectStatus(dsp, {{StatusPresetNumber, 3}, {StatusPresetModified, 0}});
    EXPECT_FLOAT_EQ(dsp.GetParameterPlain(kTarget), -23.0f);
    EXPECT_EQ(dsp.GetParameter(kChannelOrder), 0.5f);
}

// A stored state restored as a binding restores it: its values, then its DSP chunk. A chunk that
// is taken says itself whether its preset was modified, so its values send the editor no DPN
// (which the editor would apply after the restored name, showing "-" over it); without one, the
// values are changes like any other.
struct RestoreCase : mivotest::NamedCase
{
    std::vector<unsigned char> dspBytes; // empty: the values alone
    int dpnTexts = 0;
    float presetNumber = 0.0f;
    float presetModified = 0.0f;
};

class MivoStateRestore : public MivoDSPTest, public testing::WithParamInterface<RestoreCase>
{
};

TEST_P(MivoStateRestore, ValuesModifyThePresetOnlyWithoutAChunkThatNamesOne)
{
    const RestoreCase& row = GetParam();
    // "CD Master": its Target and threshold differ from "Default", which the object holds.
    TestMivoPlugInDSP saved;
    saved.LoadPreset(6);
    std::vector<float> values;
    // Collects each parameter's normalised value from the saved object, in index order.
    for (int position = 0; position < kProductParameterCount; ++position)
        values.push_back(saved.GetParameter(kValueIndexBase + position));
    sink.clear();

    // An empty dspBytes passes null and size 0, so only the values are restored.
    dsp.RestoreState(
        [&] {
            for (int position = 0; position < kProductParameterCount; ++position)
                dsp.SetParameterValue(kValueIndexBase + position, values[static_cast<std::size_t>(position)]);
        },
        row.dspBytes.empty() ? nullptr : row.dspBytes.data(), static_cast<int>(row.dspBytes.size()));

    EXPECT_EQ(countTexts(sink, "DSP2GUIString" "DPN"), row.dpnTexts);
    expectStatus(dsp, {{StatusPresetNumber, row.presetNumber}, {StatusPresetModified, row.presetModified}});
    // -15 is the Target of preset 6, so the values land whatever the chunk says.
    EXPECT_FLOAT_EQ(dsp.GetParameterPlain(kTarget), -15.0f);
    // A later change: DPN only when none was due from the restore.
    dsp.SetParameterValue(kTarget, 0.5f);
    // A later change sends DPN only when the restore left the preset unmodified; otherwise the
    // count stays at the restore's.
    EXPECT_EQ(countTexts(sink, "DSP2GUIString" "DPN"), row.presetModified == 0.0f ? 1 : row.dpnTexts);
}

// 200 names no preset, so that chunk is refused and the values count as changes, just as without a
// chunk.
INSTANTIATE_TEST_SUITE_P(
    Restores, MivoStateRestore,
    testing::Values(RestoreCase{{"PresetAsChosen"}, {6, 0}, 0, 6.0f, 0.0f},
                    RestoreCase{{"PresetModified"}, {6, 1}, 0, 6.0f, 1.0f},
                    RestoreCase{{"ValuesAlone"}, {}, 1, 0.0f, 1.0f},
                    RestoreCase{{"ChunkNamingNoPreset"}, {200, 0}, 1, 0.0f, 1.0f}),
    mivotest::CaseName());

TEST_F(MivoDSPTest, AaxHoldsDpnBackRightAfterAPresetLoad)
{
    if (!kAax)
        GTEST_SKIP() << "only the AAX build waits for the host's echo";
    ticks.set(0xFFFFFF00u); // the quiet time spans the counter's wrap
    dsp.LoadPreset(2);
    // 200 ticks after the load a change is still held back, with no DPN and no modified flag; one
    // tick more and it goes through.
    ticks.advance(200);
    dsp.SetParameterValue(kTarget, 0.3f);
    EXPECT_EQ(countTexts(sink, "DSP2GUIString" "DPN"), 0);
    EXPECT_EQ(status(dsp, StatusPresetModified), 0.0f);
    ticks.advance(1);
    dsp.SetParameterValue(kTarget, 0.4f);
    EXPECT_EQ(countTexts(sink, "DSP2GUIString" "DPN"), 1);
}

// ---- Changes while a pass runs ----

struct MidPassChange : mivotest::NamedCase
{
    void (*change)(CSRVMivoPlugInDSP&);
};

class MivoMidPassChange : public MivoDSPTest, public testing::WithParamInterface<MidPassChange>
{
};

TEST_P(MivoMidPassChange, TheCorrectionRunsToTheEndAndIsDroppedAtTheFinish)
{
    // The change comes after one corrected block, while the correction pass is still open.
    analyseAndStartCorrection();
    processBlock(dsp, source.next(kBlockFrames));
    sink.clear();

    GetParam().change(dsp);
    EXPECT_EQ(status(dsp, StatusCorrectionAvailable), 1.0f) << "the pass goes on";
    const auto input = source.next(kBlockFrames);
    const auto output = processBlock(dsp, input);
    // Sample 100 of the next block is still negated by the fake, so processing keeps the
    // correction after the change.
    EXPECT_EQ(output[0][100], input[0][100] * kFakeCorrectionGain) << "still corrected";

    dsp.FinishCorrectionPass();
    expectStatus(dsp, {{StatusCorrectionAvailable, 0}, {StatusCorrection, 1}, {StatusAnalysisAvailable, 1}});
    int count = 0;
    const float* summary = dsp.GetDataArray(BKMivoDSP::kCorrectionSummary, count);
    ASSERT_EQ(count, 19);
    EXPECT_EQ(summary[0], -23.0f) << "the finished pass's summary was fetched before the drop";
    const auto drop = std::make_pair(statusIndex(StatusCorrectionAvailable), 0.0f);
    // The correction drop is sent exactly once over the change and the finish.
    EXPECT_EQ(std::count(sink.parameterChanges.begin(), sink.parameterChanges.end(), drop), 1);
}

INSTANTIATE_TEST_SUITE_P(
    DuringCorrection, MivoMidPassChange,
    testing::Values(MidPassChange{{"TargetChange"}, [](CSRVMivoPlugInDSP& dsp) { dsp.SetParameterValue(kTarget, 0.9f); }},
                    MidPassChange{{"PresetLoad"}, [](CSRVMivoPlugInDSP& dsp) { dsp.LoadPreset(3); }}),
    mivotest::CaseName());

// ---- Channels ----

TEST_F(MivoDSPTest, ACountTheCorrectionCannotTakeCopiesTheHostsChannelsThrough)
{
    // Six channels, then four: the correction cannot take four, so Process copies every input
    // channel to its output.
    dsp.SetChannels(6, 6);
    dsp.SetChannels(4, 4);
    std::array<std::vector<float>, 4> input;
    std::array<std::vector<float>, 4> output;
    std::array<float*, 4> in{};
    std::array<float*, 4> out{};
    for (std::size_t channel = 0; channel < 4; ++channel)
    {
        // Each channel holds its own constant, 0.1 to 0.4, so a swapped or dropped channel shows;
        // outputs start at 9.
        input[channel].assign(64, 0.1f * static_cast<float>(channel + 1));
        output[channel].assign(64, 9.0f);
        in[channel] = input[channel].data();
        out[channel] = output[channel].data();
    }
    // A null changed list and a null count are accepted.
    dsp.Process(in.data(), out.data(), 64, nullptr, nullptr);
    for (std::size_t channel = 0; channel < 4; ++channel)
        EXPECT_EQ(output[channel], input[channel]) << channel;
}

// ---- Usage statistics ----

TEST_F(MivoDSPTest, SettingsTextsReportTheDefaultPreset)
{
    // Eight values in parameter order with two decimals, each followed by "; ".
    EXPECT_EQ(dsp.GetSettingsText(),
              "Preset Name: Default | ParamValues: -24.00; 12.00; -18.00; 0.00; -2.00; 0.00; 1.00; 1.00; ");
    // The message names ParamSMax by its id, so its change count, fourth in the list, grows to 1.
    dsp.HandleEditorMessage("PaChMs " + std::to_string(parameterId(ParamSMax)));
    const std::string full = dsp.GetSettingsTextFull();
    const std::string tail = " | ParamChangesNumber: 0; 0; 0; 1; 0; 0; 0; 0; ";
    ASSERT_GE(full.size(), tail.size());
    EXPECT_EQ(full.substr(full.size() - tail.size()), tail);
}

TEST_F(MivoDSPTest, SettingsTextsNameOnlyFactoryPresetsAndMarkTheirModification)
{
    dsp.LoadPreset(6); // "CD Master": -15 LUFS, threshold 0 dBTP
    ticks.advance(1000);
    // Normalised 0 on this parameter reads as -100 in the text, and the changed preset's name
    // gains a *.
    dsp.SetParameterValue(parameterId(ParamMaxReduction), 0.0f); // "Disregard"
    EXPECT_EQ(dsp.GetSettingsText(),
              "Preset Name: CD Master* | ParamValues: -15.00; 12.00; -100.00; 0.00; 0.00; 0.00; 1.00; 1.00; ");
    // The product has no user presets: a restored number past the factory presets names no preset
    // and is refused, so the text keeps naming the loaded one.
    const unsigned char pastTheFactoryPresets[] = {12, 0};
    dsp.SetDSPChunk(pastTheFactoryPresets, 2);
    // rfind at position 0 checks that the text begins with this prefix.
    EXPECT_EQ(dsp.GetSettingsText().rfind("Preset Name: CD Master* | ParamValues: -15.00;", 0), 0u);
}

struct MessageCase : mivotest::NamedCase
{
    std::string text;
    std::vector<std::string> screens; // screen views queued
    std::vector<std::string> labels;  // preset-load events queued, by label
    std::optional<int> countedId;     // the parameter whose change count grows
};

class MivoStatisticsMessages : public MivoDSPTest, public testing::WithParamInterface<MessageCase>
{
};

TEST_P(MivoStatisticsMessages, QueueTheirHitsAndCountTheirChanges)
{
    const MessageCase& c = GetParam();
    // Every one of these messages is consumed and answers an empty string.
    EXPECT_EQ(dsp.HandleEditorMessage(c.text), "");

    std::vector<std::string> screens;
    std::vector<std::string> labels;
    for (const UsageEventRecord& hit : dsp.hits)
    {
        // Each queued hit carries the flags 63.
        EXPECT_EQ(hit.flags, 63);
        // Hits with a screen name are screen views; the rest must be preset-load events.
        if (!hit.screenName.empty())
        {
            screens.push_back(hit.screenName);
        }
        else
        {
            EXPECT_EQ(hit.eventCategory, "Presets Handling");
            EXPECT_EQ(hit.eventAction, "Preset Loaded");
            labels.push_back(hit.eventLabel);
        }
    }
    EXPECT_EQ(screens, c.screens);
    EXPECT_EQ(labels, c.labels);
    for (int position = 0; position < kProductParameterCount; ++position)
    {
        const int id = kValueIndexBase + position;
        // Only the counted id's slot grows to 1; every other slot stays 0, and all stay 0 for
        // messages that count nothing.
        EXPECT_EQ(dsp.GetUsageParams()[static_cast<std::size_t>(position)].changeCount, c.countedId == id ? 1 : 0)
            << "parameter " << id;
    }
}

// In the cases, the about view wins over a preset load that follows it, the text after PrLoad
// becomes the label without a separator, and a change message wins over a general one.
INSTANTIATE_TEST_SUITE_P(
    EditorTexts, MivoStatisticsMessages,
    testing::Values(MessageCase{{"AboutViewWinsOverPresetLoad"}, "GAGenMes AbSp PrLoad Film", {"AboutSplash"}, {}, {}},
                    MessageCase{{"PresetLoadTakesTheRestAsLabel"}, "GAGenMesPrLoadCD Master", {}, {"CD Master"}, {}},
                    MessageCase{{"OtherGeneralMessageQueuesNothing"}, "GAGenMes Zoom", {}, {}, {}},
                    MessageCase{{"ChangeAfterBlank"}, "PaChMs 3", {}, {}, 3},
                    // The VST 2.4 build numbers its parameters 0 to 7, the AAX build 1 to 8.
                    MessageCase{{"ChangePastTheParameters"}, "PaChMs8", {}, {}, kAax ? std::optional<int>(8) : std::nullopt},
                    MessageCase{{"ChangeBelowTheParameters"}, "PaChMs-1", {}, {}, {}},
                    // The AAX build takes 1 off the number: INT_MIN must not overflow.
                    MessageCase{{"ChangeOfTheLowestInt"}, "PaChMs-2147483648", {}, {}, {}},
                    MessageCase{{"ChangeWithoutNumber"}, "PaChMs x3", {}, {}, {}},
                    MessageCase{{"ChangeWinsOverGeneralMessage"}, "GAGenMes AbSp PaChMs5", {}, {}, 5}),
    mivotest::CaseName());

TEST_F(MivoDSPTest, OtherEditorTextsReachTheFramework)
{
    // A text no handler recognises queues no usage hit.
    dsp.HandleEditorMessage("ZoomFactor 1.5");
    EXPECT_TRUE(dsp.hits.empty());
}

TEST(MivoUsageClient, ReportsTheBuildsApplicationAndHost)
{
    TestMivoPlugInDSP dsp;
    UsageEventRecord hit;
    hit.eventCategory = "Startup";
    hit.flags = kHitAllFields;
    // The payload is built from a startup hit with every field flag set.
    const std::string payload = dsp.GetUsageClient()->buildPayload(hit);
    // Spaces go out as %20.
    if (kAax)
    {
        EXPECT_NE(payload.find("&an=Mv6n%20Sonequal&"), std::string::npos) << payload;
        EXPECT_NE(payload.find("&cd1=ProTools"), std::string::npos) << payload;
        EXPECT_NE(payload.find("&cd3=AAX"), std::string::npos) << payload;
    }
    else
    {
        EXPECT_NE(payload.find("&an=Mv6n%20Sonequal%20Application&"), std::string::npos) << payload;
        EXPECT_NE(payload.find("&cd1=Mv6n%20Sonequal%20Application"), std::string::npos) << payload;
        EXPECT_NE(payload.find("&cd3=VST2"), std::string::npos) << payload;
    }
    EXPECT_NE(payload.find("&av=1.4.0.20"), std::string::npos) << payload;
}

std::string clientIdOf(CSRVMivoPlugInDSP& dsp)
{
    UsageEventRecord hit;
    hit.eventCategory = "Startup";
    const std::string payload = dsp.GetUsageClient()->buildPayload(hit);
    // Takes the value between "&cid=" and the next '&', or to the end when no '&' follows; empty
    // when the field is missing.
    const std::size_t start = payload.find("&cid=");
    if (start == std::string::npos)
        return {};
    const std::size_t end = payload.find('&', start + 1);
    return payload.substr(start + 5, end - start - 5);
}

TEST(MivoUsageClient, TakesTheMachinesClientIdElseDrawsOne)
{
    {
        // A registry file present during this block supplies a stored client id, which the object
        // takes.
        ScopedRegistryFile registry("[HKEY_LOCAL_MACHINE\\Software\\Brannock\\Mv6n]\n\"aNumber\"=\"11-22-33\"\n");
        TestMivoPlugInDSP dsp;
        EXPECT_EQ(clientIdOf(dsp), "11-22-33");
    }
    TestMivoPlugInDSP first;
    TestMivoPlugInDSP second;
    const std::string drawn = clientIdOf(first);
    // Without a stored id, each object draws its own id of three parts joined by two dashes, and
    // the two objects' ids differ.
    EXPECT_EQ(std::count(drawn.begin(), drawn.end(), '-'), 2) << drawn;
    EXPECT_NE(drawn, clientIdOf(second)) << "a drawn id is stored nowhere";
}

TEST(MivoUsageClient, InstancesAreCounted)
{
    // The instance count is static, so it is compared with its value before, which makes objects
    // other tests left alive irrelevant.
    const int before = CSRVMivoPlugInDSP::GetInstanceCount();
    {
        TestMivoPlugInDSP first;
        TestMivoPlugInDSP second;
        // An object with closedown enabled is still counted while alive and uncounted when
        // destroyed.
        second.EnableClosedown();
        EXPECT_EQ(CSRVMivoPlugInDSP::GetInstanceCount(), before + 2);
    }
    EXPECT_EQ(CSRVMivoPlugInDSP::GetInstanceCount(), before);
}
} // namespace
