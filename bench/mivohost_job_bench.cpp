// A whole MivoHost job (read, analysis, correction, write, metadata transfer) through the job core
// and the real plug-in library, beside ffmpeg's two-pass loudnorm to the same target and ceiling
// and a plain libsndfile block copy, on one generated 10-minute stereo 48 kHz 24-bit Broadcast
// Wave file with bext and INFO chunks. Each runs three times in one run; the counters are the
// medians in multiples of real time (monotonic clock) and the ratios between them. ffmpeg is
// only needed here; without it its counters are left out.

#include "AppCore.h"
#include "HostedEffect.h"
#include "IOutputFinisher.h"
#include "MetadataTransfer.h"
#include "PluginHost.h"
#include "ScopedEnvironment.h"
#include "ShellFolders.h"
#include "TestFiles.h"
#include "TestSignals.h"
#include "VstOpcodes.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sndfile.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <regex>
#include <sstream>
#include <thread>

// runProgram passes this process's current environment to every child it spawns, so ffmpeg
// inherits the variables as they stand.
extern char** environ;

namespace {

constexpr int kRate = 48000;
// Length of the generated programme: 30 segments of 20 s in writeProgramme. It is also the
// numerator of every real-time multiple, so 600 s handled in 12 s is 50 times real time.
constexpr double kProgrammeSeconds = 600.0;
constexpr VstIntPtr kProgramEbuR128Normal = 3;  // -23 LUFS, -1 dBTP

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Takes a copy, so sorting leaves the caller's order alone. For the three runs it is the middle
// value at index 1; for an even count it would be the upper of the two middle ones. It is called
// only with vectors the timing loop filled.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The programme: seeded pink noise around -26 LUFS whose level changes every 20 s, in a 24-bit
// Broadcast Wave file with bext (description, originator, date, coding history) and INFO strings.
void writeProgramme(const std::string& path)
{
    bktest::Programme programme(kRate, 2);
    // The level argument cycles -24, -26, -28, -30 and -32 every five segments. Each segment gets
    // the fixed seed 100 + segment, so the file is the same on every run.
    for (int segment = 0; segment < static_cast<int>(kProgrammeSeconds / 20.0); ++segment) {
        programme.pinkNoise(20.0, -24.0 - (segment % 5) * 2.0, 100u + static_cast<std::uint32_t>(segment));
    }
    SF_INFO info{};
    // 24-bit PCM WAV: the samples are handed over as floats, and libsndfile converts them to the
    // file's 24-bit format when writing.
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_24;
    info.channels = 2;
    info.samplerate = kRate;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    // A failure to create the file throws out of the benchmark before any timing starts.
    if (file == nullptr) {
        throw std::runtime_error("cannot write the programme");
    }
    SF_BROADCAST_INFO bext{};
    std::snprintf(bext.description, sizeof(bext.description), "Benchmark programme");
    std::snprintf(bext.originator, sizeof(bext.originator), "Brannock");
    std::snprintf(bext.originator_reference, sizeof(bext.originator_reference), "MIVOBENCH0001");
    // The date and time fields are fixed width, so they are copied without a terminating zero.
    std::memcpy(bext.origination_date, "2024-05-01", 10);
    std::memcpy(bext.origination_time, "12:00:00", 8);
    const char history[] = "A=PCM,F=48000,W=24,M=stereo,T=generated\r\n";
    std::memcpy(bext.coding_history, history, sizeof(history) - 1);
    // sizeof counts the string's terminating zero, hence the - 1 in both the copy and the size.
    bext.coding_history_size = sizeof(history) - 1;
    sf_command(file, SFC_SET_BROADCAST_INFO, &bext, sizeof(bext));
    sf_set_string(file, SF_STR_TITLE, "Benchmark programme");
    sf_set_string(file, SF_STR_ARTIST, "Brannock");
    sf_set_string(file, SF_STR_COMMENT, "Ten minutes of noise");
    const auto& channels = programme.channels();
    std::vector<float> block(static_cast<std::size_t>(kRate) * 2);
    // Interleaves and writes one second (48000 frames) per call; only a programme that is not a
    // whole number of seconds would end with a shorter block.
    for (std::size_t start = 0; start < channels[0].size(); start += kRate) {
        const std::size_t frames = std::min<std::size_t>(kRate, channels[0].size() - start);
        for (std::size_t i = 0; i < frames; ++i) {
            block[2 * i] = channels[0][start + i];
            block[2 * i + 1] = channels[1][start + i];
        }
        sf_writef_float(file, block.data(), static_cast<sf_count_t>(frames));
    }
    sf_close(file);
}

// The job's last step for the benchmark: the metadata transfer with the measured loudness, then
// the output renamed into the destination folder (where MivoHost's own placement would copy it).
class TransferringFinisher : public IOutputFinisher
{
public:
    explicit TransferringFinisher(std::string destination) : destination_(std::move(destination)) {}
    bool finishOutputs(AudioFileGroup& group, const float* summary, std::int32_t, const HostJobSettings&,
                       std::string& notice) override
    {
        notice.clear();
        // The outputs are closed first, so the temporary files are complete before their metadata
        // is rewritten; a failed close returns false and nothing is moved.
        if (!group.closeOutputs()) {
            return false;
        }
        Bwf_Loudness_Fields loudness;
        loudness.update = true;
        // Summary layout as read here: 0 integrated loudness, 1 loudness range, 2 to 7 the true
        // peak of each of six channels (max_element over [2, 8)), 14 maximum momentary loudness
        // and 15 maximum short-term loudness.
        loudness.integratedLoudness = summary[0];
        loudness.loudnessRange = summary[1];
        loudness.maxTruePeak = *std::max_element(summary + 2, summary + 8);
        loudness.maxMomentaryLoudness = summary[14];
        loudness.maxShortTermLoudness = summary[15];
        const std::vector<std::string> sources = group.memberPaths();
        // A failed transfer only sets the notice, where the last failure wins, and the file is
        // still moved, so the method returns true. std::filesystem::rename without an error_code
        // throws if the move fails.
        for (std::int32_t member = 0; member < group.memberCount(); ++member) {
            const std::string temporary = group.temporaryPath(member);
            std::string failure;
            if (!transferMetadata(sources[static_cast<std::size_t>(member)], temporary, loudness, &failure)) {
                notice = "Metadata could not be written: " + failure;
            }
            // The output takes the source's file name, so Programme.wav lands in Out, where the
            // timing loop deletes it after each job.
            std::filesystem::rename(temporary, destination_ + "/" +
                                                   std::filesystem::path(sources[static_cast<std::size_t>(member)])
                                                       .filename()
                                                       .string());
        }
        return true;
    }

private:
    std::string destination_;
};

// Runs a program with arguments (no shell), its standard error into errorFile; its exit status.
int runProgram(const std::vector<std::string>& arguments, const std::string& errorFile)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard output goes to /dev/null and standard error to errorFile, created or truncated, so
    // each ffmpeg run leaves only its own report there.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<char*> argv;
    for (const std::string& argument : arguments) {
        // The spawn API wants char*; the strings are not written to, and they live in the caller's
        // vector for the whole call.
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawnp searches PATH for argv[0]; a nonzero result means no child was started, which
    // is reported as -1.
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        return -1;
    }
    int status = 0;
    // Blocks until the child ends. Death by a signal also maps to -1, so 0 means a normal exit
    // with status 0.
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The value of "key" : "value" in loudnorm's JSON report.
std::string jsonValue(const std::string& text, const std::string& key)
{
    // Only quoted values match, which is how loudnorm's JSON prints its numbers. The key goes into
    // the pattern unescaped, so it must be plain letters and underscores. The result is empty when
    // the key is missing.
    const std::regex pattern("\"" + key + "\"\\s*:\\s*\"([^\"]*)\"");
    std::smatch match;
    return std::regex_search(text, match, pattern) ? match[1].str() : std::string();
}

std::string fileText(const std::string& path)
{
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

bool ffmpegAvailable()
{
    // A failure to spawn or a nonzero exit both count as absent; the check runs once, outside the
    // timed loop.
    return runProgram({"ffmpeg", "-hide_banner", "-version"}, "/dev/null") == 0;
}

// ffmpeg's two-pass loudnorm to -23 LUFS, -1 dBTP; the normalisation type it chose.
std::string runLoudnorm(const std::string& source, const std::string& output, const std::string& folder)
{
    const std::string report = folder + "/loudnorm.txt";
    // LRA=20 is the loudness-range target both passes get, beside the same -23 LUFS and -1 dBTP as
    // the plug-in program.
    const std::string target = "I=-23:TP=-1:LRA=20";
    // First pass: measurement only, decoded into the null muxer, with loudnorm's JSON going to
    // standard error and so into report.
    if (runProgram({"ffmpeg", "-hide_banner", "-nostats", "-i", source, "-af", "loudnorm=" + target + ":print_format=json",
                    "-f", "null", "-"},
                   report) != 0) {
        return "failed (measurement)";
    }
    const std::string measured = fileText(report);
    // The second pass feeds every measured value back with linear=true; a key missing from the
    // report leaves its value empty in the filter string.
    const std::string filter = "loudnorm=" + target + ":measured_I=" + jsonValue(measured, "input_i") +
                               ":measured_TP=" + jsonValue(measured, "input_tp") + ":measured_LRA=" +
                               jsonValue(measured, "input_lra") + ":measured_thresh=" +
                               jsonValue(measured, "input_thresh") + ":offset=" + jsonValue(measured, "target_offset") +
                               ":linear=true:print_format=json";
    // -y overwrites the previous iteration's output, and -ar 48000 with pcm_s24le keeps the
    // source's rate and sample width.
    if (runProgram({"ffmpeg", "-hide_banner", "-nostats", "-y", "-i", source, "-af", filter, "-ar", "48000", "-c:a",
                    "pcm_s24le", output},
                   report) != 0) {
        return "failed (correction)";
    }
    // report now holds the second pass's JSON, so the type returned is the one the correction pass
    // applied.
    return jsonValue(fileText(report), "normalization_type");
}

// The reference cost of reading and rewriting the file: same format as the source, one second of
// frames per read. sf_readf_float returns 0 at the end, which ends the loop.
void copyWithSndfile(const std::string& source, const std::string& output)
{
    SF_INFO info{};
    SNDFILE* in = sf_open(source.c_str(), SFM_READ, &info);
    SF_INFO outInfo = info;
    SNDFILE* out = sf_open(output.c_str(), SFM_WRITE, &outInfo);
    std::vector<float> block(static_cast<std::size_t>(info.samplerate) * static_cast<std::size_t>(info.channels));
    sf_count_t frames = 0;
    while ((frames = sf_readf_float(in, block.data(), info.samplerate)) > 0) {
        sf_writef_float(out, block.data(), frames);
    }
    sf_close(out);
    sf_close(in);
}

void WholeJobBesideLoudnormAndCopy(benchmark::State& state)
{
    // Everything lives under a temporary root: the home variable points the host there. The five
    // folders are the job's source, temporary and output folders, the reference outputs and the
    // lock folder.
    TempFolder root;
    ScopedEnvironment environment;
    environment.set(kMivoHomeVariable, root.path());
    // The plug-in's usage client finds no collect endpoint: nothing is sent.
    environment.set("MIVO_REGISTRY_FILE", root / "no-registry.reg");
    for (const char* name : {"Source", "Temp", "Out", "Copy", "run"}) {
        std::filesystem::create_directories(root / name);
    }
    const std::string source = root / "Source/Programme.wav";
    // Written once, before timing; all three contenders read this same file in every iteration.
    writeProgramme(source);

    PluginHostOptions options;
    options.libraryPath = MIVO_MV6N_LIBRARY;
    options.lockFolder = root / "run";
    PluginHost host(nullptr, options);
    // Without a started plug-in there is nothing to time, so the benchmark is skipped with an
    // error before the loop.
    if (host.start() != 0) {
        state.SkipWithError("libMv6n.so did not start");
        return;
    }
    // The program is selected before the core is created and started.
    dispatchEffect(host.effect(), effSetProgram, 0, kProgramEbuR128Normal);
    TransferringFinisher finisher(root / "Out");
    AppCoreServices services;
    services.outputFinisher = &finisher;
    AppCore core(host.effect(), host.settings(), services);
    core.start();
    HostJobSettings settings;
    settings.setSourceFolder(root / "Source");
    settings.tempFolder = root / "Temp";
    settings.destFolder = root / "Out";
    // The loop below only calls acceptFiles and waits, so this action is what sets each added file
    // going through analysis and correction.
    settings.whenAddedAction = kWhenAddedAnalyzeAndProcess;
    core.setJobSettings(settings);
    core.setGuiReady();
    const bool withFfmpeg = ffmpegAvailable();

    std::vector<double> job;
    std::vector<double> loudnorm;
    std::vector<double> copy;
    std::string mode = "not run (no ffmpeg)";
    bool failed = false;
    for (auto _ : state) {
        auto start = Clock::now();
        core.acceptFiles({source}, FileOrigin::User);
        // The job counts as finished once the outcome is no longer Running and no job is active.
        // Each pass calls idle and then sleeps 2 ms, which bounds the timing's resolution to a few
        // milliseconds.
        while (core.jobOutcome() == JobOutcome::Running || core.isJobActive()) {
            core.idle();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        job.push_back(secondsSince(start));
        // Sticky: one failed iteration is enough to skip the whole result after the loop.
        failed = failed || core.jobOutcome() != JobOutcome::Placed;
        // Leaves Out empty again, as it was before the first job.
        std::filesystem::remove(root / "Out/Programme.wav");

        if (withFfmpeg) {
            start = Clock::now();
            // Each iteration overwrites mode, so the label reports the last run's normalisation
            // type or its failure.
            mode = runLoudnorm(source, root / "Copy/loudnorm.wav", root.path());
            loudnorm.push_back(secondsSince(start));
        }

        start = Clock::now();
        copyWithSndfile(source, root / "Copy/copy.wav");
        copy.push_back(secondsSince(start));
    }
    // The core is closed before the host shuts the plug-in down, and both happen before any
    // counter is set.
    core.close();
    host.shutdown();
    if (failed) {
        state.SkipWithError("a job did not place its output");
        return;
    }
    // Real-time multiples come from the medians: a 600 s programme with a 12 s median job gives
    // 50. job_per_copy below 1 means the job is slower than the plain copy, e.g. 50 / 600 = 0.083.
    const double jobRealTime = kProgrammeSeconds / median(job);
    const double copyRealTime = kProgrammeSeconds / median(copy);
    state.counters["job_xRT"] = jobRealTime;
    state.counters["copy_xRT"] = copyRealTime;
    state.counters["job_per_copy"] = jobRealTime / copyRealTime;
    if (withFfmpeg) {
        const double loudnormRealTime = kProgrammeSeconds / median(loudnorm);
        state.counters["loudnorm_xRT"] = loudnormRealTime;
        state.counters["job_per_loudnorm"] = jobRealTime / loudnormRealTime;
    }
    state.SetLabel("loudnorm mode: " + mode);
}

// Exactly three iterations in wall-clock time; the counters above are the medians of those three.
BENCHMARK(WholeJobBesideLoudnormAndCopy)->Iterations(3)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace
