// The processing job through a recording fake of the plug-in: the order of the commands, the
// latency cut, aborts, refused results, read and write failures, and commands from the GUI side
// kept out of a running pass.

#include "AppCoreTestSupport.h"
#include "FakeMv6nEffect.h"
#include "HostUsageEvents.h"
#include "NamedCase.h"
#include "OutputFinisher.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace {

// Holds the plug-in inside one processReplacing until the test lets it go.
class ProcessGate
{
public:
    // Makes the effect wait in its call number `call` (1 = the first).
    void holdAt(FakeMv6nEffect& effect, int call)
    {
        effect.onProcess = [this, call] {
            std::unique_lock lock(mutex_);
            if (++calls_ == call) {
                held_ = true;
                changed_.notify_all();
                changed_.wait(lock, [this] { return released_; });
            }
        };
    }
    bool waitUntilHeld()
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(20), [this] { return held_; });
    }
    void release()
    {
        std::lock_guard lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int calls_ = 0;
    bool held_ = false;
    bool released_ = false;
};

class CoreJob : public CoreFixture
{
protected:
    ~CoreJob() override
    {
        // The plug-in may be held in the gate: let it go before the threads are joined.
        gate.release();
        if (core) {
            core->close();
        }
    }

    // Every rename into the Destination folder is refused (EACCES): the output cannot be placed.
    void refuseRenamesIntoDestination()
    {
        services.fileCalls.renameNoReplace = [real = services.fileCalls.renameNoReplace, this](const char* from,
                                                                                               const char* to) {
            if (std::string(to).rfind(folders.destination() + "/", 0) == 0) {
                errno = EACCES;
                return -1;
            }
            return real(from, to);
        };
    }

    ProcessGate gate;
};

// The threads of this process that bear name (a pass names its reader "mivo-pass-read" and its
// writer "mivo-pass-write"), by their ids.
std::vector<pid_t> threadsNamed(const std::string& name)
{
    std::vector<pid_t> ids;
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error)) {
        std::ifstream comm(task.path() / "comm");
        std::string line;
        if (std::getline(comm, line) && line == name) {
            ids.push_back(static_cast<pid_t>(std::stol(task.path().filename().string())));
        }
    }
    return ids;
}

bool threadGone(pid_t id)
{
    return !std::filesystem::exists("/proc/self/task/" + std::to_string(id));
}

// Whether the thread waits in a futex (a condition variable, a mutex): not in the middle of a
// file call or an allocation, where holding it would hold others.
bool waitsInAFutex(pid_t id)
{
    std::ifstream syscall("/proc/self/task/" + std::to_string(id) + "/syscall");
    long number = -1;
    return syscall >> number && number == SYS_futex;
}

// Holds threads of this process inside a signal handler until it lets them go: a thread held there
// cannot end, so whoever joins it waits meanwhile. One at a time, across the process.
class ThreadHold
{
public:
    ThreadHold()
    {
        released_ = false;
        entered_ = 0;
        struct sigaction action{};
        action.sa_handler = &ThreadHold::holdHere;
        action.sa_flags = SA_RESTART;
        sigemptyset(&action.sa_mask);
        ::sigaction(kSignal, &action, &before_);
    }
    ~ThreadHold()
    {
        release();
        for (int waited = 0; inside_ > 0 && waited < 20000; ++waited) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ::sigaction(kSignal, &before_, nullptr);
    }
    ThreadHold(const ThreadHold&) = delete;
    ThreadHold& operator=(const ThreadHold&) = delete;

