// The processing thread: the analysis and correction passes of a job through the hosted plug-in.
#include "AppCore.h"

#include "BlockPipeline.h"
#include "HostUsageEvents.h"
#include "HostedEffect.h"
#include "IMessageBoxShower.h"
#include "IOutputFinisher.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <optional>

namespace {

// The processing thread's polling step while no job is requested.
constexpr auto kRequestPollStep = std::chrono::milliseconds(100);

} // namespace

void AppCore::processingThread()
{
    std::unique_lock lock(jobMutex_);
    while (processingRun_) {
        wake_.wait_for(lock, kRequestPollStep,
                       [this] { return analyzeRequest_ || processRequest_ || !processingRun_; });
        if (!processingRun_) {
            break;
        }
        if (!analyzeRequest_ && !processRequest_) {
            continue;
        }
        const Job job = job_;
        const JobEnd end = runRequestedJob();
        if (end.ended) {
            // Nothing may keep the sources busy once their job has ended (a stick that holds them
            // must unmount, a deleted source free its space); the group reopens them by name for
            // another job.
            fileGroup_->releaseFiles();
        }
        // Nothing the GUI thread may wait for is held from here on: the user is asked, and the
        // job's end is announced, with jobMutex free.
        lock.unlock();
        if (end.fileInfo) {
            showFileInfo(*end.fileInfo, false);
        }
        if (end.message) {
            setJobFailure({end.failureReason, *end.message});
            if (!job.settings.watchMode || end.boxInWatchMode) {
                askUser(kJobWarningCaption, *end.message, kMessageBoxOk);
            }
        }
        if (end.ended) {
            finishJob(job, end);
        }
        if (end.quit) {
            return;
        }
        lock.lock();
    }
}

AppCore::JobEnd AppCore::runRequestedJob()
{
    const Job job = job_;
    JobEnd end;
    std::int32_t latency = 0;
    bool latencyKnown = false;

    if (analyzeRequest_) {
        latency = queryLatency();
        latencyKnown = true;
        const PassEnd pass = runPass(job, latency, false);
        analyzeRequest_ = false;
        VstOfflineTask finish = makeHostCommand(HostCommand::FinishAnalysis);
        sendHostCommand(finish);
        if (pass != PassEnd::Completed) {
            processRequest_ = false;
            sendResetResultsNow(kResetAccepted);
            end.ended = true;
            end.aborted = true;
            end.outcome = JobOutcome::Aborted;
            if (pass == PassEnd::ReadFailed) {
                end.message = sourceReadFailedMessage();
                end.failureReason = "Source Read Failed";
            }
        }
        if (quitRequest_) {
            end.quit = true;
            if (!end.ended) {
                end.ended = true;
                end.outcome = processRequest_ ? JobOutcome::Aborted : JobOutcome::Analysed;
            }
            return end;
        }
        if (!processRequest_) {
            end.ended = true;
            if (!end.aborted) {
                end.outcome = JobOutcome::Analysed;
            }
            return end;
        }
    }

    if (processRequest_) {
        if (!latencyKnown) {
            latency = queryLatency();
        }
        VstOfflineTask start = makeHostCommand(HostCommand::StartCorrection);
        sendHostCommand(start);
        const PassEnd pass = runPass(job, latency, true);
        processRequest_ = false;
        VstOfflineTask finish = makeHostCommand(HostCommand::FinishCorrection);
        sendHostCommand(finish);
        end.ended = true;
        if (pass != PassEnd::Completed) {
            fileGroup_->abortOutputs();
            sendResetResultsNow(kResetAccepted);
            end.aborted = true;
            end.outcome = JobOutcome::Aborted;
            if (pass == PassEnd::WriteFailed) {
                // Watching has stopped: the Temp folder takes nothing more, whatever the file.
                const std::string& cause = fileGroup_->writeFailureCause();
                end.message = std::string(JobMessages::kTemporaryWriteFailed) + (cause.empty() ? "" : "\n" + cause);
                end.failureReason = "Temporary Not Stored";
                end.boxInWatchMode = true;
            } else if (pass == PassEnd::ReadFailed) {
                end.message = sourceReadFailedMessage();
                end.failureReason = "Source Read Failed";
            }
            end.quit = quitRequest_;
            return end;
        }

        float results[kLoudnessSummaryWordCount] = {};
        VstOfflineTask request = makeHostCommand(HostCommand::GetResults);
        request.hostOwned = results;
        request.returnValue = kLoudnessSummaryWordCount;
        if (!sendHostCommand(request)) {
            // Zeros in place of the results would be written into names and bext fields.
            fileGroup_->abortOutputs();
            end.outcome = JobOutcome::Failed;
            end.message = JobMessages::kResultsRefused;
            end.failureReason = "Results Refused";
            return end;
        }
        reportUsageEvent(kUsageFileProcessed, "");
        bool placed = false;
        if (services_.outputFinisher != nullptr) {
            std::string notice;
            placed = services_.outputFinisher->finishOutputs(*fileGroup_, results, kLoudnessSummaryWordCount,
                                                             job.settings, notice);
            if (!notice.empty()) {
                end.fileInfo = std::move(notice);
            }
        } else {
            fileGroup_->abortOutputs();
        }
        end.outcome = placed ? JobOutcome::Placed : JobOutcome::Failed;
        if (!placed) {
            end.message = destinationFailedMessage(job.settings.watchMode);
            end.failureReason = "Destination Not Stored";
        }
    }
    return end;
}

