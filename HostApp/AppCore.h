// The window-independent core of MivoHost: the job state shared by the GUI, processing and
// watch-folder threads, the two worker threads, the one audio file group, the intake of files
// (acceptFiles), the start of a job (startJob) and the processing thread that runs the analysis
// and correction passes through the hosted plug-in with its private commands.
//
// The main window owns one AppCore and reaches it from its views; what the core shows, asks and
// reports goes through the small interfaces of AppCoreServices, so a job runs without a window.
//
// Life: construct on the GUI thread (its id is the GUI thread's), start() once, idle() at every idle
// step of the GUI thread, close() once (also done by the destructor).
//
// Locks and threads:
// - jobMutex: the processing thread holds it for each iteration of its loop, whole jobs included;
//   startJob takes it only to hand a job over. No lock is held while the user is asked.
// - A job is "active" from startJob until the processing thread has ended it. While a job is
//   active no command from the GUI side reaches the plug-in: startJob refuses, user files are
//   refused, and a ResetResults asked meanwhile is sent when the job has ended.
// - A pass runs a reader thread and, when it corrects, a writer thread (BlockPipeline), which hand
//   blocks to and from the processing thread through two block queues; both are joined before
//   the pass returns, however it ends, so no job leaves a thread behind.
// - The flags are atomics; the job settings and the batch list have their own small locks.
// - askUser: one asking worker at a time; a worker's question is shown by the GUI thread's next
//   idle(); once quitRequest is set every question is answered Cancel (false) at once.
#pragma once

#include "AEffect.h"
#include "AudioBlockQueue.h"
#include "AudioFileGroup.h"
#include "HostFileCalls.h"
#include "HostJobSettings.h"
#include "HostProductNames.h"
#include "IJobIntake.h"
#include "MessageBoxRequest.h"
#include "MivoHostProtocol.h"
#include "SurroundChannelOrder.h"
#include "VstOfflineTask.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

class HostSettings;
class IAppCoreViews;
class IMessageBoxShower;
class IOutputFinisher;
class IUsageEventSink;
class IWatchFolderLoop;

// What the core uses and does not own. Every pointer may be null: no views (nothing shown), no
// message boxes (every question answered false), no usage events, no finisher (a finished
// correction pass counts as failed and its temporary outputs are removed), no watch-folder loop
// (the watch-folder thread only waits for the end).
struct AppCoreServices
{
    IAppCoreViews* views = nullptr;
    IMessageBoxShower* messageBoxes = nullptr;
    IUsageEventSink* usageEvents = nullptr;
    IOutputFinisher* outputFinisher = nullptr;
    IWatchFolderLoop* watchFolderLoop = nullptr;
    HostFileCalls fileCalls;  // the audio file group's file system
};

// The caption of every warning the job raises: the product name and " - Warning".
inline const std::string kJobWarningCaption = std::string(kProductName) + " - Warning";
// The box that shows the file-information field's whole message.
inline const std::string kFileInfoCaption = std::string(kProductName) + " - File information";

// The warnings the job raises, as the user reads them.
namespace JobMessages {
extern const char* const kUnsupportedFile;      // a refused file outside watch mode
extern const char* const kTemporaryWriteFailed; // the temporary output cannot be written
extern const char* const kDestinationFailed;    // the finished output cannot be placed
extern const char* const kTemporaryKept;        // ... and its temporary file stays: ": <path>" follows
extern const char* const kDestinationFailedWatched; // ... in watch mode, where it is not kept
extern const char* const kResultsRefused;       // the plug-in did not hand out the results
extern const char* const kSourceReadFailed;     // the source cannot be read to its end
extern const char* const kSourceOpenFailed;     // the system would not open a source (may pass)
extern const char* const kProgrammeTooLong;     // more frames than the plug-in can be told
extern const char* const kSurroundMemberMissing; // the file-information text of an incomplete group
} // namespace JobMessages

// The usage events' reason for a pair or group whose members do not open as one.
inline constexpr char kUnequalGroupReason[] = "Group Members Differ";
// ... for a source the system would not open yet (systemMayAllowLater): a failed attempt.
inline constexpr char kSourceOpenFailedReason[] = "Source Open Failed";