    // Holds the thread id once it waits in a futex; false when it does not within 20 s, or never
    // enters the handler.
    bool hold(pid_t id)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!waitsInAFutex(id)) {
            if (std::chrono::steady_clock::now() > until) {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        const int wanted = entered_ + 1;
        if (::syscall(SYS_tgkill, ::getpid(), id, kSignal) != 0) {
            return false;
        }
        while (entered_ < wanted) {
            if (std::chrono::steady_clock::now() > until) {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    void release() { released_ = true; }

private:
    static constexpr int kSignal = SIGUSR2;

    // Only lock-free atomics and nanosleep: safe in a signal handler.
    static void holdHere(int)
    {
        const int savedErrno = errno;
        ++inside_;
        ++entered_;
        const timespec pause{0, 1000000};
        while (!released_) {
            ::nanosleep(&pause, nullptr);
        }
        --inside_;
        errno = savedErrno;
    }

    static inline std::atomic<bool> released_{false};
    static inline std::atomic<int> entered_{0};
    static inline std::atomic<int> inside_{0};
    struct sigaction before_{};
};

std::vector<char> fileBytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

std::vector<std::string> repeated(const std::string& entry, int times)
{
    return std::vector<std::string>(static_cast<std::size_t>(times), entry);
}

std::vector<std::string> joined(std::initializer_list<std::vector<std::string>> parts)
{
    std::vector<std::string> all;
    for (const auto& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

TEST_F(CoreJob, AJobSendsItsCommandsInOrderAndHandsTheResultsToTheFinisher)
{
    startCore();
    const std::string source = writeSource("Mix.wav", 120000);
    effect.results[0] = -23.5f;

    core->acceptFiles({source}, FileOrigin::User);
    ASSERT_TRUE(waitForJobEnd(*core));

    EXPECT_EQ(effect.log(), joined({{"cmd1 1", "cmd0 2", "block 48000", "rate 48000", "cmd2 120000", "cmd9"},
                                repeated("process 48000", 2),
                                {"process 24000", "process 31", "cmd3", "cmd4"},
                                repeated("process 48000", 2),
                                {"process 24000", "process 31", "cmd5", "cmd6 19"}}));
    EXPECT_EQ(core->jobOutcome(), JobOutcome::Placed);
    ASSERT_EQ(finisher.summaries().size(), 1u);
    EXPECT_EQ(finisher.summaries()[0].size(), 19u);
    EXPECT_FLOAT_EQ(finisher.summaries()[0][0], -23.5f);
    // The processed-file event comes while the outputs are still open: the group can be described.
    const auto reported = events.events();
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0].code, kUsageFileProcessed);
    EXPECT_NE(reported[0].groupDescription.find("Single File; "), std::string::npos);
    EXPECT_EQ(views.calls(), (std::vector<std::string>{"fileInfo Mix.wav valid", "busy", "button 1 running", "idle",
                                                       "button 1 idle"}));
    EXPECT_TRUE(boxes.boxes().empty());
    EXPECT_TRUE(folderFiles(folders.temp()).empty());
}

struct LatencyCase
{
    const char* name;
    VstInt32 latency;
    bool answered;           // the plug-in answers GetLatency
    std::int64_t frames;
    std::vector<std::string> correctionBlocks;  // the process entries of the correction pass
};

class LatencyCut : public CoreJob, public testing::WithParamInterface<LatencyCase>
{
};

// The fake delays the audio by its latency; with the delay cut from the start and the tail
// flushed with silence, the output is the input again, sample for sample.
TEST_P(LatencyCut, OutputIsTheInputWithItsLengthFormatAndRate)
{
    const LatencyCase& c = GetParam();
    effect.latency = c.latency;
    effect.answerLatency = c.answered;
    startCore();
    const std::string source = writeSource("Mix.wav", c.frames);

    core->acceptFiles({source}, FileOrigin::User);
    ASSERT_TRUE(waitForJobEnd(*core));
    ASSERT_EQ(core->jobOutcome(), JobOutcome::Placed);

    std::vector<std::string> correction;
    for (const std::string& entry : effect.logAfter("cmd4")) {
        if (entry.rfind("process", 0) == 0) {
            correction.push_back(entry);
        }
    }
    EXPECT_EQ(correction, c.correctionBlocks);
    const SoundFileContent input = readSoundFile(source);
    const SoundFileContent output = readSoundFile(folders.out("Mix.wav"));
    EXPECT_EQ(output.info.frames, c.frames);
    EXPECT_EQ(output.info.format, input.info.format);
    EXPECT_EQ(output.info.samplerate, 48000);
    EXPECT_EQ(output.info.channels, 2);
    EXPECT_EQ(output.samples, input.samples);
}

INSTANTIATE_TEST_SUITE_P(
    Latencies, LatencyCut,
    testing::Values(
        LatencyCase{"Latency31", 31, true, 100000, {"process 48000", "process 48000", "process 4000", "process 31"}},
        LatencyCase{"LatencyZeroSkipsNothingAndFlushesNothing", 0, true, 100000,
                    {"process 48000", "process 48000", "process 4000"}},
        LatencyCase{"RefusedLatencyCountsAsZero", 0, false, 60000, {"process 48000", "process 12000"}},
        LatencyCase{"ProgrammeShorterThanTheLatency", 31, true, 20, {"process 20", "process 31"}},
        LatencyCase{"LastBlockShorterThanTheLatency", 31, true, 48010, {"process 48000", "process 10", "process 31"}}),
    mivotest::CaseName());

struct AbortCase
{
    const char* name;
    int heldCall;  // the processReplacing during which Escape is pressed (1: first analysis block)
    std::vector<std::string> after;  // the log after that call, from the command the pass's end sends
    std::vector<std::string> passThreads;  // the names of the pass's own threads
};

class EscapeAbort : public CoreJob, public testing::WithParamInterface<AbortCase>
{
};

// The pass's reader (and writer) are held where they wait while Escape is pressed: the pass must
// not return, and its job not end, before they have ended; once let go, they are gone.
TEST_P(EscapeAbort, FinishesThePassThenResetsAndStopsTheJob)
{
    const AbortCase& c = GetParam();
    startCore();
    // Ten blocks of a second: the reader is still reading ahead at either held call.
    const std::string source = writeSource("Mix.wav", 480000);
    gate.holdAt(effect, c.heldCall);

    core->acceptFiles({source}, FileOrigin::User);
    ASSERT_TRUE(gate.waitUntilHeld());
    EXPECT_TRUE(core->isAnalyzeRequested() || core->isProcessRequested());
    std::vector<pid_t> passThreads;
    for (const std::string& name : c.passThreads) {
        std::vector<pid_t> named;
        ASSERT_TRUE(waitUntil(*core, [&] { return (named = threadsNamed(name)).size() == 1; }, 20)) << name;
        passThreads.push_back(named[0]);
    }
    ThreadHold hold;
    for (const pid_t id : passThreads) {
        ASSERT_TRUE(hold.hold(id)) << "thread " << id;
    }
    core->requestAbort();
    gate.release();
    // The processing thread finishes its block within this pause, then waits for the held threads.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const std::vector<std::string> whileHeld = effect.log();
    EXPECT_EQ(std::count(whileHeld.begin(), whileHeld.end(), c.after.front()), 0)
        << "the pass returned while its reader or writer still ran";
    EXPECT_NE(core->jobOutcome(), JobOutcome::Aborted);
    hold.release();
    ASSERT_TRUE(waitForJobEnd(*core));

    std::vector<std::string> log = effect.log();
    std::size_t processCalls = 0;
    std::size_t at = 0;
    for (; at < log.size(); ++at) {
        if (log[at].rfind("process", 0) == 0 && ++processCalls == static_cast<std::size_t>(c.heldCall)) {
            break;
        }
    }
    ASSERT_LT(at, log.size());
    EXPECT_EQ(std::vector<std::string>(log.begin() + static_cast<long>(at) + 1, log.end()), c.after);
    EXPECT_EQ(core->jobOutcome(), JobOutcome::Aborted);
    EXPECT_FALSE(core->isAnalyzeRequested());
    EXPECT_FALSE(core->isProcessRequested());
    EXPECT_FALSE(core->isBusy());
    EXPECT_TRUE(folderFiles(folders.temp()).empty());
    EXPECT_TRUE(folderFiles(folders.out()).empty());
    EXPECT_TRUE(finisher.summaries().empty());
    for (const pid_t id : passThreads) {
        EXPECT_TRUE(waitUntil(*core, [id] { return threadGone(id); }, 10)) << "thread " << id << " was left";
    }
}

// Ten analysis blocks and the latency's flush: call 13 is the second block of the correction.
INSTANTIATE_TEST_SUITE_P(
    Passes, EscapeAbort,
    testing::Values(AbortCase{"InAnalysis", 1, {"cmd3", "cmd1 1"}, {"mivo-pass-read"}},
                    AbortCase{"InCorrection", 13, {"cmd5", "cmd1 1"}, {"mivo-pass-read", "mivo-pass-write"}}),
    mivotest::CaseName());

TEST_F(CoreJob, RefusedResultsFailTheJobAndKeepNoOutput)
{
    effect.refuseResults = true;
    startCore();
    const std::string source = writeSource("Mix.wav", 50000);

    core->acceptFiles({source}, FileOrigin::User);
    ASSERT_TRUE(waitForJobEnd(*core));

    EXPECT_EQ(core->jobOutcome(), JobOutcome::Failed);
    EXPECT_EQ(effect.log().back(), "cmd6 19");
    EXPECT_TRUE(finisher.summaries().empty());
    EXPECT_TRUE(folderFiles(folders.temp()).empty());
    EXPECT_TRUE(events.events().empty());
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].caption, "Mv6n Sonequal - Warning");
    EXPECT_EQ(boxes.boxes()[0].text, JobMessages::kResultsRefused);
    EXPECT_EQ(boxes.boxes()[0].kind, kMessageBoxOk);
    EXPECT_FALSE(core->isBusy());
}

TEST_F(CoreJob, UnplacedOutputsAreReported)
{
    finisher.succeed = false;
    startCore();
    core->acceptFiles({writeSource("Mix.wav", 50000)}, FileOrigin::User);
    ASSERT_TRUE(waitForJobEnd(*core));

    EXPECT_EQ(core->jobOutcome(), JobOutcome::Failed);
    EXPECT_EQ(boxes.texts(), std::vector<std::string>{std::string(JobMessages::kDestinationFailed) + "\n" +
                                                      JobMessages::kTemporaryKept + "."});
}

// An output that cannot be stored stays in the Temp folder, the user's only copy of the work: the
// warning says where, so that it can be found and is not left there unknown.
TEST_F(CoreJob, UnplacedOutputIsKeptAndTheWarningNamesIt)
{
    OutputFinisher realFinisher;
    services.outputFinisher = &realFinisher;
    refuseRenamesIntoDestination();
    startCore();
    core->acceptFiles({writeSource("Mix.wav", 50000)}, FileOrigin::User);
    ASSERT_TRUE(waitForJobEnd(*core));

    EXPECT_EQ(core->jobOutcome(), JobOutcome::Failed);
    const std::vector<std::string> kept = folderFiles(folders.temp());
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(boxes.texts(), std::vector<std::string>{std::string(JobMessages::kDestinationFailed) +
                                                      "\nPermission denied: " + folders.destination() +
                                                      "/Mix_INT-23.0_LRA5.0.wav\nThe temporary file is kept in the "
                                                      "Temp folder: " +
                                                      folders.temp() + "/" + kept[0]});
    EXPECT_EQ(readSoundFile(folders.temp() + "/" + kept[0]).info.frames, 50000);
    core->close();  // before the finisher goes
}

// An output kept out by policy 2 or placed without its metadata: the job is done, and the file
// information says what the outputs lack, in the not-valid look.
TEST_F(CoreJob, OutputsThatAreNotCompleteResultsAreNamedInTheFileInformation)
{
    finisher.notice = "Metadata could not be written: the save failed";
    startCore();
    core->acceptFiles({writeSource("Mix.wav", 50000)}, FileOrigin::User);
    ASSERT_TRUE(waitForJobEnd(*core));

    EXPECT_EQ(core->jobOutcome(), JobOutcome::Placed);
    EXPECT_TRUE(boxes.boxes().empty());
    const std::vector<std::string> calls = views.calls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "fileInfo Metadata could not be written: the save failed invalid"),
              calls.end());
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(), [](const std::string& call) { return call.rfind("fileInfo", 0) == 0; }),
              2) << "the file's name, then the notice";
}

