// Throughput of BKLoudnessProc's analysis and correction passes as multiples of real time, beside
// libebur128 measuring integrated loudness, loudness range and true peak of the same signal.
// Also each measuring stage on its own. Run a Release build:
//   build-rel/bench/bkloudnessproc_bench --benchmark_counters_tabular=true
#include "BKLoudnessProc.h"
#include "KWeightingFilter.h"
#include "LoudnessMeter.h"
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

// Seeded pink noise, independent per channel, at about -23 LUFS: a stand-in for programme material
// whose peaks, unlike a sine's, keep arriving at new heights.
struct TestProgramme {
    std::vector<std::vector<float>> planar;
    std::vector<float> interleaved;

    explicit TestProgramme(int channels)
    {
        const size_t frames = static_cast<size_t>(rate) * programmeSeconds;
        std::mt19937 random(2024);
        std::normal_distribution<double> gauss(0.0, 1.0);
        planar.assign(static_cast<size_t>(channels), std::vector<float>(frames));
        for (auto& channel : planar) {
            double b0 = 0.0, b1 = 0.0, b2 = 0.0;
            for (float& sample : channel) {
                const double white = gauss(random);
                b0 = 0.99765 * b0 + white * 0.0990460;
                b1 = 0.96300 * b1 + white * 0.2965164;
                b2 = 0.57000 * b2 + white * 1.0526913;
                sample = static_cast<float>(0.02 * (b0 + b1 + b2 + white * 0.1848));
            }
        }
        interleaved.resize(frames * static_cast<size_t>(channels));
        for (size_t i = 0; i < frames; ++i)
            for (int c = 0; c < channels; ++c)
                interleaved[i * static_cast<size_t>(channels) + static_cast<size_t>(c)] = planar[static_cast<size_t>(c)][i];
    }
};

const TestProgramme& programmeFor(int channels)
{
    static const TestProgramme stereo(2);
    static const TestProgramme surround(6);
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
        ebur128_state* meter = ebur128_init(channels, rate, EBUR128_MODE_I | EBUR128_MODE_LRA | EBUR128_MODE_TRUE_PEAK);
        if (channels == 6) {
            const int map[6] = {EBUR128_LEFT, EBUR128_RIGHT, EBUR128_CENTER, EBUR128_UNUSED, EBUR128_LEFT_SURROUND, EBUR128_RIGHT_SURROUND};
            for (unsigned c = 0; c < 6; ++c)
                ebur128_set_channel(meter, c, map[c]);
        }
        for (int second = 0; second < programmeSeconds; ++second)
            ebur128_add_frames_float(meter, programme.interleaved.data() + static_cast<size_t>(second) * rate * channels, rate);
        double integrated = 0.0, range = 0.0, peak = 0.0;
        ebur128_loudness_global(meter, &integrated);
        ebur128_loudness_range(meter, &range);
        for (unsigned c = 0; c < channels; ++c)
            ebur128_true_peak(meter, c, &peak);
        benchmark::DoNotOptimize(integrated + range + peak);
        ebur128_destroy(&meter);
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
