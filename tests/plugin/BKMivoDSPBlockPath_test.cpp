// The correction DSP object adds nothing of its own to what its loudness processor and measurement
// engines compute: its output, pass summaries and radars equal, bit for bit, those of a processor
// and two engines driven directly over the same programme, however the host splits the blocks.
#include "BKMivoDSP.h"
#include "CorrectionSettings.h"
#include "LoudnessEngine.h"
#include "NamedCase.h"
#include "ProductParameters.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace
{
constexpr int kRate = 48000;
constexpr int kLatencyFrames = 31; // the processor's delay at 48 kHz, flushed with silence as MivoHost does
constexpr int kGatingMode = 1;     // the object's engines gate the integrated histogram at -10

struct BlockPathCase : mivotest::NamedCase
{
    int channels;
    int hostBlockFrames;
};

// Everything a pass leaves that a reader can see.
struct PassReadings
{
    bktest::Channels output; // the whole pass's output, flush included
    LoudnessSummary summary{};
    std::array<float, RadarHistory::kSlotCount> radar{};
};

// The programme followed by the latency's worth of silence.
bktest::Channels withFlush(const bktest::Channels& programme)
{
    bktest::Channels input = programme;
    for (auto& channel : input)
        channel.resize(channel.size() + kLatencyFrames, 0.0f);
    return input;
}

// One pass of the object over input in host blocks of blockFrames.
PassReadings runObjectPass(BKMivoDSP& dsp, const bktest::Channels& input, int blockFrames, bool correction)
{
    const size_t channels = input.size();
    const size_t total = input[0].size();
    PassReadings readings;
    readings.output.assign(channels, std::vector<float>(total, 0.0f));
    std::vector<float*> in(channels), out(channels);
    bktest::Channels block = input; // the host's buffers may be written; keep input as it is
    for (size_t done = 0; done < total; done += static_cast<size_t>(blockFrames))
    {
        const int frames = static_cast<int>(std::min<size_t>(static_cast<size_t>(blockFrames), total - done));
        for (size_t c = 0; c < channels; ++c)
        {
            in[c] = block[c].data() + done;
            out[c] = readings.output[c].data() + done;
        }
        dsp.Process(in.data(), out.data(), nullptr, nullptr, frames, nullptr, nullptr);
    }
    if (correction)
        dsp.EndCorrection();
    else
        dsp.EndAnalysis();
    int count = 0;
    const float* summary =
        dsp.GetDataArray(correction ? BKMivoDSP::kCorrectionSummary : BKMivoDSP::kAnalysisSummary, count);
    EXPECT_EQ(count, BKMivoDSP::kSummaryWordCount);
    if (summary != nullptr)
        std::memcpy(&readings.summary, summary, sizeof readings.summary);
    const float* radar = dsp.GetDataArray(correction ? BKMivoDSP::kProcessedRadar : BKMivoDSP::kSourceRadar, count);
    EXPECT_EQ(count, RadarHistory::kSlotCount);
    if (radar != nullptr && count == RadarHistory::kSlotCount)
        std::copy_n(radar, count, readings.radar.begin());
    return readings;
}

// The processor and two engines as the object is meant to drive them: the processor in one-second
// calls with the object's settings, the source engine on the input of the analysis pass, the
// processed engine on the output of the correction pass, each engine in one call per second.
class DirectMeasurement
{
public:
    DirectMeasurement(BKMivoDSP& dsp, int channels) : processor(CreateBKLoudnessProc())
    {
        const LoudnessProcFormat format{static_cast<float>(kRate), channels};
        const LoudnessProcSettings settings = makeLoudnessProcSettings(convertCorrectionSettings(dsp));
        EXPECT_EQ(processor->Configure(&format, &settings), BKLoudnessProcResult::Ok);
        LoudnessEngineConfig config{};
        EXPECT_TRUE(dsp.GetEngineConfig(0, config));
        for (LoudnessEngineHandle* engine : {&sourceEngine, &processedEngine})
        {
            CreateLoudnessEngine(engine);
            EXPECT_EQ(SetupLoudnessEngine(engine, kGatingMode, static_cast<float>(kRate), channels), kLoudnessEngineOk);
            EXPECT_EQ(ConfigureLoudnessEngine(engine, &config), kLoudnessEngineOk);
        }
    }
    ~DirectMeasurement()
    {
        DestroyLoudnessEngine(&sourceEngine);
        DestroyLoudnessEngine(&processedEngine);
        DestroyBKLoudnessProc(processor);
    }
    DirectMeasurement(const DirectMeasurement&) = delete;
    DirectMeasurement& operator=(const DirectMeasurement&) = delete;

    PassReadings runPass(const bktest::Channels& input, int mode, int lengthClass)
    {
        PassReadings readings;
        readings.output.assign(input.size(), {});
        current = &readings.output;
        EXPECT_EQ(processor->Begin(mode, &DirectMeasurement::collect, this), BKLoudnessProcResult::Ok);
        alignas(16) std::array<unsigned char, 80> scratch{};
        for (size_t done = 0; done < input[0].size(); done += kRate)
        {
            const int frames = static_cast<int>(std::min<size_t>(kRate, input[0].size() - done));
            std::vector<const float*> chunk;
            for (const auto& channel : input)
                chunk.push_back(channel.data() + done);
            EXPECT_EQ(processor->Process(chunk.data(), frames, scratch.data()), BKLoudnessProcResult::Ok);
        }
        LoudnessResults results{};
        processor->GetResults(mode, &results);
        processor->GetSummary(&readings.summary);

        LoudnessEngineHandle& engine = mode == 1 ? sourceEngine : processedEngine;
        const bktest::Channels& measured = mode == 1 ? input : readings.output;
        for (size_t done = 0; done < measured[0].size(); done += kRate)
        {
            const int frames = static_cast<int>(std::min<size_t>(kRate, measured[0].size() - done));
            std::vector<const float*> chunk;
            for (const auto& channel : measured)
                chunk.push_back(channel.data() + done);
            EXPECT_EQ(ProcessLoudnessEngine(&engine, chunk.data(), frames), kLoudnessEngineOk);
        }
        RadarHistoryView view{};
        EXPECT_EQ(GetRadarHistory(&engine, lengthClass, &view), kLoudnessEngineOk);
        if (view.values != nullptr)
            std::copy_n(view.values, RadarHistory::kSlotCount, readings.radar.begin());
        return readings;
    }

private:
    static std::int32_t collect(void* context, const float* const* processed, std::int32_t frames)
    {
        auto& output = *static_cast<DirectMeasurement*>(context)->current;
        for (size_t c = 0; c < output.size(); ++c)
            output[c].insert(output[c].end(), processed[c], processed[c] + frames);
        return 0;
    }

    BKLoudnessProc* processor;
    LoudnessEngineHandle sourceEngine;
    LoudnessEngineHandle processedEngine;
    bktest::Channels* current = nullptr;
};

// Bit for bit: the float's representation, so that a NaN or a signed zero counts too.
int samplesThatDiffer(const bktest::Channels& a, const bktest::Channels& b)
{
    int differing = 0;
    for (size_t c = 0; c < a.size(); ++c)
        for (size_t i = 0; i < a[c].size(); ++i)
            if (std::memcmp(&a[c][i], &b[c][i], sizeof(float)) != 0)
                ++differing;
    return differing;
}

class BKMivoDSPBlockPath : public testing::TestWithParam<BlockPathCase>
{
};

TEST_P(BKMivoDSPBlockPath, GivesWhatItsProcessorAndEnginesComputeBitForBit)
{
    const BlockPathCase& c = GetParam();
    // Pink noise 7 dB under the target with a loud second in the middle, so that the correction
    // both raises the level and has its limiter at work.
    bktest::Programme programme(kRate, c.channels);
    programme.pinkNoise(4.0, -30.0, 63u);
    for (auto& channel : programme.channels())
        for (size_t i = 2 * kRate; i < 3 * kRate; ++i)
            channel[i] *= 8.0f;
    const bktest::Channels input = withFlush(programme.channels());

    BKMivoDSP dsp(kRate, 256);
    dsp.SetChannels(c.channels, c.channels);
    // SMPTE/ITU: the host's 5.1 order is the processor's, so the direct run takes the same buffers.
    dsp.SetParameter(parameterId(ParamSurroundChannelOrder), 0.5);
    dsp.SetParameter(parameterId(ParamTarget), 0.45); // -23 LUFS
    dsp.SetActive(true);
    dsp.BeginAnalysis(static_cast<int>(programme.frames()));
    const PassReadings analysis = runObjectPass(dsp, input, c.hostBlockFrames, false);
    dsp.BeginCorrection();
    const PassReadings correction = runObjectPass(dsp, input, c.hostBlockFrames, true);

    DirectMeasurement direct(dsp, c.channels);
    const PassReadings directAnalysis = direct.runPass(input, 1, dsp.GetLengthClass());
    const PassReadings directCorrection = direct.runPass(input, 2, dsp.GetLengthClass());

    EXPECT_EQ(samplesThatDiffer(analysis.output, directAnalysis.output), 0) << "analysis output";
    EXPECT_EQ(samplesThatDiffer(correction.output, directCorrection.output), 0) << "corrected output";
    EXPECT_EQ(std::memcmp(&analysis.summary, &directAnalysis.summary, sizeof(LoudnessSummary)), 0);
    EXPECT_EQ(std::memcmp(&correction.summary, &directCorrection.summary, sizeof(LoudnessSummary)), 0);
    EXPECT_EQ(analysis.radar, directAnalysis.radar) << "source radar";
    EXPECT_EQ(correction.radar, directCorrection.radar) << "processed radar";
    // Not vacuous: the radars saw the programme, and the correction changed it.
    EXPECT_GT(*std::max_element(correction.radar.begin(), correction.radar.end()), RadarHistory::kEmptySlotDb);
    EXPECT_GT(samplesThatDiffer(correction.output, analysis.output), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Splits, BKMivoDSPBlockPath,
    testing::Values(BlockPathCase{{"StereoInOneSecondBlocks"}, 2, kRate},
                    BlockPathCase{{"StereoInOddBlocks"}, 2, 4097},
                    BlockPathCase{{"StereoInBlocksLongerThanASecondAndTheEnginesRoom"}, 2, kRate + 4801},
                    BlockPathCase{{"MonoInShortBlocks"}, 1, 100},
                    BlockPathCase{{"FivePointOneInOddBlocks"}, 6, 12345}),
    mivotest::CaseName());
} // namespace
