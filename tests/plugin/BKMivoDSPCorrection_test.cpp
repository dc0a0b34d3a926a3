// The correction DSP object over the real loudness processor and measurement engines, driven as
// MivoHost drives it (one-second blocks, the latency flushed and dropped), read by libebur128.
#include "BKMivoDSP.h"
#include "CountedAllocations.h"
#include "Ebur128Reference.h"
#include "NamedCase.h"
#include "ProductParameters.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{
constexpr int kRate = 48000;
constexpr int kLatencyFrames = 31; // the processor's delay at 48 kHz

struct CorrectionCase : mivotest::NamedCase
{
    int channels;
};

class BKMivoDSPCorrection : public testing::TestWithParam<CorrectionCase>
{
protected:
    // Runs one pass over programme (followed by flushFrames silent frames) in one-second blocks
    // and returns the output. allocations receives what Process allocated.
    static bktest::Channels runPass(BKMivoDSP& dsp, const bktest::Channels& programme, int flushFrames,
                                    long& allocations)
    {
        const size_t channels = programme.size();
        const size_t total = programme[0].size() + static_cast<size_t>(flushFrames);
        bktest::Channels input(channels, std::vector<float>(total, 0.0f));
        for (size_t c = 0; c < channels; ++c)
            std::copy(programme[c].begin(), programme[c].end(), input[c].begin());
        bktest::Channels output(channels, std::vector<float>(total, 0.0f));
        std::vector<float*> in(channels), out(channels);
        allocations = 0;
        for (size_t done = 0; done < total; done += kRate)
        {
            const int frames = static_cast<int>(std::min<size_t>(kRate, total - done));
            for (size_t c = 0; c < channels; ++c)
            {
                in[c] = input[c].data() + done;
                out[c] = output[c].data() + done;
            }
            const long before = allocationCount.load();
            dsp.Process(in.data(), out.data(), nullptr, nullptr, frames, nullptr, nullptr);
            allocations += allocationCount.load() - before;
        }
        return output;
    }
};

TEST_P(BKMivoDSPCorrection, BringsNoiseToTheTargetWithoutAllocatingWhileProcessing)
{
    const int channels = GetParam().channels;
    bktest::Programme programme(kRate, channels);
    programme.pinkNoise(12.0, -30.0, 18u);
    bktest::scaleToLoudness(programme.channels(), kRate, -30.0);
    const auto frames = static_cast<int>(programme.frames());

    BKMivoDSP dsp(kRate, 256);
    dsp.SetChannels(channels, channels);
    dsp.SetParameter(parameterId(ParamTarget), 0.45); // -23 LUFS
    dsp.SetActive(true);

    long allocations = 0;
    dsp.BeginAnalysis(frames);
    runPass(dsp, programme.channels(), 0, allocations);
    EXPECT_EQ(allocations, 0) << "analysis pass";
    dsp.EndAnalysis();
    dsp.BeginCorrection();
    bktest::Channels corrected = runPass(dsp, programme.channels(), kLatencyFrames, allocations);
    EXPECT_EQ(allocations, 0) << "correction pass";
    dsp.EndCorrection();

    for (auto& channel : corrected)
        channel.erase(channel.begin(), channel.begin() + kLatencyFrames);
    EXPECT_NEAR(bktest::readWithEbur128(corrected, kRate).integratedLufs, -23.0, 0.1);

    int count = 0;
    const float* analysis = dsp.GetDataArray(BKMivoDSP::kAnalysisSummary, count);
    ASSERT_EQ(count, 19);
    EXPECT_NEAR(analysis[0], -30.0, 0.1);
    const float* correction = dsp.GetDataArray(BKMivoDSP::kCorrectionSummary, count);
    ASSERT_EQ(count, 19);
    EXPECT_NEAR(correction[0], -23.0, 0.1);
    EXPECT_EQ(dsp.GetAnalysisStatus(), 0.0f);
    EXPECT_EQ(dsp.GetCorrectionStatus(), 0.0f);

    // The engines measured the source in the analysis pass and the corrected output in the
    // correction pass: the loudest short-term values of their radars lie near -30 and -23.
    const float* source = dsp.GetDataArray(BKMivoDSP::kSourceRadar, count);
    ASSERT_EQ(count, 360);
    EXPECT_NEAR(*std::max_element(source, source + 360), -30.0, 1.5);
    const float* processed = dsp.GetDataArray(BKMivoDSP::kProcessedRadar, count);
    ASSERT_EQ(count, 360);
    EXPECT_NEAR(*std::max_element(processed, processed + 360), -23.0, 1.5);
}

INSTANTIATE_TEST_SUITE_P(Noise, BKMivoDSPCorrection,
                         testing::Values(CorrectionCase{{"Stereo"}, 2}, CorrectionCase{{"FivePointOne"}, 6}),
                         mivotest::CaseName());
} // namespace