std::int32_t AppCore::queryLatency()
{
    VstOfflineTask record = makeHostCommand(HostCommand::GetLatency);
    if (!sendHostCommand(record)) {
        return 0;
    }
    // The flush block of latency frames must fit the group's buffers.
    return std::clamp<std::int32_t>(record.value, 0, fileGroup_->blockSize());
}

bool AppCore::passAbortRequested(const Job& job) const
{
    return abortRequest_ || (job.settings.watchMode && !watching_);
}

AppCore::PassEnd AppCore::runPass(const Job& job, std::int32_t latency, bool writeOutput)
{
    AudioFileGroup& group = *fileGroup_;
    if (!group.rewindGroup()) {
        return PassEnd::ReadFailed;
    }
    const auto writeFailed = [this] {
        setWatching(false);
        return PassEnd::WriteFailed;
    };
    if (writeOutput && !group.openOutputs(job.settings)) {
        return writeFailed();
    }
    // From here the group's files belong to the pipeline's threads; every return below stops and
    // joins them first.
    BlockPipeline pipeline(group, readQueue_, writeQueue_, writeOutput);
    // The plug-in's delay is cut from the start of the output: the first latency frames it hands
    // back, however many blocks they span, are not written.
    std::int32_t skip = latency;
    // frames of inputs through the plug-in, the output handed to the writer; how the pass ends,
    // if it ends here.
    const auto processBlock = [&](float** inputs, std::int32_t frames) -> std::optional<PassEnd> {
        // The buffers are in member order; the plug-in takes each member in its channel's place
        // and puts that channel's output out in the same place, which is the member's own buffer.
        std::array<float*, AudioFileGroup::kMaxChannels> hostInputs = arrangeForHost(job.hostChannels, inputs);
        std::array<float*, AudioFileGroup::kMaxChannels> hostOutputs =
            arrangeForHost(job.hostChannels, pipeline.outputBuffers());
        effect_->processReplacing(effect_, hostInputs.data(), hostOutputs.data(), frames);
        if (writeOutput) {
            const std::int32_t offset = std::min(skip, frames);
            skip -= offset;
            if (!pipeline.write(frames, offset)) {
                return writeFailed();
            }
        }
        if (passAbortRequested(job)) {
            abortRequest_ = false;
            return PassEnd::Aborted;
        }
        return std::nullopt;
    };
    std::int32_t frames = 0;
    while (float** inputs = pipeline.nextInput(frames)) {
        if (const std::optional<PassEnd> end = processBlock(inputs, frames)) {
            return *end;
        }
    }
    if (pipeline.readFailed()) {
        return PassEnd::ReadFailed;
    }
    if (latency > 0) {
        // The programme's last latency frames come out of the plug-in behind silence (not behind
        // a repeat of the last block's start, which the analysis would measure); with them the
        // output has exactly the input's length. The group's own input buffers are free for it:
        // the reader fills the pipeline's blocks.
        float** silence = group.inputBuffers();
        for (std::int32_t channel = 0; channel < AudioFileGroup::kMaxChannels; ++channel) {
            std::fill_n(silence[channel], group.blockSize(), 0.0f);
        }
        if (const std::optional<PassEnd> end = processBlock(silence, latency)) {
            return *end;
        }
    }
    if (writeOutput && !pipeline.finishWriting()) {
        return writeFailed();
    }
    return PassEnd::Completed;
}

void AppCore::finishJob(const Job& job, const JobEnd& end)
{
    jobOutcome_ = end.outcome;
    if (end.aborted && batchMode_) {
        jobAborted_ = true;
        showAbortButton(true);
    }
    setBusy(false);
    if (!job.settings.watchMode) {
        setActionButtonState(job.withCorrection ? 1 : 0, false);
    }
    {
        std::lock_guard lock(activeMutex_);
        jobActive_ = false;
        if (pendingReset_) {
            sendResetResultsNow(*pendingReset_);
            pendingReset_.reset();
        }
    }
    // Last: the watch-folder thread may hand the next files over at once.
    watchJobBusy_ = false;
}

void AppCore::setJobFailure(JobFailure failure)
{
    std::lock_guard lock(failureMutex_);
    lastJobFailure_ = std::move(failure);
}

JobFailure AppCore::lastJobFailure() const
{
    std::lock_guard lock(failureMutex_);
    return lastJobFailure_;
}

JobFailure AppCore::lastOpenRefusal() const
{
    std::lock_guard lock(failureMutex_);
    return lastOpenRefusal_;
}

std::string AppCore::sourceReadFailedMessage() const
{
    const std::string& cause = fileGroup_->readFailureCause();
    return std::string(JobMessages::kSourceReadFailed) + (cause.empty() ? "" : "\n" + cause);
}

std::string AppCore::destinationFailedMessage(bool watchMode) const
{
    const IOutputFinisher* finisher = services_.outputFinisher;
    const std::string cause = finisher != nullptr ? finisher->failureCause() : std::string();
    std::string message = watchMode ? JobMessages::kDestinationFailedWatched : JobMessages::kDestinationFailed;
    if (!cause.empty()) {
        message += "\n" + cause;
    }
    if (!watchMode) {
        // Each kept file by its path: the user's only copy of the work.
        const std::vector<std::string> kept =
            finisher != nullptr ? finisher->keptTemporaries() : std::vector<std::string>{};
        for (const std::string& path : kept) {
            message += std::string("\n") + JobMessages::kTemporaryKept + ": " + path;
        }
        if (kept.empty()) {
            message += std::string("\n") + JobMessages::kTemporaryKept + ".";
        }
    }
    return message;
}