// Why the last job failed after its files were taken: reason, short and fixed, for usage events
// ("Source Open Failed", "Source Read Failed", "Results Refused", "Destination Not Stored",
// "Temporary Not Stored");
// message, the user's warning (its first line is the warning, a second may name the cause and
// the file). Both empty when the job did not fail.
struct JobFailure
{
    std::string reason;
    std::string message;

    bool failed() const { return !reason.empty(); }
};

// What the user is told of the files a multi-file drop or a batch refused: "3 of 7 files refused"
// and the refusals ("name: why"), after ": " joined by "; " (the file information), or each on a
// line of its own after ":" (separator "\n", the warning box that lists them all).
std::string refusedFilesSummary(std::size_t fileCount, const std::vector<std::string>& refusals,
                                const std::string& separator = "; ");

// The status values of ResetResults.
inline constexpr float kResetAccepted = 1.0f;        // files accepted, a pass aborted, the mode changed
inline constexpr float kResetRefused = 0.6666667f;   // files refused or not opened

class AppCore : public IJobIntake
{
public:
    // effect: the hosted effect, open, used for its dispatcher and processReplacing only; settings:
    // the loaded settings (may be null), applied by start(). Neither is owned.
    AppCore(AEffect* effect, HostSettings* settings, AppCoreServices services);
    // close(), when start() ran and close() did not.
    ~AppCore() override;
    AppCore(const AppCore&) = delete;
    AppCore& operator=(const AppCore&) = delete;

    // --- Life (GUI thread) ---
    // Clears every job flag, makes the file group, starts the processing thread, clears the job
    // settings' watch mode, starts the watch-folder thread, then applies the settings (job
    // settings from HostSettings). Once only.
    void start();
    // watchRun off, abortRequest and quitRequest on; joins the watch-folder thread; processingRun
    // off; joins the processing thread (a running pass ends after its current block, sends its
    // finish command and ResetResults 1.0); frees the group (temporary outputs removed).
    void close();
    // The GUI thread's periodic step: shows a question posted by a worker and stores the answer.
    void idle();
    // A worker's question waits for the next idle(). Any thread.
    bool hasPostedQuestion() const { return messageBox_.isPosted(); }
    // Set once start-up is complete; the watch-folder thread does nothing before.
    void setGuiReady() { guiReady_ = true; }

    // --- Job settings ---
    // A copy of the current options and folders (each job keeps its own snapshot). Any thread.
    HostJobSettings jobSettings() const;
    // Replaces them (GUI thread, when the settings page is left); jobs already started keep theirs.
    void setJobSettings(const HostJobSettings& settings);

    // --- Files and jobs ---
    void acceptFiles(const std::vector<std::string>& paths, FileOrigin origin) override;
    // The main window's form: fromWatch true is FileOrigin::WatchGroup, false FileOrigin::User.
    void acceptFiles(const std::vector<std::string>& paths, bool fromWatch);
    JobOutcome jobOutcome() const override { return jobOutcome_; }
    // Why the job of the last acceptFiles (or startJob) failed; final, like the outcome, once the
    // job's end has cleared watchJobBusy and busy. In watch mode the failure of a file's own job
    // raises no box (it would stop the folder until someone answers it): the watch-folder thread
    // tells it and sets the file aside; a temporary output that cannot be written stops watching
    // and is asked. Any thread.
    JobFailure lastJobFailure() const;
    // Why the files of the last acceptFiles were refused when their group was opened (members
    // that differ in rate, length or channels, a member that does not open): reason
    // kUnequalGroupReason, message the file information's line naming the files. Empty when they
    // opened or were not tried. Any thread.
    JobFailure lastOpenRefusal() const;

    // Starts a job on the open group: channel count, block size, rate and StartAnalysis to the
    // plug-in, its "Surr. Ch. Order" read for the job (SurroundChannelOrder.h), busy, the running
    // look (manual mode), then the analysis (and with withCorrection the correction) request
    // under jobMutex. False, doing nothing, while a job is active, when no group is open, when
    // its rate, frames or channels are 0, or when it has more than 2147483647 frames
    // (StartAnalysis carries a signed 32-bit count).
    bool startJob(bool withCorrection);

