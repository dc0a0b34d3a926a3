// True peak as an ideal reconstruction sees it: the analysis summary, the corrected output and
// the warning bit against an independent reference, on content that reaches up to the Nyquist
// frequency (near-Nyquist tones with and without abrupt edges, near-Nyquist bursts, hard-clipped
// noise, a clipped master, and such content limited far deeper than 12 dB), at every supported rate
// and with both limiter profiles.
#include "CorrectionPlan.h"
#include "DeepProgrammes.h"
#include "Ebur128Reference.h"
#include "IdealTruePeak.h"
#include "LimiterProfile.h"
#include "LoudnessMeter.h"
#include "LoudnessUnits.h"
#include "SanitizedSample.h"
#include "SteadyTone.h"
#include "TestSignals.h"
#include "TruePeakLimiter.h"
#include "TruePeakMeter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <numbers>
#include <random>
#include <string>
#include <utility>

namespace {

using bktest::amplitudeToDb;
using bktest::Channels;
using bktest::ProcessorDriver;

// Programmes last at least half a second: integrated loudness needs a 400 ms block.

// Abrupt: the tone starts and stops at full level; faded: 5 ms raised-cosine ends.
void nearNyquistSine(bktest::Programme& p, double fraction, bool abrupt)
{
    p.sine(fraction * p.rate(), 0.5, 0.0, 0.3);
    if (!abrupt)
        bktest::fadeInAndOut(p, 0.005);
}

// 40-sample full-scale tone bursts cut on and off, between stretches of silence.
void nearNyquistBursts(bktest::Programme& p)
{
    for (double fraction : {0.46, 0.48, 0.49, 0.47, 0.49, 0.46, 0.48, 0.49, 0.47, 0.48}) {
        p.silence(0.05);
        const int64_t start = p.frames();
        p.silence(40.0 / p.rate());
        for (int i = 0; i < 40; ++i)
            p.channels()[0][static_cast<size_t>(start + i)] = static_cast<float>(std::sin(2.0 * std::numbers::pi * fraction * i + 0.7));
    }
    p.silence(0.05);
}

// Noise band-limited to 0.44 of the rate at -6 dBFS RMS, hard-clipped at its RMS level.
void hardClippedNoise(bktest::Programme& p)
{
    p.bandLimitedNoise(0.5, -6.0, 11);
    for (float& x : p.channels()[0])
        x = std::clamp(x, -0.5f, 0.5f);
}

// Pink noise, low sines and decaying kicks, driven 12 dB into clipping at full scale.
void clippedMaster(bktest::Programme& p)
{
    p.pinkNoise(0.5, -20.0, 21);
    std::vector<float>& x = p.channels()[0];
    const double rate = p.rate();
    for (size_t i = 0; i < x.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        const double low = 0.15 * std::sin(2.0 * std::numbers::pi * 55.0 * t) + 0.1 * std::sin(2.0 * std::numbers::pi * 110.0 * t + 1.0);
        const double sinceKick = std::fmod(t, 0.125);
        const double kick = 0.4 * std::exp(-sinceKick * 20.0)
                            * std::sin(2.0 * std::numbers::pi * (60.0 * sinceKick + 200.0 * sinceKick * std::exp(-sinceKick * 30.0)));
        const double driven = (x[i] + low + kick) * bktest::dbToAmplitude(12.0);
        x[i] = static_cast<float>(std::clamp(driven, -1.0, 1.0));
    }
}

struct Signal {
    std::string name;
    std::function<void(bktest::Programme&)> build;
};

const std::vector<Signal>& signals()
{
    static const std::vector<Signal> all = {
        {"Sine045Faded", [](bktest::Programme& p) { nearNyquistSine(p, 0.45, false); }},
        {"Sine047Abrupt", [](bktest::Programme& p) { nearNyquistSine(p, 0.47, true); }},
        {"Sine049Faded", [](bktest::Programme& p) { nearNyquistSine(p, 0.49, false); }},
        {"Sine049Abrupt", [](bktest::Programme& p) { nearNyquistSine(p, 0.49, true); }},
        {"NearNyquistBursts", nearNyquistBursts},
        {"HardClippedNoise", hardClippedNoise},
        {"ClippedMaster", clippedMaster},
    };
    return all;
}

struct ReferenceCase {
    std::string name;
    const Signal* signal;
    int rate;
    int32_t profile;
};

class TruePeakAgainstIdeal : public testing::TestWithParam<ReferenceCase> {};

// The threshold is set 12 dB below the source's crest (true peak over integrated loudness) and the
// target to 0 LUFS, so the gain drives the source's peak 12 dB into the limiter where more drive
// still buys loudness.
TEST_P(TruePeakAgainstIdeal, SummaryOutputAndWarningAgreeWithTheReference)
{
    const ReferenceCase& c = GetParam();
    bktest::Programme programme(c.rate, 1);
    c.signal->build(programme);
    // Both profiles measure the same source: its readings are kept.
    static std::map<std::string, std::pair<double, double>> sourceReadings;
    const std::string key = c.signal->name + std::to_string(c.rate);
    if (sourceReadings.count(key) == 0)
        sourceReadings[key] = {amplitudeToDb(bktest::idealTruePeak(programme.channels()[0])),
                               bktest::readWithEbur128(programme.channels(), c.rate).integratedLufs};
    const double sourcePeakDb = sourceReadings[key].first;
    const double crestDb = sourcePeakDb - sourceReadings[key].second;
    LoudnessProcSettings settings = bktest::defaultSettings();
    settings.targetLoudnessLufs = 0.0f;
    settings.limiterProfile = c.profile;
    settings.truePeakThresholdDbtp = static_cast<float>(std::clamp(std::round(2.0 * (crestDb - 12.0)) / 2.0, -12.0, 0.0));
    const double threshold = settings.truePeakThresholdDbtp;

    ProcessorDriver driver;
    ASSERT_EQ(driver.configure(c.rate, 1, settings), BKLoudnessProcResult::Ok);
    driver.run(1, programme.channels(), c.rate, {4801, 13});
    EXPECT_NEAR(driver.summary().truePeakDbtp[0], sourcePeakDb, 0.05) << "analysis";

    const Channels corrected = driver.correct(programme.channels(), c.rate, {4801, 13});
    const LoudnessSummary s = driver.summary();
    const double outputPeakDb = amplitudeToDb(bktest::idealTruePeak(corrected[0]));
    EXPECT_LE(outputPeakDb, threshold + 1e-3) << "threshold " << threshold;
    // Where more drive buys the output no loudness (steady tones, hard-clipped noise), the plan stops
    // where the limiter starts and says the target is out of reach: the drive is the plan's, not 12 dB.
    if (!(s.warningBits & LoudnessWarningTargetUnreachable)) {
        EXPECT_LT(s.maxLimiterReductionDb, -6.0f) << "the limiter should carry most of the drive";
    }
    // The output meter reads the limited output at most its tolerance (0.05 dB) under the ideal
    // reconstruction, and the warning comes on that much under the threshold: an output over the
    // threshold always warns; one clear of the tolerance and of what the meter may read above the
    // ideal does not.
    EXPECT_GE(s.truePeakDbtp[0], outputPeakDb - 0.05) << "correction";
    EXPECT_LE(s.truePeakDbtp[0], outputPeakDb + 0.1) << "correction";
    const bool warned = ((s.warningBits & ~LoudnessWarningFlag) & LoudnessWarningTruePeakOverThreshold) != 0;
    if (outputPeakDb <= threshold - 0.15) {
        EXPECT_FALSE(warned);
    }
    if (outputPeakDb > threshold) {
        EXPECT_TRUE(warned);
    }
}

std::vector<ReferenceCase> referenceCases()
{
    std::vector<ReferenceCase> cases;
    for (const Signal& signal : signals())
        for (int rate : {44100, 48000, 96000})
            for (int32_t profile : {0, 1})
                cases.push_back({signal.name + "_" + std::to_string(rate) + (profile == 0 ? "_LinearPcm" : "_Ac3Protect"), &signal, rate, profile});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Signals, TruePeakAgainstIdeal, testing::ValuesIn(referenceCases()),
                         [](const testing::TestParamInfo<ReferenceCase>& info) { return info.param.name; });

// The warning bit follows the output's true peak as the reference reads it: a clipped master
// 0.1 dB above the threshold warns, 0.1 dB below does not. A meter that followed a short
// reconstruction read such material up to 0.15 dB low and missed the first.
TEST(TruePeakWarning, FollowsTheReferenceOnClippedMaterial)
{
    constexpr int rate = 48000;
    const std::optional<bkloudness::ProcessorFormat> format = bkloudness::makeProcessorFormat({static_cast<float>(rate), 1});
    ASSERT_TRUE(format);
    bkloudness::CorrectionSettings settings;
    settings.thresholdDbtp = -1.0;
    for (double offsetDb : {0.1, -0.1}) {
        bktest::Programme programme(rate, 1);
        clippedMaster(programme);
        std::vector<float>& x = programme.channels()[0];
        const double scale = bktest::dbToAmplitude(settings.thresholdDbtp + offsetDb - amplitudeToDb(bktest::idealTruePeak(x)));
        for (float& v : x)
            v = static_cast<float>(v * scale);
        bkloudness::LoudnessMeter meter;
        meter.prepare(*format);
        const float* channels[1] = {x.data()};
        meter.process(channels, static_cast<int>(x.size()));
        const bool warned = (bkloudness::checkCorrectedOutput(meter.measure(), settings) & LoudnessWarningTruePeakOverThreshold) != 0;
        EXPECT_EQ(warned, offsetDb > 0.0) << "offset " << offsetDb << " dB";
    }
}

double meterPeak(const std::vector<float>& x, bkloudness::TruePeakMeter::Work* work = nullptr)
{
    bkloudness::TruePeakMeter meter;
    meter.prepare(48000, 48000.0);
    for (size_t done = 0; done < x.size();) {
        const size_t n = std::min<size_t>(48000, x.size() - done);
        meter.process(x.data() + done, static_cast<int>(n));
        done += n;
    }
    const double peak = meter.truePeak();
    if (work != nullptr)
        *work = meter.work();
    return peak;
}

// Limited far deeper than 12 dB, near-band-edge content (21 kHz bursts in pink noise, full-band
// noise beside a full-scale tone) and clipped content keep lobes that the cheap climb under-reads
// by more than on the source: the meter read 21 kHz bursts limited 24-40 dB at 48 kHz 0.08 dB under
// an ideal reconstruction. The limiter runs here with its ceiling at -1 dBTP and no programme
// margin; the output meter must read the output within its tolerance (0.05 dB) of the ideal, and
// an output whose ideal true peak passes the threshold by 0.01 dB must warn, one 0.2 dB under it
// must not.
struct DeepLimitedCase {
    std::string name;
    std::function<bktest::Programme(int)> build;
    int rate;
    LoudnessLimiterProfile profile;
    double driveDb;   // the gained source's true peak over the limiter's ceiling
    double meterToleranceDb;   // how far under the ideal reconstruction the meter may read
};

std::vector<float> limitWithoutMargin(const std::vector<float>& x, int rate, double gainDb, double ceilingDbtp, LoudnessLimiterProfile profile)
{
    const int latency = bktest::expectedLatency(rate);
    bkloudness::TruePeakLimiter limiter;
    EXPECT_TRUE(limiter.prepare(rate, 1, rate, latency));
    limiter.start(bkloudness::dbToAmplitude(ceilingDbtp), bkloudness::limiterProfile(profile));
    std::vector<float> input = x;
    input.insert(input.end(), static_cast<size_t>(latency), 0.0f);
    std::vector<float> output(input.size());
    for (size_t done = 0; done < input.size();) {
        const int n = static_cast<int>(std::min<size_t>(input.size() - done, 4801));
        const float* in[1] = {input.data() + done};
        float* out[1] = {output.data() + done};
        limiter.process(in, n, static_cast<float>(bkloudness::dbToAmplitude(gainDb)), out);
        done += static_cast<size_t>(n);
    }
    return {output.begin() + latency, output.end()};
}

class DeepLimitedOutput : public testing::TestWithParam<DeepLimitedCase> {};

TEST_P(DeepLimitedOutput, MeterReadsWithinItsToleranceAndWarnsWhenTheIdealPassesTheThreshold)
{
    const DeepLimitedCase& c = GetParam();
    const bktest::Programme programme = c.build(c.rate);
    const std::vector<float>& x = programme.channels()[0];
    constexpr double ceilingDbtp = -1.0;
    const double gainDb = ceilingDbtp + c.driveDb - amplitudeToDb(bktest::idealTruePeak(x));
    const std::vector<float> out = limitWithoutMargin(x, c.rate, gainDb, ceilingDbtp, c.profile);
    const double idealDb = amplitudeToDb(bktest::idealTruePeak(out));

    const std::optional<bkloudness::ProcessorFormat> format = bkloudness::makeProcessorFormat({static_cast<float>(c.rate), 1});
    ASSERT_TRUE(format);
    bkloudness::LoudnessMeter meter;
    meter.prepare(*format);
    for (size_t done = 0; done < out.size();) {
        const int n = static_cast<int>(std::min<size_t>(out.size() - done, 4799));
        const float* channels[1] = {out.data() + done};
        meter.process(channels, n);
        done += static_cast<size_t>(n);
    }
    const bkloudness::LoudnessMeasurement measured = meter.measure();
    const double meterDb = amplitudeToDb(measured.truePeak[0]);
    EXPECT_GE(meterDb, idealDb - c.meterToleranceDb) << "the meter under-reads the limited output";
    EXPECT_LE(meterDb, idealDb + 0.1) << "the meter over-reads the limited output";

    bkloudness::CorrectionSettings settings;
    settings.targetLufs = measured.integrated.lufs;
    for (const double belowIdealDb : {0.01, -0.2}) {
        settings.thresholdDbtp = idealDb - belowIdealDb;
        const bool warned = (bkloudness::checkCorrectedOutput(measured, settings) & LoudnessWarningTruePeakOverThreshold) != 0;
        EXPECT_EQ(warned, belowIdealDb > 0.0) << "threshold " << settings.thresholdDbtp << " dBTP, ideal " << idealDb << ", meter " << meterDb;
    }
}

std::vector<DeepLimitedCase> deepLimitedCases()
{
    auto mono = [](void (*build)(bktest::Programme&)) {
        return [build](int rate) {
            bktest::Programme p(rate, 1);
            build(p);
            return p;
        };
    };
    struct Source {
        std::string name;
        std::function<bktest::Programme(int)> build;
        double meterToleranceDb;
    };
    // Saturated full-band noise keeps energy up to the Nyquist frequency, beyond the long kernel's
    // passband: the meter reads it up to 0.055 dB under the ideal reconstruction, as it does when
    // every candidate is refined. Such an output 0.01 dB over the threshold still warns.
    const Source programmes[] = {
        {"HighBurstsInPinkNoise", bktest::highBurstsInPinkNoise, 0.05},
        {"ToneAlternatingWithNoise", bktest::toneAlternatingWithNoise, 0.05},
        {"HardClippedNoise", mono(hardClippedNoise), 0.05},
        {"ClippedMaster", mono(clippedMaster), 0.05},
        {"SaturatedPinkNoise", bktest::saturatedPinkNoise, 0.06},
    };
    std::vector<DeepLimitedCase> cases;
    for (const Source& p : programmes) {
        for (int rate : {44100, 48000, 96000})
            for (LoudnessLimiterProfile profile : {LoudnessLimiterProfile::LinearPcm, LoudnessLimiterProfile::Ac3Protect})
                cases.push_back({p.name + "_Drive24dB_" + std::to_string(rate) + (profile == LoudnessLimiterProfile::LinearPcm ? "_LinearPcm" : "_Ac3Protect"),
                                 p.build, rate, profile, 24.0, p.meterToleranceDb});
        cases.push_back({p.name + "_Drive40dB_48000_LinearPcm", p.build, 48000, LoudnessLimiterProfile::LinearPcm, 40.0, p.meterToleranceDb});
    }
    return bktest::rowsThatRunHere(std::move(cases));
}

INSTANTIATE_TEST_SUITE_P(Programmes, DeepLimitedOutput, testing::ValuesIn(deepLimitedCases()),
                         [](const testing::TestParamInfo<DeepLimitedCase>& info) { return info.param.name; });

// The cost of a steady tone must not grow with its length: beyond the stretches near its ends its
// lobes are left to the tone's fitted amplitude, so a 2 s tone is refined no more often than a
// 0.1 s one, at any frequency; and the reading stays exact.
class SteadyToneCost : public testing::TestWithParam<double> {};

TEST_P(SteadyToneCost, LongToneIsRefinedNoMoreThanAShortOne)
{
    const double fraction = GetParam();
    auto tone = [&](double seconds) {
        bktest::Programme p(48000, 1);
        p.sine(fraction * 48000, seconds, -0.5, 0.2);
        return p.channels()[0];
    };
    bkloudness::TruePeakMeter::Work shortWork, longWork;
    const std::vector<float> shortTone = tone(0.1), longTone = tone(2.0);
    meterPeak(shortTone, &shortWork);
    const double peak = meterPeak(longTone, &longWork);
    EXPECT_LE(longWork.longClimbs, shortWork.longClimbs + 20);
    EXPECT_LE(longWork.cheapClimbs, shortWork.cheapClimbs + 200);
    EXPECT_GT(longWork.steadyBlocks, 2700);
    EXPECT_NEAR(amplitudeToDb(peak), amplitudeToDb(bktest::idealTruePeak(longTone)), 0.05);
}

INSTANTIATE_TEST_SUITE_P(Frequencies, SteadyToneCost, testing::Values(1000.0 / 48000, 15000.0 / 48000, 21000.0 / 48000, 0.49),
                         [](const testing::TestParamInfo<double>& info) {
                             return "Rate" + std::to_string(static_cast<int>(std::lround(info.param * 1000))) + "Permille";
                         });

// Near the ends of a full-scale tone the ringing of its abrupt start and end reads up to 0.7 dB
// over the tone, and the tone's lobes there, which are not left to the fit, come within 8 % of
// that running peak. Where nothing lies near the Nyquist frequency the cheap reading is close
// enough that they need no long climb: a 15 kHz tone at phase 0.3 took 664 long climbs for its
// ends, 44 now (a 1 kHz tone, whose ringing reads only 0.02 dB over it, takes 138: its lobes come
// that close). The reading stays that of an ideal reconstruction.
struct ToneEndsCase {
    std::string name;
    double hz;
    double phase;
};

class AbruptToneEnds : public testing::TestWithParam<ToneEndsCase> {};

TEST_P(AbruptToneEnds, FewLongClimbsAndAnExactReading)
{
    const ToneEndsCase& c = GetParam();
    bktest::Programme p(48000, 1);
    p.sine(c.hz, 2.0, 0.0, c.phase);
    const std::vector<float>& x = p.channels()[0];
    bkloudness::TruePeakMeter::Work work;
    const double peak = meterPeak(x, &work);
    EXPECT_LE(work.longClimbs, 160);
    EXPECT_NEAR(amplitudeToDb(peak), amplitudeToDb(bktest::idealTruePeak(x)), 0.01);
}

INSTANTIATE_TEST_SUITE_P(Tones, AbruptToneEnds,
                         testing::Values(ToneEndsCase{"Tone1kHz", 1000.0, 0.3}, ToneEndsCase{"Tone15kHz", 15000.0, 0.0},
                                         ToneEndsCase{"Tone15kHzPhase03", 15000.0, 0.3}, ToneEndsCase{"Tone21kHzPhase03", 21000.0, 0.3}),
                         [](const testing::TestParamInfo<ToneEndsCase>& info) { return info.param.name; });

// The fit admits a tone exactly and refuses what would make its amplitude wrong.
struct FitCase {
    std::string name;
    double fraction;
    double offset;        // added DC, in units of the amplitude
    double secondLevel;   // amplitude of a second tone at 1.1 times the frequency
    bool steady;
};

class ToneFitCases : public testing::TestWithParam<FitCase> {};

TEST_P(ToneFitCases, AdmitsOnlyASingleSteadyTone)
{
    const FitCase& c = GetParam();
    std::vector<float> x(96);
    for (size_t i = 0; i < x.size(); ++i) {
        const double k = static_cast<double>(i);
        x[i] = static_cast<float>(0.8 * (std::sin(2.0 * std::numbers::pi * c.fraction * k + 0.4) + c.offset
                                         + c.secondLevel * std::sin(2.0 * std::numbers::pi * 1.1 * c.fraction * k)));
    }
    const bkloudness::ToneFit fit = bkloudness::fitTone(x.data() + 32, 32);
    EXPECT_EQ(fit.steady, c.steady);
    if (c.steady) {
        EXPECT_NEAR(std::sqrt(fit.peakSquared), 0.8, 0.8e-4);
        EXPECT_NEAR(fit.cosine, std::cos(2.0 * std::numbers::pi * c.fraction), 1e-5);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ToneFitCases,
                         testing::Values(FitCase{"ToneAt2Percent", 0.02, 0.0, 0.0, true}, FitCase{"ToneAtAQuarter", 0.25, 0.0, 0.0, true},
                                         FitCase{"ToneAt49Percent", 0.49, 0.0, 0.0, true},
                                         FitCase{"TooCloseToDc", 0.005, 0.0, 0.0, false},
                                         FitCase{"OffsetOfOnePercent", 0.25, 0.01, 0.0, false},
                                         FitCase{"SecondToneAtMinus40dB", 0.25, 0.0, 0.01, false}),
                         [](const testing::TestParamInfo<FitCase>& info) { return info.param.name; });

// The near-Nyquist share that sets the limiter's margin is the energy of the samples with every
// other sign flipped, filtered by the 31-tap triangle that two 16-sample moving sums make, over
// 65536 times the block's energy: read here by that filter directly, in long double.
TEST(ToneFit, NearNyquistShareIsTheTriangleFilteredEnergyOfTheAlternatingSamples)
{
    std::mt19937 random(58);
    std::normal_distribution<double> noise(0.0, 0.2);
    struct Signal {
        const char* name;
        std::function<double(double)> at;
    };
    const std::vector<Signal> signals = {
        {"noise", [&](double) { return noise(random); }},
        {"tone at 0.49 of the rate", [](double k) { return 0.7 * std::sin(2.0 * std::numbers::pi * 0.49 * k + 0.3); }},
        {"tone at 0.47 of the rate", [](double k) { return 0.7 * std::sin(2.0 * std::numbers::pi * 0.47 * k); }},
        {"clipped noise", [&](double) { return std::clamp(4.0 * noise(random), -0.5, 0.5); }},
        {"low tone", [](double k) { return 0.5 * std::sin(2.0 * std::numbers::pi * 0.01 * k); }},
    };
    for (const Signal& signal : signals) {
        std::vector<float> x(160);
        for (size_t i = 0; i < x.size(); ++i)
            x[i] = static_cast<float>(signal.at(static_cast<double>(i)));
        for (const int count : {32, 31, 64}) {
            const float* block = x.data() + 40;
            long double filtered = 0.0L, energy = 0.0L;
            for (int e = 0; e < count; ++e) {
                long double sum = 0.0L;
                for (int k = 0; k <= 30; ++k) {
                    const int j = e - k;
                    const long double alternating = (j & 1) != 0 ? -static_cast<long double>(block[j]) : block[j];
                    sum += std::min(k + 1, 31 - k) * alternating;
                }
                filtered += sum * sum;
                energy += static_cast<long double>(block[e]) * block[e];
            }
            const double expected = std::min(1.0, static_cast<double>(filtered / (65536.0L * energy)));
            const bkloudness::ToneFit fit = bkloudness::fitTone(block, count);
            EXPECT_NEAR(fit.highShare, expected, 1e-12 + 1e-9 * expected) << signal.name << ", " << count << " samples";
            EXPECT_NEAR(fit.energy, static_cast<double>(energy), 1e-12 * static_cast<double>(energy)) << signal.name;
        }
    }
}

} // namespace

