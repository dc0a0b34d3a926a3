#include "AppCore.h"

#include "HostProductNames.h"
#include "HostSettings.h"
#include "HostedEffect.h"
#include "IAppCoreViews.h"
#include "IMessageBoxShower.h"
#include "IUsageEventSink.h"
#include "IWatchFolderLoop.h"

#include <algorithm>
#include <chrono>

namespace JobMessages {
const char* const kUnsupportedFile = "Unsupported audio file format or invalid file.";
const char* const kTemporaryWriteFailed =
    "Unable to store temporary file! Processing aborted.\nPlease check there is enough free space on your HDD";
const char* const kDestinationFailed =
    "Unable to store the destination file! \n\n Temporary file is kept in the Temp folder.";
const char* const kResultsRefused =
    "Unable to get the loudness results from the plugin! Processing aborted.\nNo file was stored.";
const char* const kSourceReadFailed = "Unable to read the source file! Processing aborted.";
const char* const kProgrammeTooLong =
    "The audio file is too long! Files of more than 2147483647 sample frames can not be processed.";
const char* const kSurroundMemberMissing = "Some surround file is missing";
} // namespace JobMessages

namespace {

// The worker's polling step while the GUI thread shows its question.
constexpr auto kAnswerPollStep = std::chrono::milliseconds(200);

} // namespace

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
    fileGroup_ = std::make_unique<AudioFileGroup>(services_.fileCalls);

    processingRun_ = true;
    processingWorker_ = std::thread(&AppCore::processingThread, this);
    {
        std::lock_guard lock(settingsMutex_);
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
    if (!started_ || closed_) {
        return;
    }
    closed_ = true;
    watchRun_ = false;
    abortRequest_ = true;
    quitRequest_ = true;
    if (watchWorker_.joinable()) {
        watchWorker_.join();
    }
    processingRun_ = false;
    wake_.notify_all();
    if (processingWorker_.joinable()) {
        processingWorker_.join();
    }
    fileGroup_.reset();
}

void AppCore::watchFolderThread()
{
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
    return services_.usageEvents != nullptr && services_.usageEvents->reportUsageEvent(code, text);
}

bool AppCore::sendHostCommand(VstOfflineTask& record)
{
    return ::sendHostCommand(effect_, record);
}

bool AppCore::askUser(const std::string& caption, const std::string& text, std::int32_t kind)
{
    if (services_.messageBoxes == nullptr) {
        return false;
    }
    if (std::this_thread::get_id() == guiThreadId_) {
        return services_.messageBoxes->showMessageBox(caption, text, kind);
    }
    if (quitRequest_) {
        return false;
    }
    // One worker's question at a time: the request holds one box.
    std::lock_guard asker(askerMutex_);
    std::uint64_t serial = 0;
    {
        std::lock_guard lock(messageMutex_);
        serial = ++messageBox_.serial;
        messageBox_.caption = caption;
        messageBox_.text = text;
        messageBox_.kind = kind;
        messageBox_.answer = false;
        messageBox_.done = false;
        messageBox_.pending = true;
    }
    for (;;) {
        {
            std::lock_guard lock(messageMutex_);
            if (messageBox_.done && messageBox_.serial == serial) {
                return messageBox_.answer;
            }
            // Closing joins this thread and no longer runs idle(): the question would never be
            // answered. It is withdrawn and counts as Cancel.
            if (quitRequest_) {
                messageBox_.pending = false;
                return false;
            }
        }
        std::this_thread::sleep_until(std::chrono::steady_clock::now() + kAnswerPollStep);
    }
}

void AppCore::idle()
{
    std::string caption;
    std::string text;
    std::int32_t kind = 0;
    std::uint64_t serial = 0;
    {
        std::lock_guard lock(messageMutex_);
        if (!messageBox_.pending || messageBox_.showing) {
            return;
        }
        messageBox_.showing = true;
        caption = messageBox_.caption;
        text = messageBox_.text;
        kind = messageBox_.kind;
        serial = messageBox_.serial;
    }
    const bool answer = services_.messageBoxes != nullptr && services_.messageBoxes->showMessageBox(caption, text, kind);
    std::lock_guard lock(messageMutex_);
    if (messageBox_.serial == serial && messageBox_.pending) {
        messageBox_.answer = answer;
        messageBox_.pending = false;
        messageBox_.done = true;
    }
    messageBox_.showing = false;
}
