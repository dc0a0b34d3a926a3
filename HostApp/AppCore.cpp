/*
 * Implements AppCore's life cycle, its small locked accessors and the hand-off of warning
 * questions from worker threads to the GUI thread. start() clears the job flags, makes the file
 * group and launches the processing and watch-folder threads; close() stops them in the reverse
 * order and frees the group last. Views, message boxes and usage events are reached only through
 * services_ pointers, each checked for null before use.
 */
#include "AppCore.h"

#include "HostProductNames.h"
#include "HostSettings.h"
#include "HostedEffect.h"
#include "IAppCoreViews.h"
#include "IMessageBoxShower.h"
#include "IUsageEventSink.h"
#include "IWatchFolderLoop.h"

#include <algorithm>
#include <utility>

namespace JobMessages {
const char* const kUnsupportedFile = "Unsupported audio file format or invalid file.";
const char* const kTemporaryWriteFailed =
    "Unable to store temporary file! Processing aborted.\nPlease check there is enough free space on your HDD";
const char* const kDestinationFailed = "Unable to store the destination file!";
const char* const kTemporaryKept = "The temporary file is kept in the Temp folder";
const char* const kDestinationFailedWatched =
    "Unable to store the destination file! The temporary file was removed: the source stays to be processed again.";
const char* const kResultsRefused =
    "Unable to get the loudness results from the plugin! Processing aborted.\nNo file was stored.";
const char* const kSourceReadFailed = "Unable to read the source file! Processing aborted.";
const char* const kSourceOpenFailed = "Unable to open the source file!";
// 2147483647 is the largest signed 32-bit count, which is what StartAnalysis carries.
const char* const kProgrammeTooLong =
    "The audio file is too long! Files of more than 2147483647 sample frames can not be processed.";
const char* const kSurroundMemberMissing = "Some surround file is missing";
} // namespace JobMessages

// askUser compares the calling thread with guiThreadId_, so the constructor must run on the GUI
// thread.
AppCore::AppCore(AEffect* effect, HostSettings* settings, AppCoreServices services)
    : effect_(effect), settings_(settings), services_(std::move(services)), guiThreadId_(std::this_thread::get_id())
{
}

AppCore::~AppCore()
{
    close();
}

void AppCore::start()
{
    // A second call does nothing; started_ is a plain bool, so start and close stay on the GUI
    // thread.
    if (started_) {
        return;
    }
    started_ = true;
    busy_ = false;
    analyzeRequest_ = false;
    processRequest_ = false;
    abortRequest_ = false;
    quitRequest_ = false;
    jobAborted_ = false;
    watchJobBusy_ = false;
    watching_ = false;
    resetCounters_ = false;
    // The group exists before either worker starts, since both reach it through fileGroup().
    fileGroup_ = std::make_unique<AudioFileGroup>(services_.fileCalls);

    // The run flag is set before the thread is created, so the thread sees it from its first read.
    processingRun_ = true;
    processingWorker_ = std::thread(&AppCore::processingThread, this);
    {
        std::lock_guard lock(settingsMutex_);
        // The watch-folder thread starts with watch mode off; the loaded settings then replace the
        // whole job settings, watch mode included.
        jobSettings_.watchMode = false;
    }
    watchRun_ = true;
    watchWorker_ = std::thread(&AppCore::watchFolderThread, this);
    if (settings_ != nullptr) {
        setJobSettings(HostJobSettings::fromSettings(*settings_));
    }
}

void AppCore::close()
{
    // Without a start, or on a second call (the destructor's), nothing happens.
    if (!started_ || closed_) {
        return;
    }
    closed_ = true;
    {
        // Under the pause's lock: a watch-folder thread about to pause sees the flags, or is woken.
        std::lock_guard lock(watchPauseMutex_);
        watchRun_ = false;
        abortRequest_ = true;
        quitRequest_ = true;
    }
    // The flags were set under the pause's lock, so a waiter either saw them before waiting or is
    // woken here.
    watchPauseEnd_.notify_all();
    // No idle step will show a question any more: a worker waiting for an answer gets Cancel.
    messageBox_.withdraw();
    // The watch-folder thread is joined first; abortRequest_ is already set, so a running pass
    // ends after its current block.
    if (watchWorker_.joinable()) {
        watchWorker_.join();
    }
    processingRun_ = false;
    wake_.notify_all();
    if (processingWorker_.joinable()) {
        processingWorker_.join();
    }
    // Freed only after both threads are joined, so neither can still reach it.
    fileGroup_.reset();
}

bool AppCore::pauseWatching(std::chrono::milliseconds duration)
{
    std::unique_lock lock(watchPauseMutex_);
    // wait_for with a predicate returns that predicate's value: true when watchRun_ went off or
    // quit came, so the negation is true only when the full duration elapsed with both unchanged.
    return !watchPauseEnd_.wait_for(lock, duration, [this] { return !watchRun_ || quitRequest_; });
}

