// Throughput of BKLoudnessProc's analysis and correction passes as multiples of real time, beside
// libebur128 measuring integrated loudness, loudness range and true peak of the same signal.
// Also each measuring stage on its own, and a table of contents (pink noise, full-scale tones at
// 1, 15 and 21 kHz, a clipped master, clipped full-band bursts in a quiet bed) whose true peak and
// limiting cost differently; the correction rows show where the output lands (outLUFS, outDBTP)
// and the analysis rows the memory the correction plan's record keeps per hour. Run a Release build:
//   build/release/bench/bkloudnessproc_bench --benchmark_counters_tabular=true
#include "BKLoudnessProc.h"
#include "CorrectionPlan.h"
#include "ContentProgramme.h"
#include "KWeightingFilter.h"
#include "LimiterModel.h"
#include "LoudnessMeter.h"
#include "PinkNoiseProgramme.h"
#include "ProgrammeRecord.h"
#include "TruePeakLimiter.h"
#include "TruePeakMeter.h"

#include <benchmark/benchmark.h>
#include <ebur128.h>

#include <algorithm>
#include <cmath>
#include <numbers>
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
        meter.prepare(rate, rate);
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

// The content table, stereo: one programme per content, built once.
constexpr int contentSeconds = 20;
constexpr int contentCount = 6;

const ContentProgramme& contentProgramme(int index)
{
    static const std::vector<ContentProgramme> programmes = [] {
        std::vector<ContentProgramme> all;
        for (int i = 0; i < contentCount; ++i)
            all.emplace_back(static_cast<Content>(i), rate, 2, contentSeconds);
        return all;
    }();
    return programmes[static_cast<size_t>(index)];
}

void reportContent(benchmark::State& state)
{
    state.SetLabel(contentName(static_cast<Content>(state.range(0))));
    state.counters["xRealTime"] = benchmark::Counter(static_cast<double>(contentSeconds) * static_cast<double>(state.iterations()),
                                                     benchmark::Counter::kIsRate);
}

// A loud delivery that keeps the limiter busy on the clipped master: -9 LUFS at -1 dBTP.
LoudnessProcSettings loudDelivery()
{
    LoudnessProcSettings s = pluginDefaults();
    s.targetLoudnessLufs = -9.0f;
    s.truePeakThresholdDbtp = -1.0f;
    s.maxBoostDb = 100.0f;
    s.maxReductionDb = -100.0f;
    return s;
}

void runContentPass(BKLoudnessProc& processor, int32_t mode, const ContentProgramme& programme)
{
    const float* pointers[2];
    processor.Begin(mode, discard, nullptr);
    for (int second = 0; second < contentSeconds; ++second) {
        for (int c = 0; c < 2; ++c)
            pointers[c] = programme.planar[static_cast<size_t>(c)].data() + static_cast<size_t>(second) * rate;
        processor.Process(pointers, rate, nullptr);
    }
    LoudnessResults results{};
    LoudnessSummary summary{};
    processor.GetResults(mode, &results);
    processor.GetSummary(&summary);
    benchmark::DoNotOptimize(summary);
}

void content_OursAnalysis(benchmark::State& state)
{
    const ContentProgramme& programme = contentProgramme(static_cast<int>(state.range(0)));
    BKLoudnessProc* processor = CreateBKLoudnessProc();
    const LoudnessProcFormat format{static_cast<float>(rate), 2};
    const LoudnessProcSettings settings = loudDelivery();
    processor->Configure(&format, &settings);
    for (auto _ : state)
        runContentPass(*processor, 1, programme);
    DestroyBKLoudnessProc(processor);
    reportContent(state);
    bkloudness::ProgrammeRecord record;
    record.prepare(*bkloudness::makeProcessorFormat({static_cast<float>(rate), 2}));
    state.counters["recordMBperHour"] = record.bytesPerHour() / 1e6;
}

void content_OursCorrection(benchmark::State& state)
{
    const ContentProgramme& programme = contentProgramme(static_cast<int>(state.range(0)));
    BKLoudnessProc* processor = CreateBKLoudnessProc();
    const LoudnessProcFormat format{static_cast<float>(rate), 2};
    const LoudnessProcSettings settings = loudDelivery();
    processor->Configure(&format, &settings);
    runContentPass(*processor, 1, programme);
    for (auto _ : state)
        runContentPass(*processor, 2, programme);
    LoudnessSummary summary{};
    processor->GetSummary(&summary);
    state.counters["outLUFS"] = summary.integratedLufs;
    state.counters["outDBTP"] = std::max(summary.truePeakDbtp[0], summary.truePeakDbtp[1]);
    state.counters["limiterDB"] = summary.maxLimiterReductionDb;
    // 1 where the output misses the target and the summary says so (a programme the ceiling keeps
    // from reaching it: the clipped bursts at -9 LUFS).
    state.counters["missWarned"] = (summary.warningBits & LoudnessWarningOutputMissesTarget) != 0 ? 1.0 : 0.0;
    DestroyBKLoudnessProc(processor);
    reportContent(state);
}