TEST_F(CoreJob, TemporaryOutputThatCannotBeCreatedAbortsTheJobAndStopsWatching)
{
    services.fileCalls.createNewFile = [](const char*, mode_t) {
        errno = ENOSPC;
        return -1;
    };
    startCore();
    core->setWatching(true);
    core->acceptFiles({writeSource("Mix.wav", 50000)}, FileOrigin::User);
    ASSERT_TRUE(waitForJobEnd(*core));

    EXPECT_EQ(core->jobOutcome(), JobOutcome::Aborted);
    EXPECT_EQ(effect.logAfter("cmd4"), (std::vector<std::string>{"cmd5", "cmd1 1"}));
    EXPECT_EQ(boxes.texts(), std::vector<std::string>{std::string(JobMessages::kTemporaryWriteFailed) +
                                                      "\nNo space left on device: " + folders.temp()});
    EXPECT_FALSE(core->isWatching());
}

// The one box of a source that ended early: the warning, then why and which file on a line of
// their own.
void expectReadFailureBox(const std::vector<std::string>& texts, std::int64_t declaredFrames,
                          const std::string& source)
{
    ASSERT_EQ(texts.size(), 1u);
    const std::string head = std::string(JobMessages::kSourceReadFailed) + "\nthe file ended after ";
    const std::string tail = " of its " + std::to_string(declaredFrames) + " frames: " + source;
    EXPECT_EQ(texts[0].rfind(head, 0), 0u) << texts[0];
    EXPECT_TRUE(texts[0].size() > head.size() + tail.size() &&
                texts[0].compare(texts[0].size() - tail.size(), tail.size(), tail) == 0)
        << texts[0];
}