void AppCore::watchFolderThread()
{
    // With no loop the thread returns at once.
    if (services_.watchFolderLoop != nullptr) {
        services_.watchFolderLoop->run(*this);
    }
}

HostJobSettings AppCore::jobSettings() const
{
    std::lock_guard lock(settingsMutex_);
    return jobSettings_;
}

void AppCore::setJobSettings(const HostJobSettings& settings)
{
    std::lock_guard lock(settingsMutex_);
    jobSettings_ = settings;
}

bool AppCore::isJobActive() const
{
    std::lock_guard lock(activeMutex_);
    return jobActive_;
}

bool AppCore::isWatchMode() const
{
    std::lock_guard lock(settingsMutex_);
    return jobSettings_.watchMode;
}

void AppCore::setWatching(bool on)
{
    watching_ = on;
    if (on) {
        // Only switching on sets the request; switching off leaves a pending one for
        // takeResetCounters.
        resetCounters_ = true;
    }
    if (services_.views != nullptr) {
        services_.views->showWatching(on);
    }
}

std::vector<std::string> AppCore::batchList() const
{
    std::lock_guard lock(batchMutex_);
    return batchList_;
}

bool AppCore::isBatchEmpty() const
{
    std::lock_guard lock(batchMutex_);
    return batchList_.empty();
}

void AppCore::removeFromBatch(const std::string& path)
{
    std::lock_guard lock(batchMutex_);
    // Only the first equal entry goes; a duplicate path stays in the list.
    const auto found = std::find(batchList_.begin(), batchList_.end(), path);
    if (found != batchList_.end()) {
        batchList_.erase(found);
    }
}

void AppCore::clearBatch()
{
    std::lock_guard lock(batchMutex_);
    batchList_.clear();
}

void AppCore::noteBatchRefusal(const std::string& refusal)
{
    std::lock_guard lock(batchMutex_);
    batchRefusals_.push_back(refusal);
}

std::vector<std::string> AppCore::takeBatchRefusals(std::size_t& fileCount)
{
    std::lock_guard lock(batchMutex_);
    // The file count is reported but not cleared; only the refusals are swapped for an empty list.
    fileCount = batchSize_;
    return std::exchange(batchRefusals_, {});
}

std::string refusedFilesSummary(std::size_t fileCount, const std::vector<std::string>& refusals,
                                const std::string& separator)
{
    // With refusals "a: x" and "b: y" of 5 files, "; " gives "2 of 5 files refused: a: x; b: y"
    // and "\n" gives "2 of 5 files refused:\na: x\nb: y".
    const bool lines = separator == "\n";
    std::string summary = std::to_string(refusals.size()) + " of " + std::to_string(fileCount) + " files refused" +
                          (lines ? ":\n" : ": ");
    for (std::size_t index = 0; index < refusals.size(); ++index)
        summary += (index == 0 ? "" : separator) + refusals[index];
    return summary;
}

void AppCore::setBusy(bool busy)
{
    busy_ = busy;
    if (services_.views != nullptr) {
        services_.views->showBusy(busy);
    }
}

void AppCore::setActionButtonState(std::int32_t which, bool running)
{
    if (services_.views != nullptr) {
        services_.views->showActionButtonState(which, running);
    }
}

void AppCore::showAbortButton(bool hide)
{
    // Showing the abort button for a new job clears the previous abort's mark.
    if (!hide) {
        jobAborted_ = false;
    }
    if (services_.views != nullptr) {
        services_.views->showAbortButton(!hide);
    }
}

void AppCore::showFileInfo(const std::string& text, bool valid)
{
    if (services_.views != nullptr) {
        services_.views->showFileInfo(text, valid);
    }
}

bool AppCore::reportUsageEvent(std::int32_t code, const std::string& text)
{
    // False both when there is no sink and when the sink reports failure.
    return services_.usageEvents != nullptr && services_.usageEvents->reportUsageEvent(code, text);
}

bool AppCore::sendHostCommand(VstOfflineTask& record)
{
    // The :: qualifier picks the global function, not this member, so the call does not recurse.
    return ::sendHostCommand(effect_, record);
}

bool AppCore::askUser(const std::string& caption, const std::string& text, std::int32_t kind)
{
    if (services_.messageBoxes == nullptr) {
        return false;
    }
    // On the GUI thread the box is shown directly: posting would wait for an idle() that only this
    // thread runs.
    if (std::this_thread::get_id() == guiThreadId_) {
        return services_.messageBoxes->showMessageBox(caption, text, kind);
    }
    // After quit a worker gets Cancel without posting, so it cannot wait for an idle() that will
    // not come.
    if (quitRequest_) {
        return false;
    }
    return messageBox_.ask({caption, text, kind});
}

void AppCore::idle()
{
    // Without a message-box shower the posted question is answered false (Cancel).
    messageBox_.serve([this](const MessageBoxRequest::Question& question) {
        return services_.messageBoxes != nullptr &&
               services_.messageBoxes->showMessageBox(question.caption, question.text, question.kind);
    });
}
