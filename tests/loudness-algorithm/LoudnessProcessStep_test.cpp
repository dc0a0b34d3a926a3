// The fast process step against the plain one: every output of every frame
// to the bit, in every sample-rate class, for the signals and settings that
// steer the fast step's shortcuts and segment boundaries; on every vector
// path the blocks have.

#include "BlockVectorPathScope.h"
#include "LoudnessGraphRig.h"

#include "SRDataObject.h"
#include "TestValues.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <limits>
#include <numbers>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

namespace
{
template <class Sample>
bool sameBits(Sample a, Sample b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// The first frame at which two traces of one output differ in their bits, or -1.
template <class Sample>
long firstDifference(const std::vector<Sample>& a, const std::vector<Sample>& b)
{
    for (std::size_t i = 0; i < a.size(); ++i)
    {
        if (!sameBits(a[i], b[i]))
            return static_cast<long>(i);
    }
    return -1;
}

int framesOf(double seconds, const LoudnessVariant& variant)
{
    return static_cast<int>(std::lround(seconds * variant.sampleRateHz));
}

// Stereo programme as the engine meets it: host channels 3 to 6 silent, a
// 997 Hz tone and noise on 1 and 2 after a silent start, a silent gap, and
// an end on channel 1 alone.
HostSignal<float> stereoProgramme(const LoudnessVariant& variant)
{
    const double rate = variant.sampleRateHz;
    HostSignal<float> signal = silence(framesOf(2.0, variant));
    addSine(signal, 0, 997.0, rate, 0.3, static_cast<std::size_t>(framesOf(0.25, variant)));
    addNoise(signal, 1, 0.05, 77);
    for (int c = 0; c < 2; ++c)
    {
        auto& samples = signal[static_cast<std::size_t>(c)];
        for (int n = 0; n < framesOf(0.25, variant); ++n)
            samples[static_cast<std::size_t>(n)] = 0.0f;
        for (int n = framesOf(1.0, variant); n < framesOf(1.4, variant); ++n)
            samples[static_cast<std::size_t>(n)] = 0.0f;
    }
    for (int n = framesOf(1.7, variant); n < framesOf(2.0, variant); ++n)
        signal[1][static_cast<std::size_t>(n)] = 0.0f;
    return signal;
}

HostSignal<float> surroundNoise(const LoudnessVariant& variant)
{
    HostSignal<float> signal = silence(framesOf(1.5, variant));
    for (int c = 0; c < kHostChannels; ++c)
        addNoise(signal, c, 0.02 * (c + 1), 900 + static_cast<unsigned>(c));
    return signal;
}

// What a host can hand over besides audio: NaN and infinite bursts, runs of
// -0.0 (a zero the silent-channel shortcuts must not take for +0.0), float
// denormals and full-scale samples, on a tone.
HostSignal<float> hostileSamples(const LoudnessVariant& variant)
{
    HostSignal<float> signal = silence(framesOf(1.5, variant));
    addSine(signal, 0, 440.0, variant.sampleRateHz, 0.5);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    const float denormal = std::numeric_limits<float>::denorm_min();
    for (int n = framesOf(0.3, variant); n < framesOf(0.31, variant); ++n)
    {
        signal[0][static_cast<std::size_t>(n)] = nan;
        signal[4][static_cast<std::size_t>(n)] = n % 2 == 0 ? infinity : -infinity;
    }
    for (int n = framesOf(0.5, variant); n < framesOf(0.8, variant); ++n)
    {
        signal[1][static_cast<std::size_t>(n)] = -0.0f;
        signal[2][static_cast<std::size_t>(n)] = n % 3 == 0 ? -0.0f : 0.0f;
        signal[3][static_cast<std::size_t>(n)] = denormal;
    }
    for (int n = framesOf(1.0, variant); n < framesOf(1.01, variant); ++n)
        signal[5][static_cast<std::size_t>(n)] = n % 2 == 0 ? 1.0f : -1.0f;
    return signal;
}

// A change made between two calls of a run, after the frames given.
struct Change
{
    int afterFrames;
    std::function<void(SRAlgorithmManager&)> apply;
};

struct StepCase
{
    const char* name;
    std::function<HostSignal<float>(const LoudnessVariant&)> signal;
    std::vector<int> callSizes; // cycled through
    int strategy = SRAlgorithmManager::kStrategyDirect;
    std::vector<Change> changes;
};

void PrintTo(const StepCase& c, std::ostream* os)
{
    *os << c.name;
}

// Outputs a caller reads, one bit per output (bit j: output j).
using OutputMask = std::uint32_t;
constexpr OutputMask kEveryOutput = (OutputMask{1} << kDescriptors) - 1;

constexpr OutputMask outputBits(std::initializer_list<int> outputs)
{
    OutputMask mask = 0;
    for (const int j : outputs)
        mask |= OutputMask{1} << j;
    return mask;
}

bool reads(OutputMask mask, int output)
{
    return (mask >> output & 1U) != 0;
}

// Runs the signal through a rig in calls of the case's sizes, making its
// changes on the way; the outputs outside read are handed over as null and
// stay 0 in the trace.
template <class Sample>
DescriptorTrace<Sample> runCase(const StepCase& c, const LoudnessVariant& variant, LoudnessProcessStep step,
                                const HostSignal<Sample>& signal, OutputMask read = kEveryOutput)
{
    LoudnessGraphRig rig(variant, c.strategy, step);
    const int frames = static_cast<int>(signal[0].size());
    DescriptorTrace<Sample> trace;
    for (auto& output : trace)
        output.assign(static_cast<std::size_t>(frames), Sample{});
    std::size_t nextChange = 0;
    std::size_t nextSize = 0;
    for (int start = 0; start < frames;)
    {
        while (nextChange < c.changes.size() && c.changes[nextChange].afterFrames <= start)
            c.changes[nextChange++].apply(rig.Manager());
        int count = std::min(c.callSizes[nextSize++ % c.callSizes.size()], frames - start);
        if (nextChange < c.changes.size())
            count = std::min(count, c.changes[nextChange].afterFrames - start);
        std::array<const Sample*, kHostChannels> inputs{};
        std::array<Sample*, kDescriptors> outputs{};
        for (int ch = 0; ch < kHostChannels; ++ch)
            inputs[static_cast<std::size_t>(ch)] = signal[static_cast<std::size_t>(ch)].data() + start;
        for (int j = 0; j < kDescriptors; ++j)
        {
            if (reads(read, j))
                outputs[static_cast<std::size_t>(j)] = trace[static_cast<std::size_t>(j)].data() + start;
        }
        EXPECT_EQ(rig.Process(inputs.data(), outputs.data(), count), 0);
        start += count;
    }
    return trace;
}

template <class Sample>
void expectSameTraces(const DescriptorTrace<Sample>& fast, const DescriptorTrace<Sample>& plain,
                      OutputMask read = kEveryOutput)
{
    for (int j = 0; j < kDescriptors; ++j)
    {
        if (reads(read, j))
        {
            EXPECT_EQ(firstDifference(fast[static_cast<std::size_t>(j)], plain[static_cast<std::size_t>(j)]), -1)
                << "output " << j;
        }
    }
}

void setNumber(SRAlgorithmManager& manager, const char* block, const char* parameter, double value)
{
    manager.SetParameter(block, parameter, new SRDataObject(value));
}

const std::vector<StepCase>& stepCases()
{
    static const std::vector<StepCase> cases = {
        {"StereoProgramme", stereoProgramme, {4096}, SRAlgorithmManager::kStrategyDirect, {}},
        {"SurroundNoise", surroundNoise, {512}, SRAlgorithmManager::kStrategyDirect, {}},
        {"HostileSamples", hostileSamples, {1000}, SRAlgorithmManager::kStrategyDirect, {}},
        {"OddCallSizes", stereoProgramme, {1, 7, 64, 65, 3, 800, 129}, SRAlgorithmManager::kStrategyDirect, {}},
        // Queued changes are applied after the frame of a poll, inside a call.
        {"QueuedChanges",
         surroundNoise,
         {4096},
         SRAlgorithmManager::kStrategyQueued,
         {{10000,
           [](SRAlgorithmManager& m) {
               setNumber(m, "91683140", "FE8FBE7E", 10.0);
               setNumber(m, "79668E51", "41195FAF", 48000.0);
           }},
          {30000, [](SRAlgorithmManager& m) { setNumber(m, "F6DF053C", "41195FAF", 24000.0); }}}},
        // New channel weights glide: the gliders move every 8 frames.
        {"GlidingWeights",
         surroundNoise,
         {333},
         SRAlgorithmManager::kStrategyDirect,
         {{0,
           [](SRAlgorithmManager& m) {
               m.SetParameter("AB19BEE7", "GLD_GainMatrixGlider", textList({"Linear", "0.05"}).release());
           }},
          {20000,
           [](SRAlgorithmManager& m) {
               m.SetParameter("AB19BEE7", "FF9F44F9", numberArray({5}, {0.5, 2.0, 1.0, 1.0, 3.0}).release());
           }}}},
        // A true-peak FIR is not served by the segments: those frames run
        // on the plain step, and the segments take over again after it.
        {"UnservedSettingsInBetween",
         stereoProgramme,
         {700},
         SRAlgorithmManager::kStrategyDirect,
         {{15000, [](SRAlgorithmManager& m) { m.SetParameter("8E2F76E0", "59F53F56", new SRDataObject("FIR_BK")); }},
          {40000,
           [](SRAlgorithmManager& m) { m.SetParameter("8E2F76E0", "59F53F56", new SRDataObject("Allpass4")); }}}},
    };
    return cases;
}

class FastStep : public OnBlockVectorPath<std::tuple<LoudnessVariant, StepCase, BlockVectorPath>>
{
protected:
    FastStep() : OnBlockVectorPath(std::get<2>(GetParam())) {}
};

TEST_P(FastStep, GivesThePlainStepsOutputsToTheBit)
{
    const auto& [variant, stepCase, path] = GetParam();
    const HostSignal<float> signal = stepCase.signal(variant);
    const DescriptorTrace<float> plain = runCase(stepCase, variant, LoudnessProcessStep::Plain, signal);
    const DescriptorTrace<float> fast = runCase(stepCase, variant, LoudnessProcessStep::Fast, signal);
    expectSameTraces(fast, plain);
    // The programme was measured, not just passed through unmeasured.
    EXPECT_GT(plain[LoudnessOutputIntegrated].back(), -70.0f);
}

INSTANTIATE_TEST_SUITE_P(AllClasses, FastStep,
                         ::testing::Combine(::testing::ValuesIn(kLoudnessVariants), ::testing::ValuesIn(stepCases()),
                                            ::testing::ValuesIn(kBlockVectorPaths)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).algorithmName).substr(33) + "_" +
                                    std::get<1>(info.param).name + "_" + blockVectorPathName(std::get<2>(info.param));
                         });

