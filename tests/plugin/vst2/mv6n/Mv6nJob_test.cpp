// libMv6n.so as MivoHost meets it: the identity handshake, and whole jobs (analysis and correction
// of a noise programme, the results and the settings text) read back by libebur128.
#include "ContentTable.h"
#include "Ebur128Reference.h"
#include "IdealTruePeak.h"
#include "MivoHostJob.h"
#include "NamedCase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

using mivotest::MivoHostJob;

// Every byte of a zero-filled 256-byte buffer after the text: the text, then zeros to the end.
void expectTextInZeroFilledBuffer(const std::array<char, 256>& buffer, const std::string& text)
{
    EXPECT_EQ(std::string(buffer.data(), text.size()), text);
    for (std::size_t i = text.size(); i < buffer.size(); ++i)
        ASSERT_EQ(buffer[i], 0) << "byte " << i;
}

TEST(Mv6nHandshake, PassesMivoHostsIdentityCheck)
{
    mivotest::Mv6nInHost mv6n;
    const mivotest::HandshakeReading reading = mivotest::readHandshake(mv6n.effect);
    EXPECT_EQ(reading.identityAnswer, 1);
    expectTextInZeroFilledBuffer(reading.effectName, "Mv6n Sonequal");
    expectTextInZeroFilledBuffer(reading.vendor, "Brannock");
    expectTextInZeroFilledBuffer(reading.product, "Product Name");
    EXPECT_TRUE(reading.accepted());
}

// A programme of about 20 s (a second's fraction more, so that the last block is short).
constexpr double kProgrammeSeconds = 20.3;

// Pink noise at -30 LUFS with three one-frame bursts at -0.5 dBFS in the first channel: brought
// up to -23 LUFS they would reach about +6.5 dBTP without the limiter. They carry almost none of
// the programme's loudness (about 0.03 LU), so that limiting them leaves the integrated loudness
// where the analysis put it; longer bursts would lose their own share to the limiter.
bktest::Channels quietWithBursts(int rateHz, int channels, std::uint32_t seed)
{
    bktest::Programme programme(rateHz, channels);
    programme.pinkNoise(kProgrammeSeconds, -30.0, seed);
    bktest::scaleToLoudness(programme.channels(), rateHz, -30.0);
    for (double at : {4.5, 10.5, 16.5})
        programme.channels()[0][static_cast<std::size_t>(at * rateHz)] = 0.94f;
    return programme.channels();
}

bktest::Channels loud(int rateHz, int channels, std::uint32_t seed)
{
    bktest::Programme programme(rateHz, channels);
    programme.pinkNoise(kProgrammeSeconds, -16.0, seed);
    bktest::scaleToLoudness(programme.channels(), rateHz, -16.0);
    return programme.channels();
}

// The lag (in frames, output behind input) at which the output correlates best with the input,
// searched over +-maxLag within the first five seconds (or the whole, if shorter) of the first channel.
int bestLag(const std::vector<float>& input, const std::vector<float>& output, int rateHz, int maxLag)
{
    const auto span = static_cast<std::ptrdiff_t>(std::min<std::size_t>(5 * static_cast<std::size_t>(rateHz), std::min(input.size(), output.size())));
    int best = 0;
    double bestSum = -1e300;
    for (int lag = -maxLag; lag <= maxLag; ++lag) {
        double sum = 0.0;
        for (std::ptrdiff_t i = maxLag; i < span - maxLag; ++i)
            sum += static_cast<double>(input[static_cast<std::size_t>(i)]) * output[static_cast<std::size_t>(i + lag)];
        if (sum > bestSum) {
            bestSum = sum;
            best = lag;
        }
    }
    return best;
}

// A quiet stereo programme (-30 LUFS) whose hard-clipped full-band bursts, a few ms each, carry
// about 2.4 LU of its loudness: the limiter must take them down by several dB and the gain make
// up what it takes.
bktest::Channels clippedBursts(int rateHz, int /*channels*/, std::uint32_t /*seed*/)
{
    return bktest::quietWithClippedBursts(rateHz).channels();
}

struct JobCase : mivotest::NamedCase {
    int rateHz;
    int channels;
    bktest::Channels (*build)(int rateHz, int channels, std::uint32_t seed);
};

class Mv6nJob : public testing::TestWithParam<JobCase> {
protected:
    mivotest::Mv6nInHost mv6n;
};

// Five-channel programmes are in the host's order of "EBU R128 Normal" (SMPTE: L R C LFE Ls Rs),
// which is also the order libebur128 is told.
TEST_P(Mv6nJob, BringsTheProgrammeToTheTargetAndReportsIt)
{
    const JobCase& c = GetParam();
    const bktest::Channels programme = c.build(c.rateHz, c.channels, c.build == loud ? 22u : 21u);
    ASSERT_TRUE(mivotest::readHandshake(mv6n.effect).accepted());
    mivotest::startAsMivoHost(mv6n.effect, mivotest::kEbuR128NormalProgram);

    MivoHostJob job(mv6n.effect, programme, c.rateHz);
    job.start();
    const mivotest::JobResult result = job.run();

    EXPECT_EQ(result.latencyFrames, bktest::expectedLatency(c.rateHz));
    ASSERT_EQ(result.output.size(), programme.size());
    for (std::size_t channel = 0; channel < programme.size(); ++channel)
        ASSERT_EQ(result.output[channel].size(), programme[channel].size()) << "channel " << channel;

    const bktest::Ebur128Reading reading = bktest::readWithEbur128(result.output, c.rateHz);
    EXPECT_NEAR(reading.integratedLufs, -23.0, 0.1);
    EXPECT_LE(reading.truePeakDbtp, -1.0);
    EXPECT_LE(bktest::amplitudeToDb(bktest::idealTruePeak(result.output)), -1.0 + 1e-3);
    EXPECT_EQ(bestLag(programme[0], result.output[0], c.rateHz, 2 * result.latencyFrames), 0);

    EXPECT_EQ(result.resultsAnswer, 1);
    EXPECT_NEAR(result.summary[0], reading.integratedLufs, 0.1);
    for (int word = 2; word <= 7; ++word)
        EXPECT_LE(result.summary[static_cast<std::size_t>(word)], -1.0f) << "true peak word " << word;
    std::uint32_t warning = 0;
    std::memcpy(&warning, &result.summary[17], sizeof warning);
    EXPECT_EQ(warning, 0u);

    EXPECT_EQ(result.settingsAnswer, 1);
    EXPECT_NE(result.settingsText.find("ParamValues: -23.00; "), std::string::npos) << result.settingsText;
}

INSTANTIATE_TEST_SUITE_P(Programmes, Mv6nJob,
                         testing::Values(JobCase{{"StereoQuietWithBursts48000"}, 48000, 2, quietWithBursts},
                                         JobCase{{"StereoLoud48000"}, 48000, 2, loud},
                                         JobCase{{"FivePointOneQuietWithBursts48000"}, 48000, 6, quietWithBursts},
                                         JobCase{{"FivePointOneLoud48000"}, 48000, 6, loud},
                                         JobCase{{"StereoQuietWithBursts44100"}, 44100, 2, quietWithBursts},
                                         JobCase{{"StereoLoud44100"}, 44100, 2, loud},
                                         JobCase{{"StereoClippedFullBandBursts48000"}, 48000, 2, clippedBursts}),
                         mivotest::CaseName());

} // namespace