    // SetChannelCount with count; true when the plug-in took it.
    bool sendChannelCount(std::int32_t count);
    // ResetResults with status (kResetAccepted, kResetRefused). Outside the processing thread,
    // while a job is active, it is kept and sent when the job has ended (the last one asked
    // wins); true then. Otherwise sent at once: true when the plug-in took it.
    bool sendResetResults(float status);
    // effSetBlockSize(block), effSetSampleRate(rate), then StartAnalysis with frames.
    bool sendStreamFormat(std::int32_t frames, std::int32_t rate, std::int32_t block);
    // Any private command (the record as made by makeHostCommand); true when the plug-in answered 1.
    bool sendHostCommand(VstOfflineTask& record);

    // --- Job state (any thread) ---
    bool isBusy() const { return busy_; }
    // A job was started and the processing thread has not ended it yet.
    bool isJobActive() const;
    bool isAnalyzeRequested() const { return analyzeRequest_; }
    bool isProcessRequested() const { return processRequest_; }
    bool isWatchMode() const;
    // abortRequest: the running pass stops after its current block.
    void requestAbort() { abortRequest_ = true; }
    bool guiReady() const { return guiReady_; }
    bool watchRun() const { return watchRun_; }
    bool quitRequested() const { return quitRequest_; }
    // Sleeps for duration unless watchRun goes off or quitRequest comes (close() wakes it at once).
    // True when the whole duration passed. Watch-folder thread.
    bool pauseWatching(std::chrono::milliseconds duration);
    bool isWatching() const { return watching_; }
    // watching; switching on also asks the watch-folder thread to reset its retry counters.
    void setWatching(bool on);
    // resetCounters, cleared as it is read (watch-folder thread).
    bool takeResetCounters() { return resetCounters_.exchange(false); }
    bool isWatchJobBusy() const { return watchJobBusy_; }
    void setWatchJobBusy(bool busy) { watchJobBusy_ = busy; }
    bool isBatchMode() const { return batchMode_; }
    void setBatchMode(bool on) { batchMode_ = on; }
    // jobAborted: a batch job was aborted; the watch-folder thread empties the batch.
    bool isJobAborted() const { return jobAborted_; }
    void clearJobAborted() { jobAborted_ = false; }

    // --- The batch list (GUI and watch-folder threads; locked) ---
    std::vector<std::string> batchList() const;
    bool isBatchEmpty() const;
    // Takes the first entry equal to path out of the list.
    void removeFromBatch(const std::string& path);
    void clearBatch();
    // A file the batch refused ("name: why"), told when the batch ends.
    void noteBatchRefusal(const std::string& refusal);
    // The batch's refusals ("name: why"), and the files dropped for it; clears the refusals.
    std::vector<std::string> takeBatchRefusals(std::size_t& fileCount);

    // --- Views, questions, events ---
    // busy, and the views follow.
    void setBusy(bool busy);
    void setActionButtonState(std::int32_t which, bool running);
    // hide false also clears jobAborted.
    void showAbortButton(bool hide);
    void showFileInfo(const std::string& text, bool valid);
    // A warning box (kind kMessageBoxOk or kMessageBoxRetryCancel) from any thread: on the GUI
    // thread shown at once; from a worker posted to the GUI thread and waited for in 200 ms steps.
    // True only when the user chose Retry. False at once (Cancel) once quitRequest is set.
    bool askUser(const std::string& caption, const std::string& text, std::int32_t kind);
    // False when there is no usage-event sink.
    bool reportUsageEvent(std::int32_t code, const std::string& text);

    // The job's group. Its users keep apart by the job protocol (no new files while a job is
    // active; the watch-folder thread closes it only after its job ended). Valid from start() to
    // close().
    AudioFileGroup& fileGroup() { return *fileGroup_; }
    AEffect* effect() const { return effect_; }

private:
    // The job handed to the processing thread by startJob (read under jobMutex).
    struct Job
    {
        HostJobSettings settings;
        bool withCorrection = false;
        // The plug-in's channel of each member, from "Surr. Ch. Order" as the job started: a
        // change during the job would hand its second pass other channels than its first.
        HostChannelMap hostChannels = hostChannelMap(1, SurroundChannelOrder::SmpteItu);
    };
    // How one pass ended.
    enum class PassEnd
    {
        Completed,
        Aborted,       // abortRequest, or watching stopped in watch mode
        ReadFailed,
        WriteFailed,
    };
    // What the processing thread does once it has let go of jobMutex.
    struct JobEnd
    {
        bool ended = false;             // the job is over (set its outcome, clear busy)
        JobOutcome outcome = JobOutcome::NotStarted;
        bool aborted = false;           // the after-abort steps are due
        std::optional<std::string> message;  // a warning to show (OK box)
        std::string failureReason;      // with message: JobFailure::reason
        bool boxInWatchMode = false;    // the warning is shown in watch mode too
        std::optional<std::string> fileInfo; // what the file information must say of the outputs (shown as not valid)
        bool quit = false;              // the thread ends after this
    };

