// Throughput of BKLoudnessProc's analysis and correction passes as multiples of real time, beside
// libebur128 measuring integrated loudness, loudness range and true peak of the same signal.
// Also each measuring stage on its own. Run a Release build:
//   build-rel/bench/bkloudnessproc_bench --benchmark_counters_tabular=true
#include "BKLoudnessProc.h"
#include "KWeightingFilter.h"
#include "LoudnessMeter.h"
#include "PinkNoiseProgramme.h"
#include "TruePeakLimiter.h"
#include "TruePeakMeter.h"

#include <benchmark/benchmark.h>
#include <ebur128.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

constexpr int rate = 48000;
constexpr int programmeSeconds = 20;

using TestProgramme = PinkNoiseProgramme;

const TestProgramme& programmeFor(int channels)
{
    static const TestProgramme stereo(rate, 2, programmeSeconds);
    static const TestProgramme surround(rate, 6, programmeSeconds);
    return channels == 6 ? surround : stereo;
}

void reportRealTime(benchmark::State& state)
{
    state.counters["xRealTime"] = benchmark::Counter(static_cast<double>(programmeSeconds) * static_cast<double>(state.iterations()),
                                                     benchmark::Counter::kIsRate);
}

int32_t discard(void*, const float* const*, int32_t)
{
    return 0;
}

LoudnessProcSettings pluginDefaults()
{
    LoudnessProcSettings s{};
    s.targetLoudnessLufs = -24.0f;
    s.fixedWord1 = -5.0f;
    s.truePeakThresholdDbtp = -2.0f;
    s.fixedWord4 = 4;
    s.fixedWord5 = 2;
    s.fixedWord6 = -3.0f;
    s.fixedWord8 = 18.0f;
    s.maxBoostDb = 12.0f;
    s.maxReductionDb = -18.0f;
    return s;
}

// Runs one pass of the processor over the programme in one-second calls, as the plug-in feeds it.
void runPass(BKLoudnessProc& processor, int32_t mode, const TestProgramme& programme)
{
    const int channels = static_cast<int>(programme.planar.size());
    std::vector<const float*> pointers(static_cast<size_t>(channels));
    processor.Begin(mode, discard, nullptr);
    for (int second = 0; second < programmeSeconds; ++second) {
        for (int c = 0; c < channels; ++c)
            pointers[static_cast<size_t>(c)] = programme.planar[static_cast<size_t>(c)].data() + static_cast<size_t>(second) * rate;
        processor.Process(pointers.data(), rate, nullptr);
    }
    LoudnessResults results{};
    LoudnessSummary summary{};
    processor.GetResults(mode, &results);
    processor.GetSummary(&summary);
    benchmark::DoNotOptimize(summary);
}

void ours_Analysis(benchmark::State& state)
{
    const int channels = static_cast<int>(state.range(0));
    const TestProgramme& programme = programmeFor(channels);
    BKLoudnessProc* processor = CreateBKLoudnessProc();
    const LoudnessProcFormat format{static_cast<float>(rate), channels};
    const LoudnessProcSettings settings = pluginDefaults();
    processor->Configure(&format, &settings);
    for (auto _ : state)
        runPass(*processor, 1, programme);
    DestroyBKLoudnessProc(processor);
    reportRealTime(state);
}

void ours_Correction(benchmark::State& state)
{
    const int channels = static_cast<int>(state.range(0));
    const TestProgramme& programme = programmeFor(channels);
    BKLoudnessProc* processor = CreateBKLoudnessProc();
    const LoudnessProcFormat format{static_cast<float>(rate), channels};
    const LoudnessProcSettings settings = pluginDefaults();
    processor->Configure(&format, &settings);
    runPass(*processor, 1, programme);
    for (auto _ : state)
        runPass(*processor, 2, programme);
    DestroyBKLoudnessProc(processor);
    reportRealTime(state);
}

// libebur128 with what the analysis pass reports: integrated loudness, loudness range, true peak.
void libebur128_Analysis(benchmark::State& state)
{
    const auto channels = static_cast<unsigned>(state.range(0));
    const TestProgramme& programme = programmeFor(static_cast<int>(channels));
    for (auto _ : state) {
        ebur128_state* meter = openLibebur128(channels, rate);
        for (int second = 0; second < programmeSeconds; ++second)
            ebur128_add_frames_float(meter, programme.interleaved.data() + static_cast<size_t>(second) * rate * channels, rate);
        benchmark::DoNotOptimize(readAndCloseLibebur128(meter));
    }
    reportRealTime(state);
}