TEST_F(CoreJob, SourceCutShortDuringAnalysisAbortsThePass)
{
    startCore();
    const std::string source = writeSource("Mix.wav", 150000);
    effect.onProcess = [&source, done = false]() mutable {
        if (!done) {
            done = true;
            std::filesystem::resize_file(source, 60000);
        }
    };
    core->acceptFiles({source}, FileOrigin::User);
    ASSERT_TRUE(waitForJobEnd(*core));

    EXPECT_EQ(core->jobOutcome(), JobOutcome::Aborted);
    const std::vector<std::string> log = effect.log();
    EXPECT_EQ(std::find(log.begin(), log.end(), "cmd4"), log.end());
    EXPECT_EQ(effect.logAfter("cmd3"), std::vector<std::string>{"cmd1 1"});
    expectReadFailureBox(boxes.texts(), 150000, source);
}

// The source read ahead of the plug-in: a source that ends early under the correction pass still
// aborts it, with the read failure, and leaves no output behind.
TEST_F(CoreJob, SourceCutShortDuringCorrectionAbortsThePassAndKeepsNoOutput)
{
    startCore();
    const std::string source = writeSource("Mix.wav", 250000);
    // Analysis: five whole blocks, one of 10000 frames and the flush; the eighth call is the first
    // correction block. The reader is then at most the rest of its queue ahead of it.
    effect.onProcess = [&source, calls = 0]() mutable {
        if (++calls == 8) {
            std::filesystem::resize_file(source, 60000);
        }
    };
    core->acceptFiles({source}, FileOrigin::User);
    ASSERT_TRUE(waitForJobEnd(*core));

    EXPECT_EQ(core->jobOutcome(), JobOutcome::Aborted);
    EXPECT_EQ(effect.logAfter("cmd5"), std::vector<std::string>{"cmd1 1"});
    expectReadFailureBox(boxes.texts(), 250000, source);
    EXPECT_TRUE(folderFiles(folders.temp()).empty());
    EXPECT_TRUE(folderFiles(folders.out()).empty());
    EXPECT_TRUE(finisher.summaries().empty());
}

