// The measurement engine (the whole loudness graph with true peak, the
// fade-in and the radar feed) beside libebur128 measuring integrated
// loudness, loudness range and true peak of the same programme, as multiples
// of real time and their ratio; the engine as the plug-in runs it, computing
// only the radar's short-term loudness; and the engine's heap. Run a Release
// build:
//   build/release/bench/loudness_engine_bench --benchmark_counters_tabular=true
//
// The machine may be shared: each iteration of EngineBesideLibebur128 times
// all three on the same programme one after the other, so that a change of
// load meets them all, and reports their rates and ratio = engine rate /
// libebur128 rate (both measuring everything).
#include "LoudnessEngine.h"
#include "PinkNoiseProgramme.h"

#include <benchmark/benchmark.h>
#include <ebur128.h>
#include <malloc.h>

#include <chrono>
#include <cmath>
#include <random>
#include <vector>

namespace
{
constexpr int kBlockFrames = 1024;
constexpr int kProgrammeSeconds = 10;

using Programme = PinkNoiseProgramme;

const Programme& programmeFor(int rate, int channels)
{
    static const Programme programmes[] = {{44100, 2, kProgrammeSeconds}, {48000, 2, kProgrammeSeconds},
                                           {48000, 6, kProgrammeSeconds}, {88200, 2, kProgrammeSeconds},
                                           {96000, 2, kProgrammeSeconds}, {96000, 6, kProgrammeSeconds}};
    for (const Programme& programme : programmes)
        if (programme.sampleRateHz == rate && programme.channels() == channels)
            return programme;
    return programmes[0];
}

class Engine
{
public:
    // allOutputs: every output computed, or only the radar's.
    Engine(float rate, int channels, bool allOutputs = true)
    {
        CreateLoudnessEngine(&handle_)->engine->allOutputsRead = allOutputs;
        SetupLoudnessEngine(&handle_, 1, rate, channels);
    }
    ~Engine() { DestroyLoudnessEngine(&handle_); }

    void feed(const Programme& programme)
    {
        std::vector<const float*> channels(programme.planar.size());
        for (int start = 0; start < programme.frames(); start += kBlockFrames)
        {
            const int count = std::min(kBlockFrames, programme.frames() - start);
            for (std::size_t c = 0; c < channels.size(); ++c)
                channels[c] = programme.planar[c].data() + start;
            ProcessLoudnessEngine(&handle_, channels.data(), count);
        }
        benchmark::DoNotOptimize(handle_.engine->outputBuffers[4][0]);
        benchmark::DoNotOptimize(handle_.engine->outputBuffers[1][0]);
    }

private:
    LoudnessEngineHandle handle_;
};

// libebur128 with what the engine reports besides: I, LRA, true peak of every channel.
void measureWithLibebur128(const Programme& programme)
{
    const auto channels = static_cast<unsigned>(programme.channels());
    ebur128_state* meter = openLibebur128(channels, static_cast<unsigned long>(programme.sampleRateHz));
    for (int start = 0; start < programme.frames(); start += kBlockFrames)
    {
        const int count = std::min(kBlockFrames, programme.frames() - start);
        ebur128_add_frames_float(meter, programme.interleaved.data() + static_cast<std::size_t>(start) * channels,
                                 static_cast<std::size_t>(count));
    }
    benchmark::DoNotOptimize(readAndCloseLibebur128(meter));
}

double secondsOf(std::chrono::steady_clock::duration duration)
{
    return std::chrono::duration<double>(duration).count();
}

// range(0): sample rate; range(1): channels, 2 (stereo) or 6 (5.1).
void EngineBesideLibebur128(benchmark::State& state)
{
    const auto rate = static_cast<int>(state.range(0));
    const Programme& programme = programmeFor(rate, static_cast<int>(state.range(1)));
    Engine engine(static_cast<float>(rate), programme.channels());
    Engine radarEngine(static_cast<float>(rate), programme.channels(), false);
    double engineSeconds = 0.0;
    double libebur128Seconds = 0.0;
    double radarSeconds = 0.0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        engine.feed(programme);
        const auto middle = std::chrono::steady_clock::now();
        measureWithLibebur128(programme);
        const auto end = std::chrono::steady_clock::now();
        radarEngine.feed(programme);
        engineSeconds += secondsOf(middle - start);
        libebur128Seconds += secondsOf(end - middle);
        radarSeconds += secondsOf(std::chrono::steady_clock::now() - end);
    }
    const double audioSeconds = static_cast<double>(kProgrammeSeconds) * static_cast<double>(state.iterations());
    state.counters["engineXRealTime"] = audioSeconds / engineSeconds;
    state.counters["libebur128XRealTime"] = audioSeconds / libebur128Seconds;
    state.counters["ratio"] = libebur128Seconds / engineSeconds;
    state.counters["radarOnlyXRealTime"] = audioSeconds / radarSeconds;
}

// Bytes in use on the heap, the blocks malloc maps on their own included.
std::size_t heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

double megabytes(std::size_t bytes)
{
    return static_cast<double>(bytes) / (1024.0 * 1024.0);
}

// range(0): sample rate. The heap one set-up engine takes.
void EngineHeap(benchmark::State& state)
{
    for (auto _ : state)
    {
        const std::size_t before = heapInUse();
        Engine engine(static_cast<float>(state.range(0)), 2);
        state.counters["engineMB"] = megabytes(heapInUse() - before);
    }
}

// range(0): sample rate. Creating, setting up and destroying one engine, as
// every measurement job does for its programme.
void EngineSetUp(benchmark::State& state)
{
    for (auto _ : state)
    {
        Engine engine(static_cast<float>(state.range(0)), 2);
        benchmark::ClobberMemory();
    }
}

// One hour of stereo 48 kHz: the heap after one minute and after the hour.
void EngineHeapOverAnHour(benchmark::State& state)
{
    const Programme minute(48000, 2, 60);
    for (auto _ : state)
    {
        Engine engine(48000.0f, 2);
        engine.feed(minute);
        const std::size_t afterMinute = heapInUse();
        for (int minutes = 1; minutes < 60; ++minutes)
            engine.feed(minute);
        state.counters["heapAfter1MinMB"] = megabytes(afterMinute);
        state.counters["heapAfter1HourMB"] = megabytes(heapInUse());
        state.counters["growthBytes"] = static_cast<double>(heapInUse()) - static_cast<double>(afterMinute);
    }
}
} // namespace

BENCHMARK(EngineBesideLibebur128)
    ->ArgNames({"rate", "channels"})
    ->ArgsProduct({{48000, 96000}, {2, 6}})
    ->Args({44100, 2})
    ->Args({88200, 2})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(EngineHeap)->ArgName("rate")->Arg(44100)->Arg(48000)->Arg(88200)->Arg(96000)->Iterations(1);
BENCHMARK(EngineSetUp)->ArgName("rate")->Arg(48000)->Arg(96000)->Unit(benchmark::kMillisecond);
BENCHMARK(EngineHeapOverAnHour)->Iterations(1)->Unit(benchmark::kSecond);
