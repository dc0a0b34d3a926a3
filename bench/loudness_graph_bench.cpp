// Throughput of the whole loudness algorithm (31 blocks, true peak included)
// as the measurement engine drives it: through SRAlgorithmManager::ProcessFloat
// in blocks of 512 frames, six input and 17 output channels, as multiples of
// real time. Stereo feeds noise on channels 1 and 2 and silence on the other
// four; 5.1 feeds noise on all six. Run a Release build:
//   build/release/bench/loudness_graph_bench --benchmark_counters_tabular=true
#include "LoudnessGraphRig.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstddef>

namespace
{
constexpr int kBlockFrames = 512;

// range(0): index into kLoudnessVariants; range(1): active channels, 2 (stereo) or 6 (5.1);
// range(2): the process step, 0 plain (every block's Execute), 1 fast.
void graph(benchmark::State& state)
{
    const LoudnessVariant& variant = kLoudnessVariants[static_cast<std::size_t>(state.range(0))];
    const LoudnessProcessStep step = state.range(2) == 0 ? LoudnessProcessStep::Plain : LoudnessProcessStep::Fast;
    LoudnessGraphRig rig(variant, SRAlgorithmManager::kStrategyDirect, step);

    // One second of seeded noise per active channel, a whole number of blocks.
    const int frames = static_cast<int>(variant.sampleRateHz) / kBlockFrames * kBlockFrames;
    HostSignal<float> signal = silence(frames);
    for (int c = 0; c < state.range(1); ++c)
        addNoise(signal, c, 0.1, 1770 + static_cast<unsigned>(c));
    DescriptorTrace<float> trace;
    std::array<float*, kDescriptors> outputs{};
    for (int j = 0; j < kDescriptors; ++j)
    {
        trace[j].assign(kBlockFrames, 0.0f);
        outputs[j] = trace[j].data();
    }

    std::array<const float*, kHostChannels> inputs{};
    for (auto _ : state)
    {
        for (int start = 0; start < frames; start += kBlockFrames)
        {
            for (int c = 0; c < kHostChannels; ++c)
                inputs[c] = signal[c].data() + start;
            rig.Process(inputs.data(), outputs.data(), kBlockFrames);
        }
        benchmark::DoNotOptimize(trace[0][0]);
    }
    const double secondsPerIteration = frames / variant.sampleRateHz;
    state.counters["xRealTime"] =
        benchmark::Counter(secondsPerIteration * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
} // namespace

BENCHMARK(graph)
    ->ArgNames({"variant", "channels", "fast"})
    ->ArgsProduct({{0, 1, 2, 3}, {2, 6}, {0, 1}})
    ->Unit(benchmark::kMillisecond);
