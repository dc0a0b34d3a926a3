// The loudness algorithm run as the engine runs it (through SRAlgorithmManager,
// direct updates, the class's own mode): timing, channel routing, the rate
// groups, splitting, non-finite input and the measurement's own constants.

#include "LoudnessGraphRig.h"

#include "Algo_LoudnessDescriptorsTruepeak.h"
#include "BlocksAux.h"
#include "Bs1770Reference.h"
#include "LoudnessModes.h"
#include "SRDataObject.h"
#include "SRSocket.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <limits>
#include <numbers>
#include <ostream>
#include <string>
#include <vector>

namespace
{
// Drives the loudness algorithm through LoudnessGraphRig, which feeds host-channel buffers to
// SRAlgorithmManager and collects every descriptor output per frame. The tests check timing,
// routing, rate-group periods, call splitting, empty calls, non-finite input, measurement
// constants and the run loop's countdowns. Most tests compare two fresh rigs bit for bit through
// firstDifference, so both start from the same state and see identical signals except for the one
// thing under test. The four references pick classes by position in kLoudnessVariants; the gating
// periods below tie them to 44.1, 48, 88.2 and 96 kHz.
const LoudnessVariant& k44 = kLoudnessVariants[0];
const LoudnessVariant& k48 = kLoudnessVariants[1];
const LoudnessVariant& k88 = kLoudnessVariants[2];
const LoudnessVariant& k96 = kLoudnessVariants[3];

// Rounds to the nearest frame, so framesOf(0.55, k48) is 26400 and framesOf(1.1, k44) is 48510.
int framesOf(double seconds, const LoudnessVariant& variant)
{
    return static_cast<int>(std::lround(seconds * variant.sampleRateHz));
}

std::string className(const LoudnessVariant& variant)
{
    // Drops the first 33 characters of the algorithm name, leaving the class suffix used as the
    // gtest parameter name.
    return std::string(variant.algorithmName).substr(33);
}

bool sameBits(float a, float b)
{
    // Compares bit patterns, not values, so an identical NaN matches itself and -0.0 differs from
    // 0.0; the bit-exact tests depend on this.
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// The first frame at which two traces of one output differ, or -1.
long firstDifference(const std::vector<float>& a, const std::vector<float>& b)
{
    // Walks only a's length, so callers pass traces of equal size, as two runs of equally long
    // signals give.
    for (std::size_t i = 0; i < a.size(); ++i)
    {
        if (!sameBits(a[i], b[i]))
            return static_cast<long>(i);
    }
    return -1;
}

void expectSameTraces(const DescriptorTrace<float>& actual, const DescriptorTrace<float>& expected)
{
    // Reports each output on its own, so one differing descriptor does not hide another.
    for (int j = 0; j < kDescriptors; ++j)
        EXPECT_EQ(firstDifference(actual[j], expected[j]), -1) << "output " << j;
}

// --- Timing and routing ---------------------------------------------------

TEST(LoudnessGraphRun, OutputsStartAtTheInitialValuesAndOutput16StaysZero)
{
    // Noise on every channel shows that output 16 stays zero whatever the input.
    LoudnessGraphRig rig(k48);
    HostSignal<float> signal = silence(framesOf(1.0, k48));
    for (int c = 0; c < kHostChannels; ++c)
        addNoise(signal, c, 0.2, 100 + c);
    const DescriptorTrace<float> trace = rig.Run(signal);
    // Every output before LoudnessOutputConstantZero must read -120 on frame 0, before any pass
    // result can be read.
    for (int j = 0; j < LoudnessOutputConstantZero; ++j)
        EXPECT_EQ(trace[j][0], -120.0f) << "output " << j;
    // ASSERT stops at the first non-zero frame rather than reporting every frame.
    for (float value : trace[LoudnessOutputConstantZero])
        ASSERT_EQ(value, 0.0f);
}

class ImpulseTiming : public ::testing::TestWithParam<LoudnessVariant>
{
};

TEST_P(ImpulseTiming, AnImpulseOnChannel1ReachesItsLevelTwoFramesLater)
{
    LoudnessGraphRig rig(GetParam());
    // Four frames are enough: the impulse's level appears at frame 2.
    HostSignal<float> signal = silence(4);
    // Full-scale impulse on frame 0 of host channel 0, which feeds channel level 1.
    signal[0][0] = 1.0f;
    const DescriptorTrace<float> trace = rig.Run(signal);
    const std::vector<float>& level1 = trace[LoudnessOutputChannelLevel1];
    EXPECT_EQ(level1[0], -120.0f); // the mode's initial value
    EXPECT_EQ(level1[1], -300.0f); // the first pass saw the zero frame: 20 log10(0 + 1e-15)
    EXPECT_GE(level1[2], -1e-6f);  // the impulse at full scale
    // Channel level 2 stays at the floor on the same frame, so the impulse reaches only its own
    // channel.
    EXPECT_EQ(trace[LoudnessOutputChannelLevel1 + 1][2], -300.0f);
}

INSTANTIATE_TEST_SUITE_P(AllClasses, ImpulseTiming, ::testing::ValuesIn(kLoudnessVariants),
                         [](const auto& info) { return className(info.param); });

TEST(LoudnessGraphRun, HostChannel4ChangesOnlyItsOwnLevel)
{
    // 3.6 s at 48 kHz gives both histograms time to publish, checked at the end.
    HostSignal<float> withoutLfe = silence(framesOf(3.6, k48));
    for (int c : {0, 1, 2, 4, 5})
        addNoise(withoutLfe, c, 0.1, 200 + c);
    // The copy keeps every other channel's noise, so only host index 3 (channel 4) differs between
    // the two runs.
    HostSignal<float> withLfe = withoutLfe;
    addNoise(withLfe, 3, 0.5, 299);

    LoudnessGraphRig first(k48);
    LoudnessGraphRig second(k48);
    const DescriptorTrace<float> a = first.Run(withoutLfe);
    const DescriptorTrace<float> b = second.Run(withLfe);
    for (int j = 0; j < kDescriptors; ++j)
    {
        // Only that channel's level may differ; every other output, loudness, range and true peak
        // included, must be bit-identical.
        if (j == LoudnessOutputChannelLevel1 + 3)
            EXPECT_NE(firstDifference(a[j], b[j]), -1);
        else
            EXPECT_EQ(firstDifference(a[j], b[j]), -1) << "output " << j;
    }
    // The run was long enough for both histograms to publish.
    EXPECT_GT(a[LoudnessOutputIntegrated].back(), -60.0f);
    EXPECT_GT(a[LoudnessOutputRangeGatedMean].back(), -60.0f);
}

TEST(LoudnessGraphRun, FullScaleOnChannel4AloneIsNoTruePeak)
{
    LoudnessGraphRig rig(k48);
    // 2000 frames of alternating +1 and -1, full scale at half the sample rate, on host channel 4
    // only.
    HostSignal<float> signal = silence(2000);
    for (std::size_t n = 0; n < signal[3].size(); ++n)
        signal[3][n] = (n % 2 == 0) ? 1.0f : -1.0f;
    const DescriptorTrace<float> trace = rig.Run(signal);
    // From frame 2, when the first pass is read, the channel's own level reads 0 dB while the
    // overall true peak stays at the -300 floor.
    for (std::size_t n = 2; n < signal[3].size(); ++n)
    {
        ASSERT_NEAR(trace[LoudnessOutputChannelLevel1 + 3][n], 0.0f, 1e-6f) << n;
        ASSERT_EQ(trace[LoudnessOutputOverallTruePeak][n], -300.0f) << n;
    }
}

// --- Rate groups ------------------------------------------------------------

struct GatingCase
{
    LoudnessVariant variant;
    // Frames between runs of the momentary group; each case equals the class's rate divided by 60,
    // for example 48000 / 60 = 800.
    long periodFrames;
};

void PrintTo(const GatingCase& c, std::ostream* os)
{
    *os << c.variant.algorithmName;
}

class GatingPeriod : public ::testing::TestWithParam<GatingCase>
{
};

TEST_P(GatingPeriod, MomentaryLoudnessChangesOnlyOnTheGatingFrames)
{
    const long period = GetParam().periodFrames;
    LoudnessGraphRig rig(GetParam().variant);
    // Four periods plus ten frames hold five group passes, at 0, P, 2P, 3P and 4P, the last read
    // at 4P + 1 inside the signal.
    HostSignal<float> signal = silence(static_cast<int>(4 * period + 10));
    addNoise(signal, 0, 0.3, 7);
    const DescriptorTrace<float> trace = rig.Run(signal);
    const std::vector<float>& momentary = trace[LoudnessOutputMomentary];

    // Noise makes each pass produce a new value, so every pass shows up as a bit change and no
    // other frame should.
    std::vector<long> changes;
    for (std::size_t n = 1; n < momentary.size(); ++n)
    {
        if (!sameBits(momentary[n], momentary[n - 1]))
            changes.push_back(static_cast<long>(n));
    }
    // The group runs on passes 0, P, 2P, ...; a pass's values are read on the next frame.
    EXPECT_EQ(changes, (std::vector<long>{1, period + 1, 2 * period + 1, 3 * period + 1, 4 * period + 1}));
}

INSTANTIATE_TEST_SUITE_P(AllClasses, GatingPeriod,
                         ::testing::Values(GatingCase{k44, 735}, GatingCase{k48, 800}, GatingCase{k88, 1470},
                                           GatingCase{k96, 1600}),
                         [](const auto& info) { return className(info.param.variant); });

// --- Splitting --------------------------------------------------------------

struct SplitCase
{
    LoudnessVariant variant;
    int framesPerCall;
};

void PrintTo(const SplitCase& c, std::ostream* os)
{
    *os << c.variant.algorithmName << " in calls of " << c.framesPerCall;
}

class Splitting : public ::testing::TestWithParam<SplitCase>
{
};

TEST_P(Splitting, CallsOfAnySizeGiveTheOutputsOfOneCall)
{
    const LoudnessVariant& variant = GetParam().variant;
    // Noise of a different level on each channel exercises every output, and 1.2 s lets the
    // integrated histogram publish.
    HostSignal<float> signal = silence(framesOf(1.2, variant));
    for (int c = 0; c < kHostChannels; ++c)
        addNoise(signal, c, 0.05 * (c + 1), 300 + c);

    LoudnessGraphRig whole(variant);
    LoudnessGraphRig split(variant);
    // One call over the whole signal is the reference the split run must reproduce.
    const DescriptorTrace<float> expected = whole.Run(signal, static_cast<int>(signal[0].size()));
    expectSameTraces(split.Run(signal, GetParam().framesPerCall), expected);
    EXPECT_GT(expected[LoudnessOutputIntegrated].back(), -60.0f); // the histogram has published
}

// Sizes include 1, small primes and one frame either side of the gating period (799 at 48 kHz,
// 1601 at 96 kHz), so call edges fall before, on and after group passes.
INSTANTIATE_TEST_SUITE_P(Cases, Splitting,
                         ::testing::Values(SplitCase{k48, 1}, SplitCase{k48, 13}, SplitCase{k48, 799},
                                           SplitCase{k96, 1}, SplitCase{k96, 1601}, SplitCase{k44, 7}),
                         [](const auto& info) {
                             return className(info.param.variant) + "_" + std::to_string(info.param.framesPerCall);
                         });

TEST(LoudnessGraphRun, CallsWithoutFramesTouchNothingAndMoveNothing)
{
    // The reference runs in calls of 900, so its call boundary matches the split between the two
    // halves below.
    HostSignal<float> signal = silence(2 * 900);
    addNoise(signal, 0, 0.3, 11);
    LoudnessGraphRig reference(k48);
    const DescriptorTrace<float> expected = reference.Run(signal, 900);

    LoudnessGraphRig rig(k48);
    HostSignal<float> firstHalf;
    HostSignal<float> secondHalf;
    for (int c = 0; c < kHostChannels; ++c)
    {
        // Both halves come from the same noise, so the two rigs see identical samples.
        firstHalf[c].assign(signal[c].begin(), signal[c].begin() + 900);
        secondHalf[c].assign(signal[c].begin() + 900, signal[c].end());
    }
    DescriptorTrace<float> actual = rig.Run(firstHalf);

    std::array<const float*, kHostChannels> inputs{};
    for (int c = 0; c < kHostChannels; ++c)
        inputs[c] = secondHalf[c].data();
    std::array<std::vector<float>, kDescriptors> untouched;
    std::array<float*, kDescriptors> outputs{};
    for (int j = 0; j < kDescriptors; ++j)
    {
        // Sentinel values reveal any write made by a call without frames.
        untouched[j].assign(4, 12345.0f);
        outputs[j] = untouched[j].data();
    }
    // Zero, negative and the most negative int must each report 0 frames processed.
    for (int frames : {0, -1, -900, std::numeric_limits<int>::min()})
        EXPECT_EQ(rig.Process(inputs.data(), outputs.data(), frames), 0);
    for (const std::vector<float>& output : untouched)
        EXPECT_EQ(output, std::vector<float>(4, 12345.0f));

    // Running the second half afterwards must match the reference exactly, which shows the empty
    // calls advanced no state.
    const DescriptorTrace<float> rest = rig.Run(secondHalf);
    for (int j = 0; j < kDescriptors; ++j)
        actual[j].insert(actual[j].end(), rest[j].begin(), rest[j].end());
    expectSameTraces(actual, expected);
}

// --- Non-finite input -------------------------------------------------------

// Half a second of a 1 kHz sine on left and right, a burst of 0.05 s, then
// more sine, long enough for the momentary window to hold only sine again.
template <class Sample>
HostSignal<Sample> sineWithBurst(const LoudnessVariant& variant, Sample burstSample)
{
    // The sine is built once in float and copied, so the float and double runs carry the same
    // samples apart from the burst.
    const HostSignal<float> sine = [&] {
        HostSignal<float> s = silence(framesOf(1.1, variant));
        addSine(s, 0, 1000.0, variant.sampleRateHz, 0.1);
        addSine(s, 1, 1000.0, variant.sampleRateHz, 0.1);
        return s;
    }();
    HostSignal<Sample> signal;
    for (int c = 0; c < kHostChannels; ++c)
        signal[c].assign(sine[c].begin(), sine[c].end());
    // At 48 kHz the burst covers frames 24000 up to 26400, 2400 frames.
    const std::size_t from = static_cast<std::size_t>(framesOf(0.5, variant));
    const std::size_t to = static_cast<std::size_t>(framesOf(0.55, variant));
    // Every channel gets the burst, the silent ones included.
    for (int c = 0; c < kHostChannels; ++c)
    {
        for (std::size_t n = from; n < to; ++n)
            signal[c][n] = burstSample;
    }
    return signal;
}

struct BurstCase
{
    std::string name;
    LoudnessVariant variant;
    // Held as double; the test casts it to float for the float run.
    double burstSample;
};

void PrintTo(const BurstCase& c, std::ostream* os)
{
    *os << c.name;
}

class NonFiniteInput : public ::testing::TestWithParam<BurstCase>
{
};

template <class Sample>
void expectBurstCountsAsSilence(const LoudnessVariant& variant, Sample burstSample)
{
    LoudnessGraphRig burst(variant);
    LoudnessGraphRig silent(variant);
    const DescriptorTrace<Sample> actual = burst.Run(sineWithBurst<Sample>(variant, burstSample));
    const DescriptorTrace<Sample> expected = silent.Run(sineWithBurst<Sample>(variant, Sample{0}));
    for (int j = 0; j < kDescriptors; ++j)
    {
        for (std::size_t n = 0; n < actual[j].size(); ++n)
        {
            // Byte comparison, so a NaN or infinity reaching any output fails, since the expected
            // run replaces the burst with zeros.
            ASSERT_EQ(std::memcmp(&actual[j][n], &expected[j][n], sizeof(Sample)), 0)
                << "output " << j << " frame " << n;
        }
    }
    // And the measurement has recovered: the momentary loudness is the sine's again.
    const std::vector<Sample>& momentary = actual[LoudnessOutputMomentary];
    // 0.49 s lies before the burst, and the signal runs 0.55 s past the burst's end, so both
    // readings see only sine in the momentary window.
    const std::size_t beforeBurst = static_cast<std::size_t>(framesOf(0.49, variant));
    EXPECT_NEAR(momentary.back(), momentary[beforeBurst], 1e-3);
    // Two channels of amplitude 0.1 at 1 kHz; the final reading must be within 0.05 dB of the
    // reference value.
    EXPECT_NEAR(momentary.back(), expectedSineLoudness(0.1, 1000.0, 2), 0.05);
}

TEST_P(NonFiniteInput, EntersTheGraphAsSilence)
{
    expectBurstCountsAsSilence<float>(GetParam().variant, static_cast<float>(GetParam().burstSample));
    expectBurstCountsAsSilence<double>(GetParam().variant, GetParam().burstSample);
}

INSTANTIATE_TEST_SUITE_P(Cases, NonFiniteInput,
                         ::testing::Values(BurstCase{"NaN48K", k48, std::numeric_limits<double>::quiet_NaN()},
                                           BurstCase{"PlusInfinity48K", k48, std::numeric_limits<double>::infinity()},
                                           BurstCase{"MinusInfinity96K", k96, -std::numeric_limits<double>::infinity()},
                                           BurstCase{"NaN88K", k88, -std::numeric_limits<double>::quiet_NaN()}),
                         [](const auto& info) { return info.param.name; });

// --- The product's own measurement ----------------------------------------

// Momentary loudness of a steady sine: 10 log10 of the weighted mean power
// minus 0.697. The 79-tap decimator of 88.2 and 96 kHz adds 0.027 dB at 1 kHz.
struct SineCase
{
    LoudnessVariant variant;
    // 0.05 dB for the 88.2 and 96 kHz classes leaves room for the decimator's 0.027 dB noted
    // above; 0.002 for the others.
    double toleranceDb;
};

void PrintTo(const SineCase& c, std::ostream* os)
{
    *os << c.variant.algorithmName;
}

class SineLoudness : public ::testing::TestWithParam<SineCase>
{
};

TEST_P(SineLoudness, A1kHzSineReadsTheSameMomentaryLoudnessInEveryClass)
{
    const LoudnessVariant& variant = GetParam().variant;
    // One second fills the momentary window with steady sine on left and right.
    HostSignal<float> signal = silence(framesOf(1.0, variant));
    addSine(signal, 0, 1000.0, variant.sampleRateHz, 0.1);
    addSine(signal, 1, 1000.0, variant.sampleRateHz, 0.1);
    LoudnessGraphRig rig(variant);
    const DescriptorTrace<float> trace = rig.Run(signal);
    EXPECT_NEAR(trace[LoudnessOutputMomentary].back(), expectedSineLoudness(0.1, 1000.0, 2),
                GetParam().toleranceDb);
}

INSTANTIATE_TEST_SUITE_P(AllClasses, SineLoudness,
                         ::testing::Values(SineCase{k44, 0.002}, SineCase{k48, 0.002}, SineCase{k88, 0.05},
                                           SineCase{k96, 0.05}),
                         [](const auto& info) { return className(info.param.variant); });

TEST(LoudnessMeasurement, ShortTermAndTheLongWindowsOfASteadySine)
{
    HostSignal<float> signal = silence(framesOf(3.5, k48));
    addSine(signal, 0, 1000.0, k48.sampleRateHz, 0.1);
    LoudnessGraphRig rig(k48);
    const DescriptorTrace<float> trace = rig.Run(signal);
    const float momentary = trace[LoudnessOutputMomentary].back();
    // A steady sine has the same mean power in both windows, so short-term matches momentary
    // within 2e-4 dB.
    EXPECT_NEAR(trace[LoudnessOutputShortTerm].back(), momentary, 2e-4);
    // The long and short windows convert with -0.6881, not -0.697.
    EXPECT_NEAR(trace[LoudnessOutputLongWindow].back() - momentary, 0.697 - 0.6881, 2e-4);
    EXPECT_NEAR(trace[LoudnessOutputShortWindowMaximum].back() - momentary, 0.697 - 0.6881, 2e-3);
}

TEST(LoudnessMeasurement, SurroundChannelsWeigh1Point41)
{
    // Each channel runs in its own rig; host index 3 is left out, so readings[3] and readings[4]
    // are host indices 4 and 5.
    const int frames = framesOf(1.0, k48);
    std::vector<float> readings;
    for (int channel : {0, 1, 2, 4, 5})
    {
        HostSignal<float> signal = silence(frames);
        addSine(signal, channel, 1000.0, k48.sampleRateHz, 0.1);
        LoudnessGraphRig rig(k48);
        readings.push_back(rig.Run(signal)[LoudnessOutputMomentary].back());
    }
    const double surroundGainDb = 10.0 * std::log10(1.41); // 1.4922 dB
    // Left, right and centre read alike; the two surround channels read about 1.49 dB higher.
    EXPECT_NEAR(readings[1] - readings[0], 0.0, 1e-5);
    EXPECT_NEAR(readings[2] - readings[0], 0.0, 1e-5);
    EXPECT_NEAR(readings[3] - readings[0], surroundGainDb, 1e-4);
    EXPECT_NEAR(readings[4] - readings[0], surroundGainDb, 1e-4);
}

// The absolute gate at -70: momentary values below it are never collected,
// so the integrated loudness keeps the histogram's lower edge.
struct AbsoluteGateCase
{
    std::string name;
    double momentaryDb; // the level the sine reads
    bool collected;
};

void PrintTo(const AbsoluteGateCase& c, std::ostream* os)
{
    *os << c.name;
}

class AbsoluteGate : public ::testing::TestWithParam<AbsoluteGateCase>
{
};

TEST_P(AbsoluteGate, DecidesWhatTheIntegratedLoudnessCollects)
{
    // Scales the amplitude so the sine reads momentaryDb: if one channel at 0.1 reads L, the gain
    // is momentaryDb - L dB, applied as 10^(gain / 20).
    const double gainDb = GetParam().momentaryDb - expectedSineLoudness(0.1, 1000.0, 1);
    const double amplitude = 0.1 * std::pow(10.0, gainDb / 20.0);
    // 1.5 s gives the integrated output time to publish when something was collected.
    HostSignal<float> signal = silence(framesOf(1.5, k48));
    addSine(signal, 0, 1000.0, k48.sampleRateHz, amplitude);
    LoudnessGraphRig rig(k48);
    const DescriptorTrace<float> trace = rig.Run(signal);
    ASSERT_NEAR(trace[LoudnessOutputMomentary].back(), GetParam().momentaryDb, 0.01);
    // Below the gate nothing is collected, so integrated keeps -120, the initial value.
    if (GetParam().collected)
        EXPECT_NEAR(trace[LoudnessOutputIntegrated].back(), GetParam().momentaryDb, 0.1);
    else
        EXPECT_EQ(trace[LoudnessOutputIntegrated].back(), -120.0f);
}

INSTANTIATE_TEST_SUITE_P(Levels, AbsoluteGate,
                         ::testing::Values(AbsoluteGateCase{"Above", -66.0, true},
                                           AbsoluteGateCase{"Below", -74.0, false}),
                         [](const auto& info) { return info.param.name; });

TEST(LoudnessMeasurement, TheRelativeGateLeavesOutWhatIsMoreThan10Below)
{
    // 4 s at about -20 then 4 s 20 dB lower: the ungated power mean is 2.96 dB
    // below the loud part, the gate 10 below that, so the quiet part is left out.
    const int half = framesOf(4.0, k48);
    HostSignal<float> signal = silence(2 * half);
    addSine(signal, 0, 1000.0, k48.sampleRateHz, 0.1);
    // Multiplying by 0.1 lowers the second half by 20 dB.
    for (std::size_t n = static_cast<std::size_t>(half); n < signal[0].size(); ++n)
        signal[0][n] *= 0.1f;
    LoudnessGraphRig rig(k48);
    const DescriptorTrace<float> trace = rig.Run(signal);
    const double loud = expectedSineLoudness(0.1, 1000.0, 1);
    EXPECT_NEAR(trace[LoudnessOutputIntegrated].back(), loud, 0.3);
    // The final momentary reading shows the quiet part was measured; only the integrated output
    // leaves it out.
    EXPECT_NEAR(trace[LoudnessOutputMomentary].back(), loud - 20.0, 0.01);
}

// --- The run loop's services ------------------------------------------------

TEST(LoudnessGraphRun, QueuedChangesTakeEffectBetweenFramesEvery128Frames)
{
    LoudnessGraphRig rig(k48, SRAlgorithmManager::kStrategyQueued);
    // A DC of 0.5 makes level 1 constant: about -6.02 dB before the change and -3.01 dB after.
    HostSignal<float> dc = silence(100);
    dc[0].assign(100, 0.5f);
    const DescriptorTrace<float> first = rig.Run(dc);
    // Levels of channel 1 by 10 log10 from now on: half the dB of 20 log10.
    rig.Manager().SetParameter("91683140", "FE8FBE7E", new SRDataObject(10.0));
    const DescriptorTrace<float> second = rig.Run(dc);

    // Polled after the pass of frame 128; the pass of frame 129 is the first
    // with the new factor, read at frame 130.
    std::vector<float> level = first[LoudnessOutputChannelLevel1];
    // Joins both runs into one 200-frame timeline.
    level.insert(level.end(), second[LoudnessOutputChannelLevel1].begin(), second[LoudnessOutputChannelLevel1].end());
    const float before = static_cast<float>(20.0 * std::log10(0.5 + 1e-15));
    const float after = static_cast<float>(10.0 * std::log10(0.5 + 1e-15));
    // Frames 60 to 199 span the switch at frame 130.
    for (int n = 60; n < 200; ++n)
        EXPECT_FLOAT_EQ(level[n], n < 130 ? before : after) << n;
}

// Builds one class, applies its mode and starts it without a manager, so the
// run loop's counters can be watched.
class DirectlyStartedAlgorithm
{
public:
    // Writes each setting of mode record 1 into its block as a data object, then sets 48 kHz,
    // resets the algorithm and runs the BlocksAux prepare, confirm, check and start steps before
    // activating it, leaving it running without a manager.
    DirectlyStartedAlgorithm()
    {
        const ModeRecord& mode = LoudnessModeRecord(1);
        for (int i = 0; i < mode.settingCount; ++i)
        {
            SRDataQueue queue;
            queue.Write(mode.settings[i].stream, mode.settings[i].streamBytes);
            algorithm.GetBlockAt(algorithm.GetBlockIndex(mode.settings[i].block))
                ->SetDataParm(mode.settings[i].parameter, queue.ReadDataObject());
        }
        aux.SetSystemSampleRate(48000.0);
        algorithm.Reset();
        aux.PrepareBlocks();
        aux.ConfirmSampleRates();
        aux.CheckBlocksReady(0);
        aux.StartBlocks();
        algorithm.SetActive(true);
    }

    void Run(int frames)
    {
        std::vector<double> in(static_cast<std::size_t>(frames), 0.0);
        std::array<std::vector<double>, kDescriptors> out;
        std::array<const double*, kHostChannels> inputs{};
        std::array<double*, kDescriptors> outputs{};
        // All six inputs share one zero buffer, since only the countdowns are watched.
        inputs.fill(in.data());
        for (int j = 0; j < kDescriptors; ++j)
        {
            out[j].resize(static_cast<std::size_t>(frames));
            outputs[j] = out[j].data();
        }
        algorithm.RunDouble(inputs.data(), outputs.data(), frames);
    }

    Algo_LoudnessDescriptorsTruepeak_48K algorithm;
    // Declared after algorithm, so it is built from the algorithm's block list and execution
    // sequence once algorithm exists.
    BlocksAux aux{algorithm.GetBlockList(), algorithm.GetExecutionSequence()};
};

TEST(LoudnessGraphRun, GlidersAreServedOncePerFrameFromTheFirstFrame)
{
    DirectlyStartedAlgorithm started;
    const GliderRegistry& gliders = started.algorithm.GetGliderRegistry();
    EXPECT_TRUE(gliders.IsEnabled());
    // Steps on frames 0, 7, 15, ...; clean-ups on frames 0, 999, 1999, ...
    const std::vector<std::pair<int, std::pair<int, int>>> afterFrames = {
        {1, {7, 999}}, {7, {1, 993}}, {8, {8, 992}}, {16, {8, 984}}, {999, {1, 1}}, {1000, {8, 1000}}};
    // Each entry gives the total frames run so far and the expected step and clean-up countdowns;
    // after 1 frame, for example, they are 7 and 999.
    int ran = 0;
    for (const auto& [frames, countdowns] : afterFrames)
    {
        // Runs only the frames since the previous entry, so the countdowns carry across calls.
        started.Run(frames - ran);
        ran = frames;
        EXPECT_EQ(gliders.GetStepCountdown(), countdowns.first) << "after " << frames << " frames";
        EXPECT_EQ(gliders.GetCleanUpCountdown(), countdowns.second) << "after " << frames << " frames";
    }
    // Reset must return both countdowns to 0.
    started.algorithm.Reset();
    EXPECT_EQ(gliders.GetStepCountdown(), 0);
    EXPECT_EQ(gliders.GetCleanUpCountdown(), 0);
}
} // namespace