// The stages, each over every channel of the programme.
void stage_KWeighting(benchmark::State& state)
{
    const TestProgramme& programme = programmeFor(static_cast<int>(state.range(0)));
    std::vector<bkloudness::KWeightingFilter> filters(programme.planar.size());
    for (auto& filter : filters)
        filter.prepare(rate);
    for (auto _ : state) {
        double sum = 0.0;
        for (size_t c = 0; c < filters.size(); ++c)
            sum += filters[c].processSumOfSquares(programme.planar[c].data(), static_cast<int>(programme.planar[c].size()));
        benchmark::DoNotOptimize(sum);
    }
    reportRealTime(state);
}

void stage_TruePeakMeter(benchmark::State& state)
{
    const TestProgramme& programme = programmeFor(static_cast<int>(state.range(0)));
    std::vector<bkloudness::TruePeakMeter> meters(programme.planar.size());
    for (auto& meter : meters)
        meter.prepare(rate);
    for (auto _ : state) {
        double peak = 0.0;
        for (size_t c = 0; c < meters.size(); ++c) {
            meters[c].reset();
            for (int second = 0; second < programmeSeconds; ++second)
                meters[c].process(programme.planar[c].data() + static_cast<size_t>(second) * rate, rate);
            peak = std::max(peak, meters[c].truePeak());
        }
        benchmark::DoNotOptimize(peak);
    }
    reportRealTime(state);
}

void stage_LoudnessMeter(benchmark::State& state)
{
    const int channels = static_cast<int>(state.range(0));
    const TestProgramme& programme = programmeFor(channels);
    bkloudness::LoudnessMeter meter;
    meter.prepare(*bkloudness::makeProcessorFormat({static_cast<float>(rate), channels}));
    std::vector<const float*> pointers(static_cast<size_t>(channels));
    for (auto _ : state) {
        meter.reset();
        for (int second = 0; second < programmeSeconds; ++second) {
            for (int c = 0; c < channels; ++c)
                pointers[static_cast<size_t>(c)] = programme.planar[static_cast<size_t>(c)].data() + static_cast<size_t>(second) * rate;
            meter.process(pointers.data(), rate);
        }
        benchmark::DoNotOptimize(meter.measure());
    }
    reportRealTime(state);
}

// The limiter alone, driven 14 dB into limiting so that its detector runs on most of the signal.
void stage_TruePeakLimiter(benchmark::State& state)
{
    const int channels = static_cast<int>(state.range(0));
    const TestProgramme& programme = programmeFor(channels);
    bkloudness::TruePeakLimiter limiter;
    limiter.prepare(rate, channels, rate, 31);
    std::vector<std::vector<float>> output(static_cast<size_t>(channels), std::vector<float>(rate));
    std::vector<float*> outputs;
    for (auto& channel : output)
        outputs.push_back(channel.data());
    std::vector<const float*> pointers(static_cast<size_t>(channels));
    const auto gain = static_cast<float>(std::pow(10.0, 14.0 / 20.0));
    for (auto _ : state) {
        limiter.start(std::pow(10.0, -2.1 / 20.0), bkloudness::limiterProfile(LoudnessLimiterProfile::LinearPcm));
        for (int second = 0; second < programmeSeconds; ++second) {
            for (int c = 0; c < channels; ++c)
                pointers[static_cast<size_t>(c)] = programme.planar[static_cast<size_t>(c)].data() + static_cast<size_t>(second) * rate;
            limiter.process(pointers.data(), rate, gain, outputs.data());
        }
        benchmark::DoNotOptimize(limiter.lowestGain());
    }
    reportRealTime(state);
}

} // namespace

BENCHMARK(ours_Analysis)->Arg(2)->Arg(6)->Unit(benchmark::kMillisecond);
BENCHMARK(libebur128_Analysis)->Arg(2)->Arg(6)->Unit(benchmark::kMillisecond);
BENCHMARK(ours_Correction)->Arg(2)->Arg(6)->Unit(benchmark::kMillisecond);
BENCHMARK(stage_KWeighting)->Arg(2)->Arg(6)->Unit(benchmark::kMillisecond);
BENCHMARK(stage_TruePeakMeter)->Arg(2)->Arg(6)->Unit(benchmark::kMillisecond);
BENCHMARK(stage_LoudnessMeter)->Arg(2)->Arg(6)->Unit(benchmark::kMillisecond);
BENCHMARK(stage_TruePeakLimiter)->Arg(2)->Arg(6)->Unit(benchmark::kMillisecond);
