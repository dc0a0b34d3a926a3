// Throughput of loudness-algorithm blocks on their own, as multiples of real
// time at 48 kHz: the true-peak interpolator in each of its forms on the five
// channels of the loudness graph, and the histogram blocks at their gating
// rate of 60 values per second. Run a Release build:
//   build-rel/bench/loudness_blocks_bench --benchmark_counters_tabular=true
#include "BlockTestRig.h"
#include "HistogramBlock.h"
#include "HistogramBlock2.h"
#include "TruePeakInterpolatorBlock.h"

#include <benchmark/benchmark.h>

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

void truePeak(benchmark::State& state, const char* type, double structure)
{
    BlockTestRig<SRE803A900> rig(kChannels, kRateHz);
    rig.block.SetDataParm("0A1C7D3E", 1.0);
    rig.block.SetDataParm("59F53F56", type);
    rig.block.SetDataParm("58959578", "None");
    rig.block.SetDataParm("09F17B40", structure);
    rig.Start();
    const std::vector<double>& samples = noiseSecond();
    for (auto _ : state)
    {
        for (std::size_t i = 0; i < samples.size(); i += kChannels)
        {
            for (std::int32_t c = 0; c < kChannels; ++c)
                rig.source.Set(c, samples[i + static_cast<std::size_t>(c)]);
            rig.block.Execute();
        }
        benchmark::DoNotOptimize(rig.block.ReadOutput(0));
    }
    state.counters["xRealTime"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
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
BENCHMARK(histogramIntegrated)->Unit(benchmark::kMicrosecond);
BENCHMARK(histogramRange)->Unit(benchmark::kMicrosecond);