// A caller that reads some outputs: those it reads are the plain step's, to
// the bit, while the fast step leaves idle what feeds only the others. The
// sets are the engine's (output 1, the radar's source) and one for each side
// path the fast step can leave idle, alone and together.
TEST_P(FastStep, GivesThePlainStepsOutputsToTheBitForTheOutputsRead)
{
    const auto& [variant, stepCase, path] = GetParam();
    const HostSignal<float> signal = stepCase.signal(variant);
    const DescriptorTrace<float> plain = runCase(stepCase, variant, LoudnessProcessStep::Plain, signal);
    const OutputMask truePeakOutputs = outputBits({9, 10, 11, 12, 13, 14, 15});
    for (const OutputMask read : {outputBits({1}), outputBits({0, 1, 4, 5}), outputBits({2}), outputBits({3}),
                                  outputBits({1, 6, 7, 8, 16}), outputBits({9}), outputBits({13}),
                                  kEveryOutput & ~truePeakOutputs, kEveryOutput & ~outputBits({2, 3})})
    {
        SCOPED_TRACE(testing::Message() << "outputs read 0x" << std::hex << read);
        expectSameTraces(runCase(stepCase, variant, LoudnessProcessStep::Fast, signal, read), plain, read);
    }
}

class FastStepInDouble : public OnBlockVectorPath<std::tuple<LoudnessVariant, BlockVectorPath>>
{
protected:
    FastStepInDouble() : OnBlockVectorPath(std::get<1>(GetParam())) {}
};

