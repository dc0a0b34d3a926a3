// A whole MivoHost job through libMv6n.so (the command channel, analysis and correction passes in
// one-second processReplacing blocks, results and settings text), beside BKLoudnessProc alone
// running both passes over the same programme in one-second chunks, timed in the same run.
// Counters: each side in multiples of real time, and how many times longer the job takes than
// the processor alone. Run a Release build:
//   build/release/bench/mv6n_job_bench --benchmark_counters_tabular=true
#include "MivoHostJob.h"
#include "PinkNoiseProgramme.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kRate = 48000;
constexpr int kProgrammeSeconds = 20;

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

const PinkNoiseProgramme& programmeFor(int channels)
{
    static const PinkNoiseProgramme stereo(kRate, 2, kProgrammeSeconds);
    static const PinkNoiseProgramme surround(kRate, 6, kProgrammeSeconds);
    return channels == 6 ? surround : stereo;
}

std::int32_t discard(void*, const float* const*, std::int32_t)
{
    return 0;
}

// Both passes of the processor alone, one second per Process call.
void runProcessorPasses(BKLoudnessProc& processor, const PinkNoiseProgramme& programme)
{
    std::vector<const float*> pointers(programme.planar.size());
    for (std::int32_t mode : {1, 2}) {
        processor.Begin(mode, discard, nullptr);
        for (int second = 0; second < kProgrammeSeconds; ++second) {
            for (std::size_t c = 0; c < pointers.size(); ++c)
                pointers[c] = programme.planar[c].data() + static_cast<std::size_t>(second) * kRate;
            processor.Process(pointers.data(), kRate, nullptr);
        }
        LoudnessResults results{};
        processor.GetResults(mode, &results);
        benchmark::DoNotOptimize(results);
    }
    LoudnessSummary summary{};
    processor.GetSummary(&summary);
    benchmark::DoNotOptimize(summary);
}

void mv6n_Job(benchmark::State& state)
{
    const int channels = static_cast<int>(state.range(0));
    const PinkNoiseProgramme& programme = programmeFor(channels);
    // The effect's usage client finds no collect endpoint: the job sends nothing.
    setenv("MIVO_REGISTRY_FILE", "/nonexistent/mivo-bench.reg", 1);
    mivotest::Mv6nInHost mv6n;
    mivotest::startAsMivoHost(mv6n.effect, mivotest::kEbuR128NormalProgram);

    BKLoudnessProc* processor = CreateBKLoudnessProc();
    const LoudnessProcFormat format{static_cast<float>(kRate), channels};
    // -23 LUFS, -1 dBTP: the target and ceiling of the effect's "EBU R128 Normal".
    const LoudnessProcSettings settings = bktest::defaultSettings();
    processor->Configure(&format, &settings);

    // The host's store for the corrected programme, made once: MivoHost writes each block to its
    // file, and the processor alone keeps nothing either.
    bktest::Channels output(programme.planar.size(), std::vector<float>(programme.planar.front().size()));

    double jobSeconds = 0.0;
    double processorSeconds = 0.0;
    for (auto _ : state) {
        Clock::time_point start = Clock::now();
        mivotest::MivoHostJob job(mv6n.effect, programme.planar, kRate);
        job.writeOutputTo(output);
        job.start();
        benchmark::DoNotOptimize(job.run());
        const double jobTime = secondsSince(start);
        jobSeconds += jobTime;
        state.SetIterationTime(jobTime);

        start = Clock::now();
        runProcessorPasses(*processor, programme);
        processorSeconds += secondsSince(start);
    }
    DestroyBKLoudnessProc(processor);

    const double programmeSeconds = static_cast<double>(kProgrammeSeconds) * static_cast<double>(state.iterations());
    state.counters["jobXRealTime"] = programmeSeconds / jobSeconds;
    state.counters["processorXRealTime"] = programmeSeconds / processorSeconds;
    state.counters["jobOverProcessor"] = jobSeconds / processorSeconds;
}

} // namespace

BENCHMARK(mv6n_Job)->Arg(2)->Arg(6)->UseManualTime()->Unit(benchmark::kMillisecond);