void content_Libebur128(benchmark::State& state)
{
    const ContentProgramme& programme = contentProgramme(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        ebur128_state* meter = openLibebur128(2, rate);
        for (int second = 0; second < contentSeconds; ++second)
            ebur128_add_frames_float(meter, programme.interleaved.data() + static_cast<size_t>(second) * rate * 2, rate);
        benchmark::DoNotOptimize(readAndCloseLibebur128(meter));
    }
    reportContent(state);
}

// What the limiter's programme margin costs in loudness: the content corrected as the processor
// does (static gain to -9 LUFS, then the limiter at -1 dBTP) with the planned ceiling and with the
// profile's ceiling alone, both outputs measured by the library's meter. The timed loop is the
// planned correction (limiter and output meter).
double correctedLoudness(const ContentProgramme& programme, double gainDb, double ceilingDbtp, LoudnessLimiterProfile profile)
{
    bkloudness::TruePeakLimiter limiter;
    limiter.prepare(rate, 2, rate, 31);
    limiter.start(std::pow(10.0, ceilingDbtp / 20.0), bkloudness::limiterProfile(profile));
    bkloudness::LoudnessMeter meter;
    meter.prepare(*bkloudness::makeProcessorFormat({static_cast<float>(rate), 2}));
    std::vector<std::vector<float>> output(2, std::vector<float>(rate));
    float* outputs[2] = {output[0].data(), output[1].data()};
    const float* pointers[2];
    const auto gain = static_cast<float>(std::pow(10.0, gainDb / 20.0));
    for (int second = 0; second < contentSeconds; ++second) {
        for (int c = 0; c < 2; ++c)
            pointers[c] = programme.planar[static_cast<size_t>(c)].data() + static_cast<size_t>(second) * rate;
        limiter.process(pointers, rate, gain, outputs);
        const float* measured[2] = {outputs[0], outputs[1]};
        meter.process(measured, rate);
    }
    return meter.measure().integrated.lufs;
}

void margin_LoudnessCost(benchmark::State& state)
{
    const ContentProgramme& programme = contentProgramme(static_cast<int>(state.range(0)));
    const auto profile = static_cast<LoudnessLimiterProfile>(state.range(1));
    bkloudness::LoudnessMeter source;
    source.prepare(*bkloudness::makeProcessorFormat({static_cast<float>(rate), 2}));
    const float* pointers[2];
    for (int second = 0; second < contentSeconds; ++second) {
        for (int c = 0; c < 2; ++c)
            pointers[c] = programme.planar[static_cast<size_t>(c)].data() + static_cast<size_t>(second) * rate;
        source.process(pointers, rate);
    }
    bkloudness::CorrectionSettings settings;
    settings.targetLufs = -9.0;
    settings.thresholdDbtp = -1.0;
    settings.profile = profile;
    const bkloudness::CorrectionPlan plan = bkloudness::planCorrection(source.measure(), settings);
    const double profileCeiling = settings.thresholdDbtp - bkloudness::limiterProfile(profile).marginDb;
    const double withMargin = correctedLoudness(programme, plan.gainDb, plan.ceilingDbtp, profile);
    const double without = correctedLoudness(programme, plan.gainDb, profileCeiling, profile);
    for (auto _ : state)
        benchmark::DoNotOptimize(correctedLoudness(programme, plan.gainDb, plan.ceilingDbtp, profile));
    state.counters["marginDB"] = profileCeiling - plan.ceilingDbtp;
    state.counters["costLU"] = without - withMargin;
    reportContent(state);
}

// A programme that takes more than 30 dB of drive into the limiter for a plain target: a 1 kHz
// tone at -50 LUFS (each channel's sine as a mono programme of -50 LUFS reads) with one full-scale
// sample each second (the clicks set the peak, the tone the loudness). -12 LUFS at -1 dBTP takes
// some 36 dB of drive from where the clicks reach the ceiling.
const std::vector<std::vector<float>>& deepDriveProgramme()
{
    static const std::vector<std::vector<float>> planar = [] {
        const auto frames = static_cast<size_t>(contentSeconds) * rate;
        // A sine's mean square is half its squared peak; K-weighting leaves 1 kHz within 0.1 dB.
        const double amplitude = std::pow(10.0, (-50.0 + 0.691 + 3.0103) / 20.0);
        std::vector<std::vector<float>> channels(2, std::vector<float>(frames));
        for (auto& channel : channels) {
            for (size_t i = 0; i < frames; ++i)
                channel[i] = static_cast<float>(amplitude * std::sin(2.0 * std::numbers::pi * 1000.0 * static_cast<double>(i) / rate));
            for (size_t second = 0; second < static_cast<size_t>(contentSeconds); ++second)
                channel[second * rate + 960] = 1.0f;
        }
        return channels;
    }();
    return planar;
}

