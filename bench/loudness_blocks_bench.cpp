// Throughput of loudness-algorithm blocks on their own, as multiples of real
// time at 48 kHz: the true-peak interpolator in each of its forms on the five
// channels of the loudness graph, the full-rate blocks of the loudness path
// (squaring, channel weights, window integrators, per-channel decibels), and
// the histogram blocks at their gating rate of 60 values per second; and the
// frame loops of the rate-two decimator and the true-peak interpolator on a
// stereo programme on each vector path the blocks have, the K-weighting's on
// one, two and five moving channels on each path, and the decibel block's
// levels for float outputs likewise. Run a Release build:
//   build/release/bench/loudness_blocks_bench --benchmark_counters_tabular=true
#include "BlockTestRig.h"
#include "BlockVectorPath.h"
#include "DecibelBlock.h"
#include "DecimatorBlock.h"
#include "DecimatorLowPassTaps.h"
#include "GainMatrixBlock.h"
#include "GliderRegistry.h"
#include "HistogramBlock.h"
#include "HistogramBlock2.h"
#include "KWeightingBlock.h"
#include "MappingBlock2.h"
#include "TruePeakInterpolatorBlock.h"
#include "WindowIntegratorBlock.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace
{
constexpr double kRateHz = 48000.0;
constexpr int kGatingRateHz = 60;
constexpr std::int32_t kChannels = 5;

// One second of seeded noise per channel, frame-major.
const std::vector<double>& noiseSecond()
{
    static const std::vector<double> samples = [] {
        std::mt19937 random(1770);
        std::normal_distribution<double> gauss(0.0, 0.1);
        std::vector<double> s(static_cast<std::size_t>(kRateHz) * kChannels);
        for (double& x : s)
            x = gauss(random);
        return s;
    }();
    return samples;
}

// One second of the noise per iteration through the started block of rig,
// on its first `inputs` channels.
template <class Block>
void runSeconds(benchmark::State& state, BlockTestRig<Block>& rig, std::int32_t inputs)
{
    rig.Start();
    const std::vector<double>& samples = noiseSecond();
    for (auto _ : state)
    {
        for (std::size_t i = 0; i < samples.size(); i += kChannels)
        {
            for (std::int32_t c = 0; c < inputs; ++c)
                rig.source.Set(c, samples[i + static_cast<std::size_t>(c)]);
            rig.block.Execute();
        }
        benchmark::DoNotOptimize(rig.block.ReadOutput(0));
    }
    state.counters["xRealTime"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void truePeak(benchmark::State& state, const char* type, double structure)
{
    BlockTestRig<SRE803A900> rig(kChannels, kRateHz);
    rig.block.SetDataParm("0A1C7D3E", 1.0);
    rig.block.SetDataParm("59F53F56", type);
    rig.block.SetDataParm("58959578", "None");
    rig.block.SetDataParm("09F17B40", structure);
    runSeconds(state, rig, kChannels);
}

// A block's ExecuteFrames.
struct PlainFrames
{
    template <class Block>
    void operator()(Block& block, const double* const* inputs, double* const* outputs, std::int32_t executions) const
    {
        block.ExecuteFrames(inputs, outputs, executions);
    }
};

// One second of seeded noise on each of two channels at rateHz (its
// magnitudes where asked), through the started block's frame entry `frames`
// in runs of the engine's 1024 executions, on the vector path
// state.range(0) (a BlockVectorPath).
template <class Block, class Frames = PlainFrames>
void runStereoFrames(benchmark::State& state, BlockTestRig<Block>& rig, double rateHz, bool magnitudes = false,
                     Frames frames = {})
{
    constexpr std::int32_t kStereo = 2;
    constexpr std::int32_t kRunExecutions = 1024;
    const auto path = static_cast<BlockVectorPath>(state.range(0));
    const BlockVectorPath before = blockVectorPath();
    if (!useBlockVectorPath(path))
    {
        state.SkipWithError("the processor lacks this vector path");
        return;
    }
    const auto executions = static_cast<std::int32_t>(rateHz);
    std::mt19937 random(1770);
    std::normal_distribution<double> gauss(0.0, 0.1);
    std::vector<std::vector<double>> in(kStereo, std::vector<double>(static_cast<std::size_t>(executions)));
    std::vector<std::vector<double>> out(kStereo, std::vector<double>(static_cast<std::size_t>(executions)));
    for (auto& channel : in)
        for (double& x : channel)
            x = magnitudes ? std::abs(gauss(random)) : gauss(random);
    rig.Start();
    for (auto _ : state)
    {
        for (std::int32_t start = 0; start < executions; start += kRunExecutions)
        {
            const double* inputs[kStereo] = {in[0].data() + start, in[1].data() + start};
            double* outputs[kStereo] = {out[0].data() + start, out[1].data() + start};
            frames(rig.block, inputs, outputs, std::min(kRunExecutions, executions - start));
        }
        benchmark::DoNotOptimize(out[0].back());
    }
    useBlockVectorPath(before);
    state.counters["xRealTime"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["nsPerValue"] = benchmark::Counter(1e-9 * kStereo * executions * static_cast<double>(state.iterations()),
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The engine's decimator from 96 kHz: the low-pass taps at a rate of two.
void decimatorFrames(benchmark::State& state)
{
    constexpr double kRateHz96 = 96000.0;
    BlockTestRig<SR2E8897F0> rig(2, kRateHz96);
    const auto& taps = DecimatorLowPassTaps();
    rig.block.SetDataParm("39B54326", numberList(std::vector<double>(taps.begin(), taps.end())));
    rig.block.SetDataParm("B3DDD87A", 2.0);
    runStereoFrames(state, rig, kRateHz96);
}

// The engine's K-weighting, shelf and RLB sections, through ExecuteFrames in
// runs of the engine's 1024 executions on state.range(0) moving channels of
// seeded noise, on the vector path state.range(1) (a BlockVectorPath).
void kWeightingFrames(benchmark::State& state)
{
    constexpr std::int32_t kRunExecutions = 1024;
    const auto channels = static_cast<std::int32_t>(state.range(0));
    const BlockVectorPath before = blockVectorPath();
    if (!useBlockVectorPath(static_cast<BlockVectorPath>(state.range(1))))
    {
        state.SkipWithError("the processor lacks this vector path");
        return;
    }
    const auto executions = static_cast<std::int32_t>(kRateHz);
    BlockTestRig<SR7B382C00> rig(channels, kRateHz);
    std::mt19937 random(1770);
    std::normal_distribution<double> gauss(0.0, 0.1);
    std::vector<std::vector<double>> in(static_cast<std::size_t>(channels),
                                        std::vector<double>(static_cast<std::size_t>(executions)));
    std::vector<std::vector<double>> out = in;
    for (auto& channel : in)
        for (double& x : channel)
            x = gauss(random);
    rig.Start();
    std::vector<const double*> inputs(static_cast<std::size_t>(channels));
    std::vector<double*> outputs(static_cast<std::size_t>(channels));
    for (auto _ : state)
    {
        for (std::int32_t start = 0; start < executions; start += kRunExecutions)
        {
            for (std::size_t c = 0; c < inputs.size(); ++c)
            {
                inputs[c] = in[c].data() + start;
                outputs[c] = out[c].data() + start;
            }
            rig.block.ExecuteFrames(inputs.data(), outputs.data(), std::min(kRunExecutions, executions - start));
        }
        benchmark::DoNotOptimize(out[0].back());
    }
    useBlockVectorPath(before);
    state.counters["xRealTime"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// The engine's true-peak interpolator: four allpass sections, direct form.
void truePeakFrames(benchmark::State& state)
{
    BlockTestRig<SRE803A900> rig(2, kRateHz);
    rig.block.SetDataParm("0A1C7D3E", 1.0);
    rig.block.SetDataParm("59F53F56", "Allpass4");
    rig.block.SetDataParm("58959578", "None");
    rig.block.SetDataParm("09F17B40", 0.0);
    runStereoFrames(state, rig, kRateHz);
}

// The per-channel true-peak levels of a float run: the decibel block's
// entry for float outputs on two moving channels of peak magnitudes.
void singleLevelFrames(benchmark::State& state)
{
    BlockTestRig<SRD6EFF726> rig(2, kRateHz);
    runStereoFrames(state, rig, kRateHz, true,
                    [](SRD6EFF726& block, const double* const* inputs, double* const* outputs, std::int32_t executions) {
                        block.ExecuteFramesForSingleOutputs(inputs, outputs, executions);
                    });
}

// The squaring mapping of the five K-weighted channels.
void squaring(benchmark::State& state)
{
    BlockTestRig<SRC80BBDC3> rig(kChannels, kRateHz);
    rig.block.SetDataParm("1EE73345", "X^2");
    rig.block.SetDataParm("7D3D5A0D", numberList({1.0, 1.0, 1.0, 1.0, 1.0}));
    runSeconds(state, rig, kChannels);
}

// The channel weights summing five energies into one, with the algorithm's glider registry.
void channelWeights(benchmark::State& state)
{
    GliderRegistry gliders;
    gliders.SetUpdateIntervals(8, 1000);
    BlockTestRig<SR3CAE437B> rig(kChannels, 1, kRateHz, &gliders);
    rig.block.SetDataParm("FF9F44F9", numberList({1.0, 1.0, 1.0, 1.41, 1.41}));
    runSeconds(state, rig, kChannels);
}

// A window integrator with the graph's 48 kHz settings: time resolution,
// window and maximum window in executions.
void windowIntegrator(benchmark::State& state, double resolution, double window, double maxWindow)
{
    BlockTestRig<SRCA597C20> rig(1, kRateHz);
    rig.block.SetDataParm("A000DE47", resolution);
    rig.block.SetDataParm("01BE60D4", maxWindow);
    rig.block.SetDataParm("F26B1A06", 1.0);
    rig.block.SetDataParm("41195FAF", window);
    runSeconds(state, rig, 1);
}

// The per-channel true-peak levels: six channels (the sixth silent), forward, factor 20.
void decibels(benchmark::State& state)
{
    BlockTestRig<SRD6EFF726> rig(6, kRateHz);
    runSeconds(state, rig, kChannels);
}

// One minute of short-term values at the gating rate per iteration, all
// accepted; an update every 15 values, as in the graph.
template <class Block>
void histogram(benchmark::State& state, bool rangeSettings)
{
    BlockTestRig<Block> rig(2, rangeSettings ? 3 : 2, kRateHz);
    rig.block.SetDataParm("F92B9504", rangeSettings ? -119.95 : -120.0);
    rig.block.SetDataParm("C526AA5D", rangeSettings ? 15.05 : 15.0);
    rig.block.SetDataParm("1A833C24", rangeSettings ? 0.1 : 0.05);
    rig.block.SetDataParm("4C06F273", 0.0);
    rig.block.SetDataParm("31B1CB9D", rangeSettings ? numberList({10.0, 95.0}) : numberList({}));
    rig.block.SetDataParm("47159343", rangeSettings ? numberList({-100.0}) : numberList({-10.0}));
    if (rangeSettings)
        rig.block.SetDataParm("EE4D3EAE", numberList({-20.0}));
    rig.block.SetDataParm("B17DEC3D", 1.0);
    rig.block.SetDataParm("89EA468F", 15.0);
    rig.Start();
    std::mt19937 random(3342);
    std::normal_distribution<double> loudness(-23.0, 6.0);
    std::vector<double> values(static_cast<std::size_t>(kGatingRateHz) * 60);
    for (double& v : values)
        v = loudness(random);
    rig.source.Set(1, 1.0);
    for (auto _ : state)
    {
        for (double v : values)
        {
            rig.source.Set(0, v);
            rig.block.Execute();
        }
        benchmark::DoNotOptimize(rig.block.ReadOutput(0));
    }
    state.counters["xRealTime"] = benchmark::Counter(60.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// The graph's integrated-loudness histogram.
void histogramIntegrated(benchmark::State& state)
{
    histogram<SR8ABD8CE8>(state, false);
}

// The graph's loudness-range histogram.
void histogramRange(benchmark::State& state)
{
    histogram<SR3201EB8D>(state, true);
}
} // namespace

BENCHMARK_CAPTURE(truePeak, Allpass4Direct, "Allpass4", 0.0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(truePeak, Allpass4OneMultiplier, "Allpass4", 1.0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(truePeak, FirBk, "FIR_BK", 0.0)->Unit(benchmark::kMillisecond);
BENCHMARK(decimatorFrames)
    ->ArgName("avx2")
    ->Arg(static_cast<int>(BlockVectorPath::Baseline))
    ->Arg(static_cast<int>(BlockVectorPath::Avx2))
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(kWeightingFrames)
    ->ArgNames({"channels", "avx2"})
    ->ArgsProduct({{1, 2, 5}, {static_cast<int>(BlockVectorPath::Baseline), static_cast<int>(BlockVectorPath::Avx2)}})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(truePeakFrames)
    ->ArgName("avx2")
    ->Arg(static_cast<int>(BlockVectorPath::Baseline))
    ->Arg(static_cast<int>(BlockVectorPath::Avx2))
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(singleLevelFrames)
    ->ArgName("avx2")
    ->Arg(static_cast<int>(BlockVectorPath::Baseline))
    ->Arg(static_cast<int>(BlockVectorPath::Avx2))
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(squaring)->Unit(benchmark::kMillisecond);
BENCHMARK(channelWeights)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(windowIntegrator, Momentary, 800.0, 19200.0, 0.0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(windowIntegrator, EngineShortWindow, 1.0, 19200.0, 480000.0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(windowIntegrator, EngineLongWindow, 15.0, 144000.0, 23040000.0)->Unit(benchmark::kMillisecond);
BENCHMARK(decibels)->Unit(benchmark::kMillisecond);
BENCHMARK(histogramIntegrated)->Unit(benchmark::kMicrosecond);
BENCHMARK(histogramRange)->Unit(benchmark::kMicrosecond);
