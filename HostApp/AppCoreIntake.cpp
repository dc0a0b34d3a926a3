// The intake of files and the start of a job: AppCore::acceptFiles, startJob and the commands the
// GUI side sends to the plug-in.
#include "AppCore.h"

#include "AudioFileCheck.h"
#include "AudioFileNames.h"
#include "FreeSpaceCheck.h"
#include "HostUsageEvents.h"
#include "HostedEffect.h"
#include "IMessageBoxShower.h"
#include "JobFileCheck.h"
#include "OutputNaming.h"
#include "VstOpcodes.h"

#include <filesystem>
#include <limits>

namespace {

std::string fileName(const std::string& path)
{
    return std::filesystem::path(path).filename().string();
}

// Whether the group holds more frames than StartAnalysis can announce (a signed 32-bit count).
bool tooLongForThePlugIn(std::int64_t frames)
{
    return frames > std::numeric_limits<std::int32_t>::max();
}

} // namespace

bool AppCore::userFilesRefused() const
{
    // A job started from the user's files would send its start commands to the plug-in in the
    // middle of another job's pass.
    return busy_ || batchMode_ || isWatchMode() || isJobActive();
}

void AppCore::acceptFiles(const std::vector<std::string>& paths, bool fromWatch)
{
    acceptFiles(paths, fromWatch ? FileOrigin::WatchGroup : FileOrigin::User);
}

void AppCore::acceptFiles(const std::vector<std::string>& paths, FileOrigin origin)
{
    if (paths.empty() || !fileGroup_) {
        return;
    }
    if (origin == FileOrigin::User && userFilesRefused()) {
        return;
    }
    jobOutcome_ = JobOutcome::NotStarted;
    setJobFailure({});
    {
        std::lock_guard lock(failureMutex_);
        lastOpenRefusal_ = {};
    }
    bool jobStarted = false;
    // Whatever the way out, a watch-folder thread waiting for this hand-over must not wait for a
    // job that never started.
    struct NoJobRelease
    {
        AppCore& core;
        const bool& started;
        ~NoJobRelease()
        {
            if (!started) {
                core.watchJobBusy_ = false;
            }
        }
    } release{*this, jobStarted};

    const HostJobSettings settings = jobSettings();
    std::vector<std::string> jobPaths;
    std::string label;
    std::string reason;
    std::string explanation;  // the user's line of why the files were refused
    bool accepted = false;
    bool memberMissing = false;
    std::vector<std::string> refusals;  // "name: why" of each file a multi-file drop refused

    if (origin == FileOrigin::WatchGroup) {
        jobPaths = paths;
        label = fileName(paths.front());
        accepted = true;
    } else if (paths.size() > 1 && settings.whenAddedAction == kWhenAddedAnalyzeAndProcess) {
        // A batch: the watch-folder thread works it off, one job after the other.
        {
            std::lock_guard lock(batchMutex_);
            batchList_ = paths;
            batchSize_ = paths.size();
            batchRefusals_.clear();
        }
        batchMode_ = true;
        showAbortButton(false);
        return;
    } else {
        bool grouped = false;
        for (const std::string& path : paths) {
            if (surroundChannelIndex(path, nullptr) && checkAudioFile(path, nullptr)) {
                grouped = true;
                const std::vector<std::string> members = expandSurroundGroup(path, true);
                if (members.size() == 6 || members.size() == 2) {
                    jobPaths = members;
                    label = fileName(members.front());
                    accepted = true;
                    for (const std::string& member : members) {
                        AudioFileVerdict verdict = examineOutputName(member, settings);
                        if (!verdict.accepted()) {
                            jobPaths.clear();
                            label = fileName(member);
                            accepted = false;
                            reason = std::move(verdict.reason);
                            explanation = std::move(verdict.explanation);
                            break;
                        }
                    }
                } else {
                    const std::string missing = firstRefusedMember(path);
                    label = std::string(JobMessages::kSurroundMemberMissing) + (missing.empty() ? "" : ": " + missing);
                    memberMissing = true;
                }
                break;
            }
        }
        if (!grouped) {
            // The first acceptable file is the job; the rest are ignored.
            for (const std::string& path : paths) {
                label = fileName(path);
                AudioFileVerdict verdict = examineJobFile(path, settings);
                if (verdict.accepted()) {
                    jobPaths = {path};
                    accepted = true;
                    break;
                }
                refusals.push_back(label + ": " + verdict.explanation);
                reason = std::move(verdict.reason);
                explanation = std::move(verdict.explanation);
            }
        }
    }
    // A multi-file drop names what it skipped: the strip shows the job's file and the refusals.
    std::string info = label;
    if (paths.size() > 1 && !refusals.empty()) {
        const std::string summary = refusedFilesSummary(paths.size(), refusals);
        info = accepted ? label + " | " + summary : summary;
    }

    if (accepted) {
        const std::string destFolder = outputFolderFor(jobPaths.front(), settings);
        std::string message;
        while (checkFreeSpace(jobPaths, settings.tempFolder, destFolder, message, services_.fileCalls) !=
               kFreeSpaceEnough) {
            if (askUser(kJobWarningCaption, message, kMessageBoxRetryCancel)) {
                continue;
            }
            if (settings.watchMode) {
                setWatching(false);
            }
            if (batchMode_) {
                watchJobBusy_ = false;
                batchMode_ = false;
                showAbortButton(true);
                clearBatch();
            }
            // The strip names the file given up, beside the refused lamp: the file shown before
            // belongs to the group closed here.
            showFileInfo(label, false);
            sendResetResults(kResetRefused);
            fileGroup_->closeGroup();
            return;
        }
    }

    showFileInfo(info, accepted);

    // The refused files of a multi-file drop, each whole on a line of the box (the strip's two
    // lines may not hold them all); a single file's refusal gives its one line.
    const std::string why =
        paths.size() > 1 && !refusals.empty() ? refusedFilesSummary(paths.size(), refusals, "\n") : explanation;
    if (accepted && paths.size() > 1 && !refusals.empty()) {
        askUser(kJobWarningCaption, std::string(JobMessages::kUnsupportedFile) + "\n" + why, kMessageBoxOk);
    }
    if (!accepted) {
        sendResetResults(kResetRefused);
        fileGroup_->closeGroup();
        if (!settings.watchMode && !memberMissing) {
            askUser(kJobWarningCaption, std::string(JobMessages::kUnsupportedFile) + "\n" + why, kMessageBoxOk);
            // The reason alone: usage events carry no file names.
            reportUsageEvent(kUsageChosenDroppedFileRejected, reason);
        }
        return;
    }

    sendResetResults(kResetAccepted);
    if (!fileGroup_->openGroup(jobPaths)) {
        // Why, naming the file: a member of a pair may be the one at fault.
        const std::string& failure = fileGroup_->openFailure();
        showFileInfo(failure.empty() ? label : failure, false);
        if (const std::string& cause = fileGroup_->openSystemFailure(); !cause.empty()) {
            // Not the files' fault, and it may pass (too many open files, a permission being set by
            // the copier): a failed attempt, as a read failure is, not a refusal of the files.
            setJobFailure({kSourceOpenFailedReason, std::string(JobMessages::kSourceOpenFailed) + "\n" + cause});
        } else {
            std::lock_guard lock(failureMutex_);
            lastOpenRefusal_ = {kUnequalGroupReason, failure.empty() ? std::string("the files do not open as one group")
                                                                     : failure};
        }
        sendResetResults(kResetRefused);
        return;
    }
    std::int32_t rate = 0;
    std::int32_t channels = 0;
    std::int32_t block = 0;
    std::int64_t frames = 0;
    if (fileGroup_->getGroupInfo(rate, frames, channels, block) && tooLongForThePlugIn(frames)) {
        showFileInfo(label, false);
        sendResetResults(kResetRefused);
        fileGroup_->closeGroup();
        if (!settings.watchMode) {
            askUser(kJobWarningCaption, JobMessages::kProgrammeTooLong, kMessageBoxOk);
        }
        return;
    }

    if (settings.watchMode) {
        watchJobBusy_ = true;
        jobStarted = startJob(true);
    } else if (settings.whenAddedAction == kWhenAddedAnalyze) {
        jobStarted = startJob(false);
    } else if (settings.whenAddedAction == kWhenAddedAnalyzeAndProcess) {
        jobStarted = startJob(true);
    }
    if (!jobStarted) {
        // The files wait for the user's Analyze without being held open; startJob reopens them.
        fileGroup_->releaseFiles();
    }
}