// The temporary output's disk fills up in the middle of the correction pass (its descriptor is
// pointed at /dev/full): the writer's failure ends the pass like a failed write always did.
TEST_F(CoreJob, WriteFailingMidFileAbortsTheJobRemovesTheOutputAndStopsWatching)
{
    std::atomic<int> outputFd{-1};
    services.fileCalls.createNewFile = [&outputFd](const char* path, mode_t mode) {
        const int fd = systemFileCalls().createNewFile(path, mode);
        outputFd = fd;
        return fd;
    };
    startCore();
    core->setWatching(true);
    const std::string source = writeSource("Mix.wav", 250000);
    effect.onProcess = [&outputFd, calls = 0]() mutable {
        if (++calls == 9) {
            const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
            ASSERT_GE(full, 0);
            ASSERT_GE(::dup2(full, outputFd.load()), 0);
            ::close(full);
        }
    };
    core->acceptFiles({source}, FileOrigin::User);
    ASSERT_TRUE(waitForJobEnd(*core));

    EXPECT_EQ(core->jobOutcome(), JobOutcome::Aborted);
    EXPECT_EQ(effect.logAfter("cmd5"), std::vector<std::string>{"cmd1 1"});
    EXPECT_EQ(boxes.texts(), std::vector<std::string>{std::string(JobMessages::kTemporaryWriteFailed) +
                                                      "\nNo space left on device: " + folders.temp()});
    EXPECT_FALSE(core->isWatching());
    EXPECT_TRUE(folderFiles(folders.temp()).empty());
    EXPECT_TRUE(folderFiles(folders.out()).empty());
    EXPECT_TRUE(finisher.summaries().empty());
}

// While a pass runs, nothing from the GUI side reaches the plug-in: a second job is refused, user
// files too, and a ResetResults waits for the end of the job.
TEST_F(CoreJob, GuiSideCommandsWaitForTheEndOfTheJob)
{
    startCore();
    const std::string source = writeSource("Mix.wav", 120000);
    const std::string other = writeSource("Other.wav", 48000);
    gate.holdAt(effect, 2);
    core->acceptFiles({source}, FileOrigin::User);
    ASSERT_TRUE(gate.waitUntilHeld());

    EXPECT_FALSE(core->startJob(true));
    core->acceptFiles({other}, FileOrigin::User);
    EXPECT_TRUE(core->sendResetResults(kResetRefused));
    gate.release();
    ASSERT_TRUE(waitForJobEnd(*core));

    const std::vector<std::string> tail = effect.logAfter("cmd5");
    EXPECT_EQ(tail, (std::vector<std::string>{"cmd6 19", "cmd1 0.6666667"}));
    const std::vector<std::string> log = effect.log();
    EXPECT_EQ(std::count(log.begin(), log.end(), "cmd2 120000"), 1);
    EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const std::string& e) { return e.rfind("cmd2", 0) == 0; }), 1);
    EXPECT_EQ(core->fileGroup().memberPaths(), std::vector<std::string>{source});
    EXPECT_EQ(core->jobOutcome(), JobOutcome::Placed);
}

// The settings page may change the options between two jobs of a batch; a running job keeps those
// it started with (here: watch mode switched on with watching off would abort a job that read the
// current settings).
TEST_F(CoreJob, RunningJobKeepsTheSettingsItStartedWith)
{
    startCore();
    const std::string source = writeSource("Mix.wav", 120000);
    gate.holdAt(effect, 1);
    core->acceptFiles({source}, FileOrigin::User);
    ASSERT_TRUE(gate.waitUntilHeld());

    HostJobSettings changed = folders.jobSettings();
    changed.watchMode = true;
    changed.tempFolder = folders.root / "Missing";
    core->setJobSettings(changed);
    gate.release();
    ASSERT_TRUE(waitForJobEnd(*core));

    EXPECT_EQ(core->jobOutcome(), JobOutcome::Placed);
    EXPECT_EQ(folderFiles(folders.out()), std::vector<std::string>{"Mix.wav"});
}

// A worker's question is shown by the GUI thread's idle step; once closing begins, a question
// nobody will show any more is answered Cancel, so the threads can be joined.
TEST_F(CoreJob, WorkerQuestionsAreShownByIdleOnTheGuiThread)
{
    startCore();
    boxes.answerNext(true);
    bool answer = false;
    std::thread worker([&] { answer = core->askUser("Caption", "Question", kMessageBoxRetryCancel); });
    ASSERT_TRUE(waitUntil(*core, [&] { return !boxes.boxes().empty(); }));
    worker.join();
    EXPECT_TRUE(answer);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].thread, std::this_thread::get_id());
    EXPECT_EQ(boxes.boxes()[0].kind, kMessageBoxRetryCancel);

    // Two workers at once: one box at a time, each answered.
    boxes.answerNext(true);
    boxes.answerNext(false);
    // Two bools of their own (a vector<bool> packs both into one word, which the workers would race on).
    std::array<bool, 2> answers{};
    std::thread first([&] { answers[0] = core->askUser("C", "one", kMessageBoxRetryCancel); });
    std::thread second([&] { answers[1] = core->askUser("C", "two", kMessageBoxRetryCancel); });
    ASSERT_TRUE(waitUntil(*core, [&] { return boxes.boxes().size() == 3; }));
    first.join();
    second.join();
    EXPECT_EQ(std::count(answers.begin(), answers.end(), true), 1);
    EXPECT_EQ(std::count(answers.begin(), answers.end(), false), 1);

    // Closing: the question is never shown and answered Cancel.
    boxes.answerNext(true);
    std::thread late([&] { answer = core->askUser("C", "late", kMessageBoxRetryCancel); });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    core->close();
    late.join();
    EXPECT_FALSE(answer);
    EXPECT_EQ(boxes.boxes().size(), 3u);
}