    void processingThread();
    void watchFolderThread();
    JobEnd runRequestedJob();
    // One pass over the group: every block through the plug-in, then latency frames of silence;
    // with writeOutput into the temporary outputs, the first latency frames cut. The files are
    // read ahead and written behind on the pass's own threads (BlockPipeline), joined before it
    // returns.
    PassEnd runPass(const Job& job, std::int32_t latency, bool writeOutput);
    bool passAbortRequested(const Job& job) const;
    std::int32_t queryLatency();
    void finishJob(const Job& job, const JobEnd& end);
    void setJobFailure(JobFailure failure);
    // The warning of a pass that could not read its source, with the cause and the file.
    std::string sourceReadFailedMessage() const;
    // The warning of outputs that could not be placed: the cause and the file, and outside watch
    // mode the temporary files kept in their stead, one a line.
    std::string destinationFailedMessage(bool watchMode) const;
    bool sendResetResultsNow(float status);

    // acceptFiles steps
    bool userFilesRefused() const;
    void giveUpFiles(const std::string& reason, const std::string& label, bool refusedWithMessage);

    AEffect* effect_;
    HostSettings* settings_;
    AppCoreServices services_;
    std::thread::id guiThreadId_;
    bool started_ = false;
    bool closed_ = false;

    mutable std::mutex settingsMutex_;
    HostJobSettings jobSettings_;

    std::unique_ptr<AudioFileGroup> fileGroup_;
    // The blocks between the processing thread and a pass's reader and writer threads, kept from
    // pass to pass (reallocated only when the block size changes). Three blocks each: one in the
    // plug-in's hands, one in the file's, one to spare for an uneven read or write.
    static constexpr std::int32_t kPipelineBlocks = 3;
    AudioBlockQueue readQueue_{kPipelineBlocks};
    AudioBlockQueue writeQueue_{kPipelineBlocks};

    std::atomic<bool> analyzeRequest_{false};
    std::atomic<bool> processRequest_{false};
    std::atomic<bool> abortRequest_{false};
    std::atomic<bool> busy_{false};
    std::atomic<bool> guiReady_{false};
    std::atomic<bool> watching_{false};
    std::atomic<bool> resetCounters_{false};
    std::atomic<bool> processingRun_{false};
    std::atomic<bool> watchRun_{false};
    std::atomic<bool> watchJobBusy_{false};
    std::atomic<bool> batchMode_{false};
    std::atomic<bool> quitRequest_{false};
    std::atomic<bool> jobAborted_{false};
    std::atomic<JobOutcome> jobOutcome_{JobOutcome::NotStarted};
    mutable std::mutex failureMutex_;
    JobFailure lastJobFailure_;
    JobFailure lastOpenRefusal_;

    // Tells a pausing watch-folder thread that watchRun went off and quitRequest came.
    std::mutex watchPauseMutex_;
    std::condition_variable watchPauseEnd_;

    // jobMutex and the job it guards; wake tells the processing thread of a new request or the end.
    std::mutex jobMutex_;
    std::condition_variable wake_;
    Job job_;

    // An active job, and a ResetResults asked meanwhile.
    mutable std::mutex activeMutex_;
    bool jobActive_ = false;
    std::optional<float> pendingReset_;

    mutable std::mutex batchMutex_;
    std::vector<std::string> batchList_;
    std::size_t batchSize_ = 0;                // the files dropped for the batch
    std::vector<std::string> batchRefusals_;   // "name: why" of each the batch refused

    // The question a worker posted for the GUI thread (see askUser and idle).
    MessageBoxRequest messageBox_;

    std::thread processingWorker_;
    std::thread watchWorker_;
};
