// The decibel block's entry for float outputs against its exact one: every
// level rounded to float to the bit, over millions of inputs chosen where a
// fast logarithm could go wrong, and the test that decides when its level
// may stand in for the exact one.

#include "BlockTestRig.h"
#include "BlockVectorPathScope.h"
#include "DecibelBlock.h"
#include "SingleLevel.h"
#include "SingleLevelAvx2.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace
{
constexpr const char* kFactor = "FE8FBE7E";
constexpr const char* kDirection = "6AD4907C";
constexpr const char* kOffset = "5EA6CFE6";
constexpr double kBias = 1e-15;
constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

std::uint32_t floatBits(double value)
{
    return std::bit_cast<std::uint32_t>(static_cast<float>(value));
}

// The fast logarithm of the path in use on values[0..n), n a multiple of
// four: log10Pair, or its four-lane form on the AVX2 path.
std::vector<double> fastLog10s([[maybe_unused]] BlockVectorPath path, const std::vector<double>& values)
{
    std::vector<double> logs(values.size());
    for (std::size_t i = 0; i + 3 < values.size(); i += 4)
    {
#if LOUDNESS_BLOCKS_AVX2_PATH
        if (path == BlockVectorPath::Avx2)
        {
            log10QuadAvx2(values.data() + i, logs.data() + i);
            continue;
        }
#endif
        for (std::size_t j = i; j < i + 4; j += 2)
        {
            const DoublePair pair = log10Pair(makePair(values[j], values[j + 1]));
            logs[j] = pair[0];
            logs[j + 1] = pair[1];
        }
    }
    return logs;
}

// On every path the blocks have.
class FastLog10 : public OnBlockVectorPath<BlockVectorPath>
{
protected:
    FastLog10() : OnBlockVectorPath(GetParam()) {}

    void SetUp() override
    {
        OnBlockVectorPath::SetUp();
#if LOUDNESS_BLOCKS_AVX2_PATH
        if (GetParam() == BlockVectorPath::Avx2 && !singleLevelsAvx2Runs())
            GTEST_SKIP() << "the processor lacks fused multiply-add";
#endif
    }
};

// The fast logarithm's error, against the long double logarithm, stays within what it
// promises, over the whole double range and where the range reduction
// switches: at and around powers of two, around sqrt(2) times them and near 1.
TEST_P(FastLog10, StaysWithinItsErrorBound)
{
    std::vector<double> values;
    std::mt19937_64 random(63);
    std::uniform_real_distribution<double> exponent(-307.0, 308.0);
    for (int i = 0; i < 400000; ++i)
        values.push_back(std::pow(10.0, exponent(random)));
    for (int e = -1021; e <= 1023; e += 3)
    {
        for (double centre : {std::ldexp(1.0, e), std::ldexp(std::sqrt(2.0), e)})
        {
            double below = centre;
            double above = centre;
            for (int step = 0; step < 6; ++step)
            {
                values.push_back(below);
                values.push_back(above);
                below = std::nextafter(below, 0.0);
                above = std::nextafter(above, kInfinity);
            }
        }
    }
    for (double near1 : {1.0 + 1e-15, 1.0 - 1e-16, 1.0 + 0x1p-30, 1.0 - 0x1p-30, 0.999, 1.001, DBL_MIN, DBL_MAX})
        values.push_back(near1);
    while (values.size() % 4 != 0)
        values.push_back(1.0);
    const std::vector<double> approximation = fastLog10s(GetParam(), values);

    double worst = 0.0;
    double worstAt = 0.0;
    for (std::size_t i = 0; i < values.size(); ++i)
    {
        const double t = values[i];
        const long double exact = std::log10(static_cast<long double>(t));
        if (exact == 0.0L)
        {
            EXPECT_EQ(approximation[i], 0.0) << t;
            continue;
        }
        const double error = static_cast<double>(std::fabs((approximation[i] - exact) / exact));
        if (error > worst)
        {
            worst = error;
            worstAt = t;
        }
    }
    EXPECT_LE(worst, kLog10PairRelativeError) << "worst at " << worstAt;
}

INSTANTIATE_TEST_SUITE_P(Paths, FastLog10, ::testing::ValuesIn(kBlockVectorPaths),
                         [](const auto& info) { return blockVectorPathName(info.param); });

struct AcceptanceCase
{
    const char* name;
    double approximation;
    double bound;
    bool accepted;
};

// Two adjacent floats of a level and the double half way between them.
constexpr float kLowerFloat = -6.0206003f;
const float kUpperFloat = std::nextafter(kLowerFloat, 0.0f);
const double kMidpoint = (static_cast<double>(kLowerFloat) + static_cast<double>(kUpperFloat)) / 2.0;
const double kHalfGap = (static_cast<double>(kUpperFloat) - static_cast<double>(kLowerFloat)) / 2.0;

TEST(SingleLevel, AcceptsOnlyWhenTheFloatIsCertain)
{
    const AcceptanceCase cases[] = {
        {"NearAFloatWithASmallBound", static_cast<double>(kLowerFloat) + 1e-12, 1e-12, true},
        {"ExactFloatWithoutBound", static_cast<double>(kLowerFloat), 0.0, true},
        // Half way between two floats: which one the exact level rounds to
        // depends on bits the approximation does not know.
        {"AtTheMidpoint", kMidpoint, 1e-15, false},
        {"BoundReachesTheMidpoint", kMidpoint + 1e-9, 2e-9, false},
        {"BoundStopsShortOfTheMidpoint", kMidpoint + 1e-9, 0.5e-9, true},
        {"BoundSpansAWholeFloat", static_cast<double>(kLowerFloat), 3.0 * kHalfGap, false},
        {"NaN", kNaN, 0.0, false},
        {"InfiniteBound", -6.0, kInfinity, false},
        {"InfiniteLevel", kInfinity, kInfinity, false},
        // Every double that close overflows the float range the same way.
        {"BeyondTheFloatRange", 1e300, 1e280, true},
        // The sign of a zero float is not decided by nearness.
        {"RoundsToZero", 1e-50, 1e-60, false},
        {"RoundsToNegativeZero", -1e-50, 1e-60, false},
        {"ExactZero", 0.0, 0.0, false},
    };
    // The pair form: a group is accepted only when both lanes are.
    const double certainLevel = static_cast<double>(kLowerFloat);
    const DoublePair plainInputs = makePair(0.5, 0.5);
    for (const AcceptanceCase& c : cases)
    {
        EXPECT_EQ(roundsToOneFloat(c.approximation, c.bound), c.accepted) << c.name;
        EXPECT_EQ(bothRoundToOneFloat(plainInputs, makePair(c.approximation, certainLevel), makePair(c.bound, 0.0)),
                  c.accepted)
            << c.name << " in the first lane";
        EXPECT_EQ(bothRoundToOneFloat(plainInputs, makePair(certainLevel, c.approximation), makePair(0.0, c.bound)),
                  c.accepted)
            << c.name << " in the second lane";
    }
}

// Inputs of the logarithm outside its plain range refuse a level, in either lane.
TEST(SingleLevel, OnlyPositiveNormalFiniteInputsArePlain)
{
    const double denormal = std::numeric_limits<double>::denorm_min();
    const std::pair<double, bool> inputs[] = {
        {1.0, true},         {1e-15, true},      {DBL_MIN, true},       {DBL_MAX, true},
        {DBL_MIN / 2, false}, {denormal, false}, {0.0, false},          {-0.0, false},
        {-1.0, false},       {kNaN, false},      {kInfinity, false},    {-kInfinity, false},
    };
    const double level = static_cast<double>(kLowerFloat);
    for (const auto& [t, plain] : inputs)
    {
        EXPECT_EQ(isPlainLogInput(t), plain) << t;
        EXPECT_EQ(bothRoundToOneFloat(makePair(t, 1.0), makePair(level, level), makePair(0.0, 0.0)), plain) << t;
        EXPECT_EQ(bothRoundToOneFloat(makePair(1.0, t), makePair(level, level), makePair(0.0, 0.0)), plain) << t;
    }
}

// --- The block's two entries ----------------------------------------------------

struct Settings
{
    const char* name;
    double factor;
    double offset;
    bool inverse = false;
};

// The forward level of x as the exact entry defines it.
double exactLevel(double x, const Settings& s)
{
    return std::log10(x + kBias) * s.factor + s.offset;
}

// The input whose level is level (up to rounding): what the boundary cases invert.
double inputOfLevel(double level, const Settings& s)
{
    return std::pow(10.0, (level - s.offset) / s.factor) - kBias;
}

// Inputs around float rounding boundaries of the level: for levels across
// the range of true-peak values, the double half way between two adjacent
// floats is inverted to an input, which is tried with its neighbours and
// with inputs further off on both sides, 2^6 to 2^26 steps of an input's
// last bit away: the nearest ones are converted exactly, the further ones
// are where an approximation's level is accepted closest to the boundary.
std::vector<double> boundaryInputs(const Settings& s, int levels, unsigned seed)
{
    std::vector<double> inputs;
    std::mt19937_64 random(seed);
    std::uniform_real_distribution<double> magnitude(-12.0, 3.0);
    for (int i = 0; i < levels; ++i)
    {
        const float lower = static_cast<float>(exactLevel(std::pow(10.0, magnitude(random)), s));
        const float upper = std::nextafter(lower, std::numeric_limits<float>::infinity());
        const double midpoint = (static_cast<double>(lower) + static_cast<double>(upper)) / 2.0;
        const double x = inputOfLevel(midpoint, s);
        const double lastBit = std::nextafter(x, kInfinity) - x;
        inputs.push_back(x);
        for (double steps : {1.0, 2.0, 3.0, 4.0})
        {
            inputs.push_back(x - steps * lastBit);
            inputs.push_back(x + steps * lastBit);
        }
        for (int power = 6; power <= 26; power += 2)
        {
            inputs.push_back(x - std::ldexp(lastBit, power));
            inputs.push_back(x + std::ldexp(lastBit, power));
        }
    }
    return inputs;
}

// Peak magnitudes spread evenly over the decades of true-peak values, with
// runs of repeated values (a held peak moves by steps).
std::vector<double> randomMagnitudes(int count, unsigned seed)
{
    std::vector<double> inputs;
    std::mt19937_64 random(seed);
    std::uniform_real_distribution<double> magnitude(-12.0, 3.0);
    std::uniform_int_distribution<int> repeat(0, 7);
    while (static_cast<int>(inputs.size()) < count)
    {
        const double x = std::pow(10.0, magnitude(random));
        for (int r = repeat(random) < 6 ? 0 : repeat(random); r >= 0; --r)
            inputs.push_back(x);
    }
    return inputs;
}

std::vector<double> powersOfTwo()
{
    std::vector<double> inputs;
    for (int e = -45; e <= 12; ++e)
    {
        double below = std::ldexp(1.0, e);
        double above = below;
        inputs.push_back(below);
        for (int step = 0; step < 16; ++step)
        {
            below = std::nextafter(below, 0.0);
            above = std::nextafter(above, kInfinity);
            inputs.push_back(below);
            inputs.push_back(above);
        }
    }
    return inputs;
}

// What a true-peak path can hand over besides plain magnitudes, each also
// held over a run and mixed with plain values in the pairs.
std::vector<double> edgeInputs()
{
    const double denormal = std::numeric_limits<double>::denorm_min();
    const std::vector<double> edges = {0.0,     -0.0,    -1e-15,  -0.9e-15, -1.1e-15,  -1.0,         kNaN,
                                       -kNaN,   kInfinity, -kInfinity, denormal, -denormal, DBL_MIN, -DBL_MIN,
                                       DBL_MAX, -DBL_MAX, 1.0,    1.0 - 1e-16, 1e-300, 1e300, 0.5};
    std::vector<double> inputs;
    for (double edge : edges)
    {
        inputs.push_back(edge);
        inputs.push_back(0.25);
        inputs.push_back(edge);
        inputs.push_back(edge);
        inputs.push_back(edge);
    }
    return inputs;
}

// Levels as inputs for the inverse direction.
std::vector<double> levelInputs()
{
    std::vector<double> inputs;
    for (double level = -320.0; level <= 80.0; level += 0.37)
        inputs.push_back(level);
    for (double edge : {0.0, -0.0, kNaN, kInfinity, -kInfinity, 1e300, -1e300})
        inputs.push_back(edge);
    return inputs;
}

// Runs the inputs through two blocks set alike, one entry each, on three
// channels (the inputs rotated, so held and moving channels meet in one
// run) in runs of the sizes given, and compares every output rounded to
// float. Returns the number of levels compared.
long compareEntries(const Settings& s, const std::vector<double>& inputs)
{
    constexpr std::int32_t kChannels = 3;
    BlockTestRig<SRD6EFF726> exact(kChannels, 48000.0);
    BlockTestRig<SRD6EFF726> single(kChannels, 48000.0);
    for (auto* block : {&exact.block, &single.block})
    {
        block->SetDataParm(kFactor, s.factor);
        block->SetDataParm(kOffset, s.offset);
        block->SetDataParm(kDirection, s.inverse ? 1.0 : 0.0);
    }
    exact.Start();
    single.Start();

    const std::array<std::int32_t, 7> runSizes = {4096, 1, 7, 2, 333, 64, 3};
    const std::size_t n = inputs.size();
    std::array<std::vector<double>, kChannels> channelInputs;
    for (std::size_t c = 0; c < kChannels; ++c)
    {
        for (std::size_t i = 0; i < n; ++i)
            channelInputs[c].push_back(inputs[(i + c * n / kChannels) % n]);
    }
    // Channel 2 holds a value over long stretches.
    for (std::size_t i = 0; i < n; ++i)
        channelInputs[2][i] = channelInputs[2][i / 5000 * 5000];

    long compared = 0;
    std::array<std::vector<double>, kChannels> exactOut;
    std::array<std::vector<double>, kChannels> singleOut;
    std::size_t start = 0;
    for (std::size_t run = 0; start < n; ++run)
    {
        const auto count = static_cast<std::int32_t>(std::min<std::size_t>(runSizes[run % runSizes.size()], n - start));
        std::array<const double*, kChannels> in{};
        std::array<double*, kChannels> exactPtr{};
        std::array<double*, kChannels> singlePtr{};
        for (std::size_t c = 0; c < kChannels; ++c)
        {
            exactOut[c].assign(static_cast<std::size_t>(count), 0.0);
            singleOut[c].assign(static_cast<std::size_t>(count), 0.0);
            in[c] = channelInputs[c].data() + start;
            exactPtr[c] = exactOut[c].data();
            singlePtr[c] = singleOut[c].data();
        }
        exact.block.ExecuteFrames(in.data(), exactPtr.data(), count);
        single.block.ExecuteFramesForSingleOutputs(in.data(), singlePtr.data(), count);
        for (std::size_t c = 0; c < kChannels; ++c)
        {
            for (std::size_t k = 0; k < static_cast<std::size_t>(count); ++k)
            {
                if (floatBits(singleOut[c][k]) != floatBits(exactOut[c][k]))
                {
                    ADD_FAILURE() << "input " << channelInputs[c][start + k] << " (bits "
                                  << std::bit_cast<std::uint64_t>(channelInputs[c][start + k]) << "): level "
                                  << singleOut[c][k] << ", exact " << exactOut[c][k];
                    return compared;
                }
                ++compared;
            }
            EXPECT_EQ(floatBits(single.block.ReadOutput(static_cast<std::int32_t>(c))),
                      floatBits(exact.block.ReadOutput(static_cast<std::int32_t>(c))));
        }
        start += static_cast<std::size_t>(count);
    }
    return compared;
}

// One set of settings with one kind of inputs.
struct EntryCase
{
    std::string name;
    Settings settings;
    std::function<std::vector<double>(const Settings&)> inputs;
};

void PrintTo(const EntryCase& c, std::ostream* os)
{
    *os << c.name;
}

// Every kind of forward input with every forward setting (factor 20 for
// amplitudes, 10 and an offset for powers, a negative factor), and the edge
// inputs and levels in the inverse direction.
std::vector<EntryCase> entryCases()
{
    using Inputs = std::function<std::vector<double>(const Settings&)>;
    const std::vector<std::pair<const char*, Inputs>> forwardInputs = {
        {"RandomMagnitudes", [](const Settings&) { return randomMagnitudes(1500000, 11); }},
        {"PowersOfTwo", [](const Settings&) { return powersOfTwo(); }},
        {"FloatBoundaries", [](const Settings& s) { return boundaryInputs(s, 40000, 12); }},
        {"EdgeInputs", [](const Settings&) { return edgeInputs(); }},
    };
    const Settings forwardSettings[] = {
        {"Amplitudes", 20.0, 0.0},
        {"PowersWithOffset", 10.0, -0.691},
        {"NegativeFactorLargeOffset", -20.0, 300.0},
    };
    std::vector<EntryCase> cases;
    for (const Settings& settings : forwardSettings)
    {
        for (const auto& [name, inputs] : forwardInputs)
            cases.push_back({std::string(settings.name) + "_" + name, settings, inputs});
    }
    const Settings inverse{"Inverse", 20.0, 0.0, true};
    cases.push_back({"Inverse_EdgeInputs", inverse, [](const Settings&) { return edgeInputs(); }});
    cases.push_back({"Inverse_Levels", inverse, [](const Settings&) { return levelInputs(); }});
    // A setting the bound cannot serve converts exactly.
    cases.push_back({"InfiniteFactor_EdgeInputs", {"InfiniteFactor", kInfinity, 0.0},
                     [](const Settings&) { return edgeInputs(); }});
    return cases;
}

// On every path the blocks have.
class SingleOutputsEntry : public OnBlockVectorPath<std::tuple<EntryCase, BlockVectorPath>>
{
protected:
    SingleOutputsEntry() : OnBlockVectorPath(std::get<1>(GetParam())) {}
};

TEST_P(SingleOutputsEntry, GivesTheExactLevelsRoundedToFloat)
{
    const EntryCase& c = std::get<0>(GetParam());
    const std::vector<double> inputs = c.inputs(c.settings);
    EXPECT_EQ(compareEntries(c.settings, inputs), 3 * static_cast<long>(inputs.size()));
}

INSTANTIATE_TEST_SUITE_P(Decibel, SingleOutputsEntry,
                         ::testing::Combine(::testing::ValuesIn(entryCases()), ::testing::ValuesIn(kBlockVectorPaths)),
                         [](const auto& info) {
                             return std::get<0>(info.param).name + "_" + blockVectorPathName(std::get<1>(info.param));
                         });

// The levels the float entry keeps for a held channel are approximate in
// their last double bits: the exact entry, and a start, must not hand them out.
class SingleOutputsEntryConversions : public OnBlockVectorPath<BlockVectorPath>
{
protected:
    SingleOutputsEntryConversions() : OnBlockVectorPath(GetParam()) {}
};

TEST_P(SingleOutputsEntryConversions, ApproximateLevelsDoNotReachTheExactEntry)
{
    BlockTestRig<SRD6EFF726> rig(1, 48000.0);
    rig.Start();
    // An input whose fast level differs from the exact one in its double bits.
    double x = 0.3;
    double fast = 0.0;
    const double* in = &x;
    double* out = &fast;
    for (int i = 0; i < 1000; ++i, x *= 1.0001)
    {
        rig.block.ExecuteFramesForSingleOutputs(&in, &out, 1);
        if (fast != exactLevel(x, {"", 20.0, 0.0}))
            break;
    }
    ASSERT_NE(fast, exactLevel(x, {"", 20.0, 0.0})) << "no input found whose fast level differs";

    std::array<double, 3> held{};
    double* heldOut = held.data();
    const std::array<double, 3> same = {x, x, x};
    const double* sameIn = same.data();
    rig.block.ExecuteFramesForSingleOutputs(&sameIn, &heldOut, 3);
    EXPECT_EQ(held[2], fast);
    rig.block.ExecuteFrames(&sameIn, &heldOut, 3);
    for (double level : held)
        EXPECT_EQ(level, exactLevel(x, {"", 20.0, 0.0}));
    EXPECT_EQ(rig.block.ReadOutput(0), exactLevel(x, {"", 20.0, 0.0}));
}

INSTANTIATE_TEST_SUITE_P(Paths, SingleOutputsEntryConversions, ::testing::ValuesIn(kBlockVectorPaths),
                         [](const auto& info) { return blockVectorPathName(info.param); });
} // namespace