constexpr int deepDriveRow = contentCount;

// Planning the correction gain with the limiter in the loop: the model's scan and search over the
// record of a 20 s content programme, for the loud delivery (-9 LUFS at -1 dBTP, Max Boost
// disregarded), and on the last row over deepDriveProgramme for -12 LUFS; planHoursPerSecond is how
// many hours of programme one second of planning covers, driveDB how far the gain drives the
// programme's true peak over the limiter's ceiling.
void plan_ClosedLoop(benchmark::State& state)
{
    const int row = static_cast<int>(state.range(0));
    const std::vector<std::vector<float>>& planar = row == deepDriveRow ? deepDriveProgramme() : contentProgramme(row).planar;
    const bkloudness::ProcessorFormat format = *bkloudness::makeProcessorFormat({static_cast<float>(rate), 2});
    bkloudness::LoudnessMeter source;
    source.prepare(format);
    bkloudness::ProgrammeRecord record;
    record.prepare(format);
    source.attach(&record);
    const float* pointers[2];
    for (int second = 0; second < contentSeconds; ++second) {
        for (int c = 0; c < 2; ++c)
            pointers[c] = planar[static_cast<size_t>(c)].data() + static_cast<size_t>(second) * rate;
        source.process(pointers, rate);
    }
    bkloudness::TruePeakLimiter limiter;
    limiter.prepare(rate, 2, rate, format.latencyFrames);
    bkloudness::LimiterModel model;
    model.prepare(rate, limiter.attackFrames(), bkloudness::TruePeakLimiter::holdRadius);
    bkloudness::CorrectionSettings settings;
    settings.targetLufs = row == deepDriveRow ? -12.0 : -9.0;
    settings.thresholdDbtp = -1.0;
    const bkloudness::LoudnessMeasurement measured = source.measure();
    bkloudness::CorrectionPlan plan;
    for (auto _ : state) {
        plan = bkloudness::planCorrection(measured, settings, {&record, &model});
        benchmark::DoNotOptimize(plan);
    }
    const double truePeak = *std::max_element(measured.truePeak, measured.truePeak + measured.channels);
    const double profileCeiling = settings.thresholdDbtp - bkloudness::limiterProfile(settings.profile).marginDb;
    state.counters["gainDB"] = plan.gainDb;
    state.counters["openLoopGainDB"] = settings.targetLufs - measured.integrated.lufs;
    state.counters["driveDB"] = plan.gainDb + 20.0 * std::log10(truePeak) - profileCeiling;
    state.counters["modelRuns"] = plan.modelRuns;
    state.counters["unreachable"] = (plan.warningBits & LoudnessWarningTargetUnreachable) != 0 ? 1.0 : 0.0;
    state.counters["planHoursPerSecond"] =
        benchmark::Counter(contentSeconds / 3600.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.SetLabel(row == deepDriveRow ? "1 kHz at -50 LUFS, clicks: 36 dB drive" : contentName(static_cast<Content>(row)));
}

} // namespace

BENCHMARK(plan_ClosedLoop)->DenseRange(0, deepDriveRow)->Unit(benchmark::kMillisecond);
BENCHMARK(margin_LoudnessCost)->ArgsProduct({{0, 4}, {0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK(content_OursAnalysis)->DenseRange(0, contentCount - 1)->Unit(benchmark::kMillisecond);
BENCHMARK(content_Libebur128)->DenseRange(0, contentCount - 1)->Unit(benchmark::kMillisecond);
BENCHMARK(content_OursCorrection)->DenseRange(0, contentCount - 1)->Unit(benchmark::kMillisecond);
BENCHMARK(ours_Analysis)->Arg(2)->Arg(6)->Unit(benchmark::kMillisecond);
BENCHMARK(libebur128_Analysis)->Arg(2)->Arg(6)->Unit(benchmark::kMillisecond);
BENCHMARK(ours_Correction)->Arg(2)->Arg(6)->Unit(benchmark::kMillisecond);
BENCHMARK(stage_KWeighting)->Arg(2)->Arg(6)->Unit(benchmark::kMillisecond);
BENCHMARK(stage_TruePeakMeter)->Arg(2)->Arg(6)->Unit(benchmark::kMillisecond);
BENCHMARK(stage_LoudnessMeter)->Arg(2)->Arg(6)->Unit(benchmark::kMillisecond);
BENCHMARK(stage_TruePeakLimiter)->Arg(2)->Arg(6)->Unit(benchmark::kMillisecond);