struct PipelineCase
{
    const char* name;
    std::vector<std::string> names;  // the sources, in member order; one: a stereo file, else mono members
    std::string accepted;             // the one the user drops
    std::int64_t frames;
    VstInt32 latency;
};

class PipelineOutput : public CoreJob, public testing::WithParamInterface<PipelineCase>
{
protected:
    // What the plain loop on one thread writes for the fake (a pure delay, which the host cuts
    // again): the sources copied block by block through a group of their own. The bytes of each
    // member's output.
    std::vector<std::vector<char>> plainLoopOutputs(const std::vector<std::string>& sources)
    {
        const std::string temp = folders.root / "Plain";
        std::filesystem::create_directories(temp);
        AudioFileGroup group;
        EXPECT_TRUE(group.openGroup(sources));
        HostJobSettings settings;
        settings.tempFolder = temp;
        EXPECT_TRUE(group.openOutputs(settings));
        std::int32_t frames = 0;
        while (group.readBlock(frames)) {
            for (std::int32_t channel = 0; channel < AudioFileGroup::kMaxChannels; ++channel) {
                std::copy_n(group.inputBuffers()[channel], frames, group.outputBuffers()[channel]);
            }
            EXPECT_TRUE(group.writeBlock(frames, 0));
        }
        EXPECT_FALSE(group.readFailed());
        EXPECT_TRUE(group.closeOutputs());
        std::vector<std::vector<char>> outputs;
        for (std::int32_t member = 0; member < group.memberCount(); ++member) {
            outputs.push_back(fileBytes(group.temporaryPath(member)));
        }
        return outputs;
    }
};

// The file side of a pass runs on threads of its own; every output file is still the one the
// plain loop writes, byte for byte, for single files and every member of a pair or a group, with
// a short last block or no whole block at all.
TEST_P(PipelineOutput, IsTheOutputOfThePlainLoopByteForByte)
{
    const PipelineCase& c = GetParam();
    effect.latency = c.latency;
    startCore();
    const int channels = c.names.size() == 1 ? 2 : 1;
    std::vector<std::string> sources;
    for (std::size_t member = 0; member < c.names.size(); ++member) {
        const int shift = static_cast<int>(member);
        // Members told apart, so that one written in another's place shows.
        sources.push_back(folders.source(c.names[member]));
        writeSoundFile(sources.back(), SF_FORMAT_WAV | SF_FORMAT_PCM_24, channels, 48000, c.frames,
                       [shift](std::int64_t frame, int channel) { return rampSample(frame + 7 * shift, channel + shift); });
    }

    core->acceptFiles({folders.source(c.accepted)}, FileOrigin::User);
    ASSERT_TRUE(waitForJobEnd(*core));
    ASSERT_EQ(core->jobOutcome(), JobOutcome::Placed);

    const std::vector<std::string> outputs = finisher.outputs();
    const std::vector<std::vector<char>> expected = plainLoopOutputs(sources);
    ASSERT_EQ(outputs.size(), sources.size());
    ASSERT_EQ(expected.size(), sources.size());
    for (std::size_t member = 0; member < sources.size(); ++member) {
        EXPECT_EQ(outputs[member], folders.out(c.names[member]));
        EXPECT_FALSE(expected[member].empty());
        EXPECT_TRUE(fileBytes(outputs[member]) == expected[member]) << c.names[member];
    }
}

INSTANTIATE_TEST_SUITE_P(
    Groups, PipelineOutput,
    testing::Values(
        PipelineCase{"SingleFileWithAShortLastBlock", {"Mix.wav"}, "Mix.wav", 230017, 31},
        PipelineCase{"SingleFileOfWholeBlocksWithoutLatency", {"Mix.wav"}, "Mix.wav", 192000, 0},
        PipelineCase{"SingleFileShorterThanTheLatency", {"Mix.wav"}, "Mix.wav", 20, 31},
        PipelineCase{"StereoPair", {"Mix.L.wav", "Mix.R.wav"}, "Mix.R.wav", 130000, 31},
        PipelineCase{"SurroundGroup",
                     {"Mix.L.wav", "Mix.R.wav", "Mix.C.wav", "Mix.LFE.wav", "Mix.Ls.wav", "Mix.Rs.wav"},
                     "Mix.C.wav", 110000, 31}),
    mivotest::CaseName());

// Members told apart by level: member (or file channel) m holds (m + 1) / 16 throughout, exact
// in a 24-bit file.
float memberLevel(int member)
{
    return static_cast<float>(member + 1) / 16.0f;
}

// Writes the sources of names into folder: one name is a six-channel file, more are mono members.
std::vector<std::string> writeLevelMembers(const CoreFolders& folders, const std::vector<std::string>& names,
                                           std::int64_t frames)
{
    std::vector<std::string> sources;
    for (std::size_t member = 0; member < names.size(); ++member) {
        sources.push_back(folders.source(names[member]));
        const int first = static_cast<int>(member);
        writeSoundFile(sources.back(), SF_FORMAT_WAV | SF_FORMAT_PCM_24, names.size() == 1 ? 6 : 1, 48000, frames,
                       [first](std::int64_t, int channel) { return memberLevel(first + channel); });
    }
    return sources;
}