TEST_P(FastStepInDouble, GivesThePlainStepsOutputsToTheBit)
{
    const LoudnessVariant& variant = std::get<0>(GetParam());
    const HostSignal<float> programme = hostileSamples(variant);
    HostSignal<double> signal;
    for (int c = 0; c < kHostChannels; ++c)
        signal[static_cast<std::size_t>(c)].assign(programme[static_cast<std::size_t>(c)].begin(),
                                                   programme[static_cast<std::size_t>(c)].end());
    // A double sample beyond the float range reaches the graph as it is.
    signal[2][static_cast<std::size_t>(framesOf(0.9, variant))] = 1e300;
    const StepCase stepCase{"Double", nullptr, {777}, SRAlgorithmManager::kStrategyDirect, {}};
    expectSameTraces(runCase(stepCase, variant, LoudnessProcessStep::Fast, signal),
                     runCase(stepCase, variant, LoudnessProcessStep::Plain, signal));
}

INSTANTIATE_TEST_SUITE_P(AllClasses, FastStepInDouble,
                         ::testing::Combine(::testing::ValuesIn(kLoudnessVariants),
                                            ::testing::ValuesIn(kBlockVectorPaths)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).algorithmName).substr(33) + "_" +
                                    blockVectorPathName(std::get<1>(info.param));
                         });
} // namespace
