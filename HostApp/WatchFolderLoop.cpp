#include "WatchFolderLoop.h"

#include "AppCore.h"
#include "AudioFileCheck.h"
#include "AudioFileNames.h"
#include "HostFolders.h"
#include "HostUsageEvents.h"
#include "IMessageBoxShower.h"
#include "JobFileCheck.h"
#include "OutputFinisher.h"
#include "OutputPlacement.h"
#include "SourceIdentity.h"
#include "TempCounters.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <thread>

namespace {

// The longest a wait for a job sleeps before it looks at the core's flags again: closing the
// program must not wait for the job poll.
constexpr std::chrono::milliseconds kPauseStep{20};

// Ends the retry-counter key of a truncated file: its file name alone could be the key of a
// surround group of that base name.
constexpr char kIncompleteCounterSuffix[] = " (incomplete)";

// A warning's lines as one line for the file information: every run of white space one space.
std::string oneLine(const std::string& text)
{
    std::string line;
    for (const char c : text)
    {
        const bool space = c == ' ' || c == '\n' || c == '\t' || c == '\r';
        if (!space)
            line += c;
        else if (!line.empty() && line.back() != ' ')
            line += ' ';
    }
    if (!line.empty() && line.back() == ' ')
        line.pop_back();
    return line;
}

bool contains(const std::vector<std::string>& list, const std::string& path)
{
    return std::find(list.begin(), list.end(), path) != list.end();
}

// The source of a job at path as the group opened it; null when the group did not open it.
const AudioFileGroup::Source* sourceRead(const std::vector<AudioFileGroup::Source>& sources, const std::string& path)
{
    const auto found = std::find_if(sources.begin(), sources.end(),
                                    [&](const AudioFileGroup::Source& read) { return read.path == path; });
    return found == sources.end() ? nullptr : &*found;
}

bool sameFolder(const std::string& one, const std::string& other)
{
    struct stat first{};
    struct stat second{};
    return !one.empty() && !other.empty() && ::stat(one.c_str(), &first) == 0 &&
           ::stat(other.c_str(), &second) == 0 && first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

} // namespace

WatchFolderLoop::WatchFolderLoop(const OutputFinisher* finisher, WatchFolderTimings timings, HostFileCalls calls)
    : finisher_(finisher), timings_(timings), calls_(std::move(calls))
{
}

void WatchFolderLoop::run(AppCore& core)
{
    quit_ = false;
    while (core.watchRun())
    {
        if (core.guiReady())
        {
            const HostJobSettings settings = core.jobSettings();
            const bool watching = settings.watchMode && core.isWatching();
            if (!watching)
            {
                folderLock_.release();
                folder_.release();
            }
            if (watching)
                watchCycle(core, settings);
            else if (core.isBatchMode() && !core.isBatchEmpty())
                batchCycle(core, settings);
            if (quit_)
                break;
        }
        pause(core, timings_.cyclePause);
    }
    folderLock_.release();
    folder_.release();
}

bool WatchFolderLoop::pause(AppCore& core, std::chrono::milliseconds duration) const
{
    return core.pauseWatching(duration);
}

bool WatchFolderLoop::waitForJob(AppCore& core) const
{
    while (core.isWatchJobBusy() && !core.quitRequested())
    {
        const auto end = std::chrono::steady_clock::now() + timings_.jobPoll;
        while (std::chrono::steady_clock::now() < end && core.isWatchJobBusy() && !core.quitRequested())
            std::this_thread::sleep_for(std::min(kPauseStep, timings_.jobPoll));
    }
    return !core.quitRequested();
}

WatchFolderLoop::HandOver WatchFolderLoop::groupHandOver(const std::string& path,
                                                         const std::vector<std::string>& listed,
                                                         const HostJobSettings& settings,
                                                         const std::string& counterFile,
                                                         std::int32_t limit)
{
    HandOver handOver;
    const std::vector<std::string> members = expandSurroundGroup(path, false);
    const std::string group = joinPath(folderOfPath(path), groupBaseName(path, true));
    // Members present, counted in suffix order up to the first one missing. A member that is
    // refused (a truncated one still being written, for one) is not there yet.
    std::size_t found = 0;
    while (found < members.size() && contains(listed, members[found]) &&
           examineJobFile(members[found], settings).accepted())
        ++found;
    if (found == members.size())
    {
        groupsFirstSeen_.erase(group);
        handOver.stopped = true;
        handOver.paths = members;
        return handOver;
    }
    // The retry counter counts cycles, which may be far shorter than the time the rest of a group
    // takes to arrive: it starts only once the group has waited as long as a slow writer may need.
    const auto now = std::chrono::steady_clock::now();
    const auto firstSeen = groupsFirstSeen_.try_emplace(group, now).first->second;
    if (now - firstSeen < timings_.groupMemberWait)
        return handOver;
    if (!checkTempCounter(counterFile, groupBaseName(path, true), limit))
        return handOver;
    handOver.stopped = true;
    if (found <= 1)
        handOver.paths = {path};
    else if (found == 2)
        handOver.paths = {members[0], members[1]};
    else
        handOver.givenUp.assign(members.begin(), members.begin() + static_cast<std::ptrdiff_t>(found));
    // A group given up with three to five members goes on waiting, from when it was first seen.
    if (!handOver.paths.empty())
        groupsFirstSeen_.erase(group);
    return handOver;
}

WatchFolderLoop::HandOver WatchFolderLoop::droppedGroupHandOver(const std::string& path,
                                                                const HostJobSettings& settings,
                                                                AudioFileVerdict& refusal) const
{
    HandOver handOver;
    const std::vector<std::string> members = expandSurroundGroup(path, true);
    if (members.empty())
    {
        const std::string missing = firstRefusedMember(path);
        refusal.reason = JobMessages::kSurroundMemberMissing;
        refusal.explanation =
            std::string(JobMessages::kSurroundMemberMissing) + (missing.empty() ? "" : ": " + missing);
        return handOver;
    }
    for (const std::string& member : members)
    {
        refusal = examineOutputName(member, settings);
        if (!refusal.accepted())
            return handOver;
    }
    handOver.stopped = true;
    handOver.paths = members;
    // Every member leaves the batch with the job, the ones dropped beside it too: a member met
    // later would bring the same group again.
    handOver.givenUp = expandSurroundGroup(path, false);
    return handOver;
}

WatchFolderLoop::SortedFiles WatchFolderLoop::sortFiles(const std::vector<std::string>& paths,
                                                        const HostJobSettings& settings,
                                                        const std::string& counterFile, GroupRule rule,
                                                        const RefuseFile& refuse)
{
    SortedFiles sorted;
    for (const std::string& path : paths)
    {
        const AudioFileVerdict verdict = examineJobFile(path, settings);
        if (!verdict.accepted())
        {
            refuse(path, verdict);
            continue;
        }
        if (surroundChannelIndex(path, nullptr))
        {
            if (rule == GroupRule::AsDropped)
            {
                AudioFileVerdict refusal;
                sorted.handOver = droppedGroupHandOver(path, settings, refusal);
                if (!refusal.accepted())
                {
                    refuse(path, refusal);
                    continue;
                }
            }
            else
            {
                sorted.handOver = groupHandOver(path, paths, settings, counterFile, kWatchRetryLimit);
            }
            if (sorted.handOver.stopped)
                break;
            continue;
        }
        sorted.singles.push_back(path);
    }
    return sorted;
}

bool WatchFolderLoop::watchFoldersConflict(const HostJobSettings& settings) const
{
    return sameFolder(settings.tempFolder, settings.sourceFolder) ||
           sameFolder(settings.destFolder, settings.sourceFolder);
}

void WatchFolderLoop::remember(const std::string& path, bool untilStatusChange)
{
    const auto found = std::find_if(scanned_.begin(), scanned_.end(),
                                    [&](const ScannedFile& file) { return file.path == path; });
    if (found != scanned_.end() && !isRemembered(*found))
        remembered_.push_back(RememberedFile{*found, untilStatusChange});
}

bool WatchFolderLoop::isRemembered(const ScannedFile& file) const
{
    return std::any_of(remembered_.begin(), remembered_.end(),
                       [&](const RememberedFile& known) { return known.matches(file); });
}

ExpectedFile WatchFolderLoop::scannedFile(const std::string& path) const
{
    const auto found =
        std::find_if(scanned_.begin(), scanned_.end(), [&](const ScannedFile& file) { return file.path == path; });
    if (found == scanned_.end())
        return [](const struct stat&) { return false; };
    return expectedIdentity(found->identity);
}

void WatchFolderLoop::refuseScanned(AppCore& core, const std::string& path, const AudioFileVerdict& verdict,
                                    const HostJobSettings& settings)
{
    // Not the file's fault, and it may pass: the file is not refused for it.
    if (verdict.systemError != 0)
    {
        setUnopenedAside(core, path, verdict.systemError);
        return;
    }
    // A truncated file may still be being written by a program that paused longer than the scan's
    // wait: it is left where it is until the retry limit, then rejected like any other.
    if (verdict.truncated &&
        !checkTempCounter(tempCounterPath(settings.tempFolder), groupBaseName(path, false) + kIncompleteCounterSuffix,
                          kWatchRetryLimit))
        return;
    reject(core, path, scannedFile(path), verdict.reason, verdict.explanation);
}

void WatchFolderLoop::setUnopenedAside(AppCore& core, const std::string& path, int error)
{
    // The same failure, in the same words, as the job's own open of the file gives.
    const JobFailure failure{kSourceOpenFailedReason, std::string(JobMessages::kSourceOpenFailed) + "\n" +
                                                          std::strerror(error) + ": " + path};
    setFailedSourcesAside(core, {path}, {}, failure);
}

SourceAct WatchFolderLoop::moveOut(const std::string& path, const char* subfolder, const ExpectedFile& expected,
                                   std::string* folder)
{
    const std::string name = groupBaseName(path, false);
    *folder = folder_.reach(subfolder);
    // Gone (deleted, or with its folder): no subfolder is made in a folder that may be gone too.
    if (!folder_.contains(name))
        return SourceAct{SourceActOutcome::NotExpected, {}, 0};
    if (const int error = folder_.makeSubfolder(subfolder); error != 0)
        return SourceAct{SourceActOutcome::Failed, path, error};
    return moveSourceInto(folder_.reach(name), *folder, expected, calls_);
}

SourceAct WatchFolderLoop::deleteFromFolder(const std::string& path, const ExpectedFile& expected)
{
    return deleteSource(folder_.reach(groupBaseName(path, false)), expected, calls_);
}

void WatchFolderLoop::reportSourceLeft(AppCore& core, const std::string& path, const SourceAct& act,
                                       const std::string& folder)
{
    if (act.outcome == SourceActOutcome::NotExpected && act.at.empty())
    {
        // Nothing has the name: the file went (deleted, or removed with its folder), and nothing
        // replaced it.
        core.showFileInfo(kWatchSourceGoneText + groupBaseName(path, false) +
                              (folder_.removed() ? kWatchSourceFolderRemovedText : ""),
                          false);
        return;
    }
    if (act.outcome == SourceActOutcome::NotExpected)
    {
        // Another file has the name: not the one processed or examined, so it waits for the next
        // cycle as a file of its own.
        std::string text = kWatchSourceReplacedText + groupBaseName(path, false);
        if (act.at != path && act.at != folder_.reach(groupBaseName(path, false)))
            text += " (now " + groupBaseName(act.at, false) + ")";
        core.showFileInfo(text, false);
        return;
    }
    remember(path);
    std::string text = kWatchSourceNotMovedText + groupBaseName(path, false) + ": " +
                       (act.error != 0 ? std::strerror(act.error) : "the move failed");
    if (!folder.empty())
        text += ": " + folder_.shown(folder);
    if (!act.at.empty() && act.at != path && act.at != folder_.reach(groupBaseName(path, false)))
        text += " (now " + folder_.shown(act.at) + ")";
    core.showFileInfo(text, false);
}

void WatchFolderLoop::reject(AppCore& core, const std::string& path, const ExpectedFile& expected,
                             const std::string& reason, const std::string& explanation)
{
    std::string rejected;
    const SourceAct act = moveOut(path, kRejectedFolderName, expected, &rejected);
    if (act.outcome == SourceActOutcome::Done)
        core.showFileInfo(kWatchRejectedText + groupBaseName(path, false) + ": " + explanation, false);
    else
        reportSourceLeft(core, path, act, rejected);
    // The reason alone: usage events carry no file names. Another file at the name was not the
    // file refused, and nothing of it is reported.
    if (act.outcome != SourceActOutcome::NotExpected)
        core.reportUsageEvent(kUsageScannedFileRejected, reason);
}

void WatchFolderLoop::finishSources(AppCore& core, const std::vector<std::string>& paths,
                                    const std::vector<AudioFileGroup::Source>& sources,
                                    const HostJobSettings& settings)
{
    if (core.jobOutcome() != JobOutcome::Placed)
    {
        const JobFailure failure = core.lastJobFailure();
        if (failure.failed())
        {
            setFailedSourcesAside(core, paths, sources, failure);
            return;
        }
        // Members that do not open as one group are refused as a refused file is: moved to
        // Rejected, with why.
        if (const JobFailure refusal = core.lastOpenRefusal(); refusal.failed())
        {
            for (const std::string& path : paths)
                reject(core, path, scannedFile(path), refusal.reason, oneLine(refusal.message));
            return;
        }
        // A jobless or aborted hand-over: the sources are the user's only copy of this work.
        for (const std::string& path : paths)
            remember(path);
        core.showFileInfo(kWatchSourceLeftText + groupBaseName(paths.front(), false), false);
        return;
    }
    // With an older output kept in its place, or an output without its metadata, the source is
    // the only complete copy of this result.
    const bool deleteSources =
        settings.delAfterProcess && !(finisher_ != nullptr && finisher_->sourceStillNeeded());
    for (const std::string& path : paths)
    {
        // Only the file the job read leaves the folder: another file moved onto the source's name
        // during its job, or during this very move, is not processed yet.
        const AudioFileGroup::Source* source = sourceRead(sources, path);
        if (source == nullptr)
        {
            reportSourceLeft(core, path, SourceAct{SourceActOutcome::NotExpected, path, 0});
            continue;
        }
        const ExpectedFile expected = expectedIdentity(source->identity);
        std::string processed;
        const SourceAct act = deleteSources ? deleteFromFolder(path, expected)
                                            : moveOut(path, kProcessedFolderName, expected, &processed);
        if (act.outcome != SourceActOutcome::Done)
            reportSourceLeft(core, path, act, processed);
        else if (act.error != 0)
            core.showFileInfo(kWatchSourceMovedUnflushedText + groupBaseName(path, false) + ": " +
                                  std::strerror(act.error) + ": " + folder_.shown(processed),
                              false);
    }
}

void WatchFolderLoop::setFailedSourcesAside(AppCore& core, const std::vector<std::string>& paths,
                                            const std::vector<AudioFileGroup::Source>& sources,
                                            const JobFailure& failure)
{
    const std::string cause = oneLine(failure.message);
    // The system's refusal to open a file may end with a new permission, which changes no write.
    const bool untilStatusChange = failure.reason == kSourceOpenFailedReason;
    for (const std::string& path : paths)
    {
        const auto found = std::find_if(scanned_.begin(), scanned_.end(),
                                        [&](const ScannedFile& file) { return file.path == path; });
        std::int32_t failures = 1;
        if (found != scanned_.end())
        {
            const auto known = std::find_if(failed_.begin(), failed_.end(),
                                            [&](const FailedSource& source) { return source.file.sameFile(*found); });
            if (known != failed_.end())
                failures = ++known->failures;
            else
                failed_.push_back(FailedSource{*found, failures});
        }
        if (failures < kFailedJobAttempts)
        {
            remember(path, untilStatusChange);
            core.showFileInfo(kWatchSourceLeftText + groupBaseName(path, false) + ": " + cause, false);
            continue;
        }
        failed_.erase(std::remove_if(failed_.begin(), failed_.end(),
                                     [&](const FailedSource& source) { return source.file.path == path; }),
                      failed_.end());
        // The file that failed is the one the job read; a file put in its place meanwhile has not
        // failed at all.
        const AudioFileGroup::Source* source = sourceRead(sources, path);
        reject(core, path, source != nullptr ? expectedIdentity(source->identity) : scannedFile(path), failure.reason,
               cause);
    }
}

bool WatchFolderLoop::claimWatchedFolder(AppCore& core, const HostJobSettings& settings)
{
    const WatchFolderLock::Result claimed = folderLock_.acquire(settings.sourceFolder);
    std::string text;
    switch (claimed)
    {
    case WatchFolderLock::Result::Acquired:
        return true;
    case WatchFolderLock::Result::HeldElsewhere:
        text = std::string(kWatchFolderHeldText) + " (" +
               (folderLock_.holder().empty() ? std::string("starting") : folderLock_.holder()) + ")";
        break;
    case WatchFolderLock::Result::Unavailable:
        text = std::string(kWatchFolderUnclaimedText) + " (" + std::strerror(folderLock_.error()) + ")";
        break;
    case WatchFolderLock::Result::NameTaken:
        text = std::string(kWatchFolderUnclaimedText) + " (" + kWatchLockNameTakenCause + kWatchFolderLockFileName + ")";
        break;
    case WatchFolderLock::Result::StaleLockKept:
        // The path that ends the message is the file to remove, not the folder.
        core.setWatching(false);
        core.askUser(kJobWarningCaption,
                     std::string(kWatchLockStaleText) +
                         (folderLock_.holder().empty() ? std::string() : " (" + folderLock_.holder() + ")") +
                         kWatchLockStaleCause + " (" + std::strerror(folderLock_.error()) + ")" + kWatchLockRemoveText +
                         folderLock_.staleLockFile() + kWatchStoppedText,
                     kMessageBoxOk);
        return false;
    case WatchFolderLock::Result::FolderGone:
        text = std::string(kWatchFolderGoneText) + " (" +
               (folderLock_.error() != 0 ? std::strerror(folderLock_.error()) : kWatchFolderReplacedCause) + ")";
        // The claim goes with the folder: its lock file is removed wherever the folder went.
        folderLock_.release();
        break;
    }
    core.setWatching(false);
    core.askUser(kJobWarningCaption, text + ": " + settings.sourceFolder + kWatchStoppedText, kMessageBoxOk);
    return false;
}

void WatchFolderLoop::watchCycle(AppCore& core, const HostJobSettings& settings)
{
    if (watchFoldersConflict(settings))
    {
        core.setWatching(false);
        core.askUser(kJobWarningCaption, kWatchFolderConflictText, kMessageBoxOk);
        return;
    }
    if (!claimWatchedFolder(core, settings))
        return;
    // Held beside the claim; one that is not at the path any more (a race with the claim's own
    // check) is let go, and the next cycle's claim says what became of the folder.
    if (!folder_.hold(settings.sourceFolder) || !folder_.stillAt(settings.sourceFolder))
    {
        folder_.release();
        return;
    }
    const std::string counterFile = tempCounterPath(settings.tempFolder);
    if (core.takeResetCounters())
    {
        saveTempCounters(counterFile, {});
        remembered_.clear();
        groupsFirstSeen_.clear();
    }

    scanned_.clear();
    std::vector<RememberedFile> stillLeft;
    std::vector<ScannedFile> left;  // this scan's files that stay remembered
    for (ScannedFile& file : scanWatchedFiles(settings.sourceFolder))
    {
        const auto known = std::find_if(remembered_.begin(), remembered_.end(),
                                        [&](const RememberedFile& entry) { return entry.matches(file); });
        if (known != remembered_.end())
        {
            stillLeft.push_back(*known);
            left.push_back(std::move(file));
        }
        else
        {
            scanned_.push_back(std::move(file));
        }
    }
    // A surround member let in again (written anew, or given the permission it lacked) brings the
    // members of its group that were left beside it: alone, it would wait for them in vain and go
    // as a single file.
    // The surround group of a member's path, "" for a file of no group.
    const auto surroundGroupOf = [](const std::string& path) {
        return surroundChannelIndex(path, nullptr) ? joinPath(folderOfPath(path), groupBaseName(path, true)) : std::string();
    };
    for (std::size_t index = 0; index < left.size();)
    {
        const std::string group = surroundGroupOf(left[index].path);
        const bool groupLetIn = !group.empty() && std::any_of(scanned_.begin(), scanned_.end(), [&](const ScannedFile& file) {
                                    return surroundGroupOf(file.path) == group;
                                });
        if (!groupLetIn)
        {
            ++index;
            continue;
        }
        scanned_.push_back(std::move(left[index]));
        left.erase(left.begin() + static_cast<std::ptrdiff_t>(index));
        stillLeft.erase(stillLeft.begin() + static_cast<std::ptrdiff_t>(index));
    }
    // Sources that went away or were written again are forgotten, and so are their failures: a
    // long watch must not collect every file that ever failed once.
    remembered_ = std::move(stillLeft);
    const auto stillThere = [&](const FailedSource& failed) {
        const auto same = [&](const ScannedFile& file) { return file.sameFile(failed.file); };
        return std::any_of(scanned_.begin(), scanned_.end(), same) || std::any_of(left.begin(), left.end(), same);
    };
    failed_.erase(std::remove_if(failed_.begin(), failed_.end(), std::not_fn(stillThere)), failed_.end());
    std::vector<std::string> paths;
    for (const ScannedFile& file : scanned_)
        paths.push_back(file.path);
    // A group none of whose members is in the folder any more starts afresh when one comes back.
    for (auto group = groupsFirstSeen_.begin(); group != groupsFirstSeen_.end();)
    {
        const bool shown = std::any_of(paths.begin(), paths.end(), [&](const std::string& path) {
            return surroundChannelIndex(path, nullptr) &&
                   joinPath(folderOfPath(path), groupBaseName(path, true)) == group->first;
        });
        group = shown ? std::next(group) : groupsFirstSeen_.erase(group);
    }

    const auto [singles, handOver] =
        sortFiles(paths, settings, counterFile, GroupRule::WaitForMembers, [&](const std::string& path, const AudioFileVerdict& verdict) {
            refuseScanned(core, path, verdict, settings);
        });

    if (handOver.stopped && core.isWatching())
    {
        core.reportUsageEvent(kUsageFileScanned, std::to_string(handOver.paths.size()));
        if (!handOver.paths.empty())
        {
            core.acceptFiles(handOver.paths, FileOrigin::WatchGroup);
            if (!waitForJob(core))
            {
                quit_ = true;
                return;
            }
            const std::vector<AudioFileGroup::Source> sources = core.fileGroup().sources();
            core.fileGroup().closeGroup();
            if (core.isWatching())
                finishSources(core, handOver.paths, sources, settings);
        }
    }

    for (const std::string& path : singles)
    {
        // The folder renamed or removed during the last job: its files are not at their paths,
        // and must not be refused for it. The next cycle's claim says what became of it.
        if (!folder_.stillAt(settings.sourceFolder))
            return;
        const AudioFileVerdict verdict = examineJobFile(path, settings);
        if (!verdict.accepted())
        {
            refuseScanned(core, path, verdict, settings);
            continue;
        }
        if (!core.isWatching())
            return;
        core.reportUsageEvent(kUsageFileScanned, "1");
        core.acceptFiles({path}, FileOrigin::WatchSingle);
        if (!waitForJob(core) || !core.watchRun())
        {
            quit_ = true;
            return;
        }
        const std::vector<AudioFileGroup::Source> sources = core.fileGroup().sources();
        core.fileGroup().closeGroup();
        if (!core.isWatching())
            return;
        finishSources(core, {path}, sources, settings);
    }
}

void WatchFolderLoop::batchCycle(AppCore& core, const HostJobSettings& settings)
{
    const std::string counterFile = tempCounterPath(settings.tempFolder);
    const std::vector<std::string> files = core.batchList();
    const auto [singles, handOver] =
        sortFiles(files, settings, counterFile, GroupRule::AsDropped,
                  [&](const std::string& path, const AudioFileVerdict& verdict) {
                      core.removeFromBatch(path);
                      core.noteBatchRefusal(groupBaseName(path, false) + ": " + verdict.explanation);
                  });

    bool workSingles = true;
    if (handOver.stopped)
    {
        for (const std::string& path : handOver.givenUp)
            core.removeFromBatch(path);
        if (!handOver.paths.empty())
        {
            core.setWatchJobBusy(true);
            core.acceptFiles(handOver.paths, FileOrigin::WatchGroup);
            if (!waitForJob(core))
            {
                quit_ = true;
                return;
            }
            // A cancelled space warning ended the batch meanwhile.
            workSingles = core.isBatchMode();
            if (workSingles)
            {
                core.fileGroup().closeGroup();
                if (core.isJobAborted())
                {
                    core.clearBatch();
                    core.clearJobAborted();
                }
                for (const std::string& path : handOver.paths)
                    core.removeFromBatch(path);
                if (core.isBatchEmpty())
                    core.showAbortButton(true);
            }
        }
    }

    for (const std::string& path : workSingles ? singles : std::vector<std::string>())
    {
        if (const AudioFileVerdict verdict = examineJobFile(path, settings); !verdict.accepted())
        {
            core.noteBatchRefusal(groupBaseName(path, false) + ": " + verdict.explanation);
        }
        else
        {
            core.setWatchJobBusy(true);
            core.acceptFiles({path}, FileOrigin::WatchSingle);
            if (!waitForJob(core))
            {
                quit_ = true;
                return;
            }
            if (!core.isBatchMode())
                break;
            if (core.isJobAborted())
            {
                core.clearBatch();
                core.clearJobAborted();
                core.fileGroup().closeGroup();
                break;
            }
            core.fileGroup().closeGroup();
        }
        core.removeFromBatch(path);
    }

    if (core.isBatchEmpty())
    {
        core.showAbortButton(true);
        core.setBatchMode(false);
        // Last, so the strip ends on it rather than on the last file's name; the box lists every
        // refusal whole, which the strip's two lines may not hold.
        std::size_t fileCount = 0;
        if (const std::vector<std::string> refused = core.takeBatchRefusals(fileCount); !refused.empty())
        {
            core.showFileInfo(refusedFilesSummary(fileCount, refused), false);
            core.askUser(kJobWarningCaption, refusedFilesSummary(fileCount, refused, "\n"), kMessageBoxOk);
        }
    }
}