// The member the plug-in found in each host channel, for every block of the programme (the
// flush blocks of silence left out; host channel 0 is L in every order, never silent here).
std::vector<std::vector<int>> membersSeen(const FakeMv6nEffect& effect, std::size_t channels)
{
    std::vector<std::vector<int>> blocks;
    for (const std::array<float, 6>& first : effect.firstInputSamples()) {
        if (first[0] == 0.0f) {
            continue;
        }
        std::vector<int> members;
        for (std::size_t channel = 0; channel < channels; ++channel) {
            members.push_back(static_cast<int>(std::lround(first[channel] * 16.0f)) - 1);
        }
        blocks.push_back(members);
    }
    return blocks;
}

// Whether every sample of every channel of the file at path is the level of channel's member.
::testing::AssertionResult holdsLevels(const std::string& path, int firstMember)
{
    const SoundFileContent content = readSoundFile(path);
    for (std::size_t i = 0; i < content.samples.size(); ++i) {
        const int member = firstMember + static_cast<int>(i % static_cast<std::size_t>(content.info.channels));
        if (content.samples[i] != memberLevel(member)) {
            return ::testing::AssertionFailure() << path << ": sample " << i << " is " << content.samples[i]
                                                 << ", member " << member << " holds " << memberLevel(member);
        }
    }
    return ::testing::AssertionSuccess();
}

struct ChannelPlacementCase : mivotest::NamedCase
{
    std::vector<std::string> names;  // the sources in member order; one: a six-channel file
    float surroundOrder;             // the normalised "Surr. Ch. Order" the plug-in reports
    std::vector<int> memberAtHostChannel;  // the member the plug-in must find in each host channel
};

class ChannelPlacement : public CoreJob, public testing::WithParamInterface<ChannelPlacementCase>
{
};

// The members of a named group reach the plug-in in the places of their channels in the order it
// is set to, and each output member gets back what the plug-in put out in its member's place; a
// six-channel file declares its order with that setting itself, and a pair has none.
TEST_P(ChannelPlacement, MembersMeetThePlugInInTheirChannelsPlacesAndGetTheirOwnOutputs)
{
    const ChannelPlacementCase& c = GetParam();
    effect.parameters[FakeMv6nEffect::kSurroundOrderId] = c.surroundOrder;
    startCore();
    const std::vector<std::string> sources = writeLevelMembers(folders, c.names, 60000);

    core->acceptFiles({sources.back()}, FileOrigin::User);
    ASSERT_TRUE(waitForJobEnd(*core));
    ASSERT_EQ(core->jobOutcome(), JobOutcome::Placed);

    // Two blocks in each pass.
    EXPECT_EQ(membersSeen(effect, c.memberAtHostChannel.size()),
              std::vector<std::vector<int>>(4, c.memberAtHostChannel));
    for (std::size_t member = 0; member < c.names.size(); ++member) {
        EXPECT_TRUE(holdsLevels(folders.out(c.names[member]), static_cast<int>(member)));
    }
}

const std::vector<std::string> kGroup = {"Mix.L.wav", "Mix.R.wav", "Mix.C.wav", "Mix.LFE.wav", "Mix.Ls.wav", "Mix.Rs.wav"};

// Film: host L C R Ls Rs LFE; DTS: host L R Ls Rs C LFE; members L R C LFE Ls Rs.
INSTANTIATE_TEST_SUITE_P(
    Orders, ChannelPlacement,
    testing::Values(ChannelPlacementCase{{"FilmGroup"}, kGroup, 0.0f, {0, 2, 1, 4, 5, 3}},
                    ChannelPlacementCase{{"SmpteItuGroup"}, kGroup, 0.5f, {0, 1, 2, 3, 4, 5}},
                    ChannelPlacementCase{{"DtsGroup"}, kGroup, 1.0f, {0, 1, 4, 5, 2, 3}},
                    ChannelPlacementCase{{"SixChannelFileUnderFilm"}, {"Mix.wav"}, 0.0f, {0, 1, 2, 3, 4, 5}},
                    ChannelPlacementCase{{"PairUnderFilm"}, {"Mix.L.wav", "Mix.R.wav"}, 0.0f, {0, 1}}),
    mivotest::CaseName());

// The order is read once, by the thread that starts the job: set to DTS while the analysis runs,
// it changes neither pass of the job started under Film.
TEST_F(CoreJob, ChannelOrderIsReadAtTheStartAndHeldForTheJob)
{
    effect.parameters[FakeMv6nEffect::kSurroundOrderId] = 0.0f;
    startCore();
    const std::vector<std::string> sources = writeLevelMembers(folders, kGroup, 60000);
    gate.holdAt(effect, 1);

    core->acceptFiles({sources.front()}, FileOrigin::User);
    ASSERT_TRUE(gate.waitUntilHeld());
    effect.parameters[FakeMv6nEffect::kSurroundOrderId] = 1.0f;
    gate.release();
    ASSERT_TRUE(waitForJobEnd(*core));
    ASSERT_EQ(core->jobOutcome(), JobOutcome::Placed);

    EXPECT_EQ(membersSeen(effect, 6), std::vector<std::vector<int>>(4, {0, 2, 1, 4, 5, 3}));
    const std::vector<std::thread::id> readers = effect.parameterReaders();
    EXPECT_FALSE(readers.empty());
    EXPECT_EQ(std::count(readers.begin(), readers.end(), std::this_thread::get_id()),
              static_cast<std::ptrdiff_t>(readers.size()));
    for (std::size_t member = 0; member < kGroup.size(); ++member) {
        EXPECT_TRUE(holdsLevels(folders.out(kGroup[member]), static_cast<int>(member)));
    }
}