bool AppCore::startJob(bool withCorrection)
{
    std::int32_t rate = 0;
    std::int32_t channels = 0;
    std::int32_t block = 0;
    std::int64_t frames = 0;
    bool reopened = true;
    bool started = false;
    {
        std::lock_guard lock(activeMutex_);
        if (jobActive_ || !fileGroup_) {
            return false;
        }
        // The files of a job that ended were let go; they are opened again, as they are now.
        reopened = fileGroup_->reopenGroup();
        started = reopened && fileGroup_->getGroupInfo(rate, frames, channels, block) && !tooLongForThePlugIn(frames);
        jobActive_ = started;
    }
    if (!reopened) {
        const std::string& failure = fileGroup_->openFailure();
        if (!failure.empty()) {
            showFileInfo(failure, false);
            sendResetResults(kResetRefused);
        }
        return false;
    }
    if (!started) {
        return false;
    }
    jobOutcome_ = JobOutcome::Running;
    setJobFailure({});
    const HostJobSettings settings = jobSettings();
    sendChannelCount(channels);
    sendStreamFormat(static_cast<std::int32_t>(frames), rate, block);
    const HostChannelMap hostChannels =
        hostChannelMap(fileGroup_->memberCount(), readSurroundChannelOrder(effect_));
    setBusy(true);
    if (!settings.watchMode) {
        setActionButtonState(withCorrection ? 1 : 0, true);
    }
    {
        std::lock_guard lock(jobMutex_);
        job_.settings = settings;
        job_.withCorrection = withCorrection;
        job_.hostChannels = hostChannels;
        analyzeRequest_ = true;
        if (withCorrection) {
            processRequest_ = true;
        }
    }
    wake_.notify_all();
    return true;
}

bool AppCore::sendChannelCount(std::int32_t count)
{
    VstOfflineTask record = makeHostCommand(HostCommand::SetChannelCount);
    record.value = count;
    return sendHostCommand(record);
}

bool AppCore::sendResetResults(float status)
{
    if (std::this_thread::get_id() != processingWorker_.get_id()) {
        std::lock_guard lock(activeMutex_);
        if (jobActive_) {
            pendingReset_ = status;
            return true;
        }
        return sendResetResultsNow(status);
    }
    return sendResetResultsNow(status);
}

bool AppCore::sendResetResultsNow(float status)
{
    VstOfflineTask record = makeHostCommand(HostCommand::ResetResults);
    record.readPosition = status;
    return sendHostCommand(record);
}

bool AppCore::sendStreamFormat(std::int32_t frames, std::int32_t rate, std::int32_t block)
{
    dispatchEffect(effect_, effSetBlockSize, 0, block, nullptr, 0.0f);
    dispatchEffect(effect_, effSetSampleRate, 0, 0, nullptr, static_cast<float>(rate));
    VstOfflineTask record = makeHostCommand(HostCommand::StartAnalysis);
    record.value = frames;
    return sendHostCommand(record);
}