// ---------------------------------------------------------------------------
// The sources of a job the user started are let go when it ends

// The files under folder that this process holds open, by their /proc/self/fd links.
std::vector<std::string> filesHeldOpenUnder(const std::string& folder)
{
    std::vector<std::string> held;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        const std::string target = std::filesystem::read_symlink(entry.path(), error).string();
        if (!error && target.rfind(folder + "/", 0) == 0) {
            held.push_back(target);
        }
    }
    return held;
}

// How a job by hand ends: with no job (nothing is done with added files), analysed, placed,
// stopped in the correction pass, or with its output kept in the Temp folder.
struct LetGoCase : mivotest::NamedCase
{
    std::int32_t whenAddedAction;
    int abortAtCall;          // the processReplacing during which Escape is pressed; 0: none
    bool destinationRefuses;  // the output cannot be placed and stays in the Temp folder
    JobOutcome outcome;
};

class SourcesLetGo : public CoreJob, public testing::WithParamInterface<LetGoCase>
{
protected:
    SourcesLetGo() { services.outputFinisher = &realFinisher; }
    ~SourcesLetGo() override
    {
        // The core goes before the finisher it uses.
        gate.release();
        if (core) {
            core->close();
        }
    }

    OutputFinisher realFinisher;
};

TEST_P(SourcesLetGo, NoSourceOrTemporaryFileStaysOpenAndTheFileReopensByName)
{
    const LetGoCase& c = GetParam();
    if (c.destinationRefuses)
        refuseRenamesIntoDestination();
    startCore(c.whenAddedAction);
    const std::string source = writeSource("Mix.wav", 120000);
    if (c.abortAtCall > 0) {
        gate.holdAt(effect, c.abortAtCall);
    }
    core->acceptFiles({source}, FileOrigin::User);
    if (c.abortAtCall > 0) {
        ASSERT_TRUE(gate.waitUntilHeld());
        EXPECT_FALSE(filesHeldOpenUnder(folders.source()).empty()) << "the pass reads the source";
        core->requestAbort();
        gate.release();
    }
    ASSERT_TRUE(waitForJobEnd(*core));
    EXPECT_EQ(core->jobOutcome(), c.outcome);
    EXPECT_EQ(filesHeldOpenUnder(folders.root.path()), std::vector<std::string>{});
    EXPECT_TRUE(core->fileGroup().isLoaded()) << "the file is still the one shown";

    // Pressed again, the job opens the file by its name, and lets it go again at its end.
    effect.onProcess = nullptr;
    ASSERT_TRUE(core->startJob(false));
    ASSERT_TRUE(waitForJobEnd(*core));
    EXPECT_EQ(core->jobOutcome(), JobOutcome::Analysed);
    EXPECT_EQ(filesHeldOpenUnder(folders.root.path()), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Ends, SourcesLetGo,
    testing::Values(LetGoCase{{"NoJob"}, kWhenAddedShowOnly, 0, false, JobOutcome::NotStarted},
                    LetGoCase{{"Analysed"}, kWhenAddedAnalyze, 0, false, JobOutcome::Analysed},
                    LetGoCase{{"Placed"}, kWhenAddedAnalyzeAndProcess, 0, false, JobOutcome::Placed},
                    LetGoCase{{"StoppedInTheCorrection"}, kWhenAddedAnalyzeAndProcess, 6, false, JobOutcome::Aborted},
                    LetGoCase{{"OutputKeptInTheTempFolder"}, kWhenAddedAnalyzeAndProcess, 0, true,
                              JobOutcome::Failed}),
    mivotest::CaseName());

// A source gone since its job is named with the cause when the job is asked for again; no job
// starts, and the file is no longer offered.
TEST_F(CoreJob, SourceGoneSinceItsJobIsNamedWhenPressedAgain)
{
    startCore(kWhenAddedAnalyze);
    const std::string source = writeSource("Mix.wav", 50000);
    core->acceptFiles({source}, FileOrigin::User);
    ASSERT_TRUE(waitForJobEnd(*core));
    ASSERT_EQ(core->jobOutcome(), JobOutcome::Analysed);
    std::filesystem::remove(source);

    EXPECT_FALSE(core->startJob(true));
    EXPECT_FALSE(core->isJobActive());
    EXPECT_FALSE(core->fileGroup().isLoaded());
    EXPECT_EQ(views.calls().back(), "fileInfo Mix.wav: No such file or directory invalid");
    EXPECT_EQ(effect.log().back(), "cmd1 0.6666667");
}

} // namespace
