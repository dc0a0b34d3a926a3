// The watch-folder thread: works off the watched folder in watch mode and the batch of a
// multi-file drop, handing each file, pair or group to the job core and waiting for its job.
//
// Watch mode (the job settings' watchMode and the core's watching): while watching, the thread
// claims the source folder (WatchFolderLock: a second watcher of the same folder, on this machine
// or another, says who holds it and stops watching; a folder renamed, removed or replaced while
// watched stops watching at the next cycle, and says so). Once a cycle it scans the source folder
// (scanWatchedFiles), moves files that cannot be processed into "Rejected" (usage event 13 with the
// reason alone), waits for surround groups to complete (at least groupMemberWait from the cycle
// that first showed a member, then a retry counter per group, limit kWatchRetryLimit, in the Temp
// folder's counter file; a truncated WAV counts the same way as a file still being written before
// it is rejected), hands a group or a single file to the core and waits for its job. A source goes
// to "Processed" (or is deleted with delAfterProcess) only when its job placed every output; when
// policy 2 kept an older output instead of the new one, or an output lacks its metadata, the
// source is moved, never deleted. Every move or delete is checked at the moment of the act
// (SourceMoves.h): only the file the job read (or the scan found) leaves the folder, and another
// file moved onto its name stays for the next cycle. Sources leave through the folder held open
// (HeldFolder.h): renamed during a job, the folder keeps its sources' moves into its own
// "Processed" and "Rejected"; removed, its sources are gone with it, and the file information
// says so. The watched folder and the folders above it are never made again. Sources of a
// jobless or aborted hand-over, and sources whose move failed, stay where they are and are
// remembered by device, inode and last write, so they are not processed again every cycle (a new
// write, or switching watching off and on, lets them in again). A job that fails after the
// intake (a read error, an output that cannot be stored) raises no box, which would stop the
// folder: its sources stay and are remembered the same way, and at their kFailedJobAttempts-th
// failure go to "Rejected". A file the system will not open yet (systemMayAllowLater: a
// permission its copier has not set, too many open files), whether the scan's check or the job's
// open meets it, counts as such a failure, with its cause; it is tried again when it changes, its
// permissions included (its status change time), or when watching starts again. The file
// information says what became of each. Watching stops, with a warning, when the Temp or destination folder is the
// watched folder itself: the outputs would come back as sources.
//
// Batches (the core's batchMode with a non-empty batch list): a surround member brings its group
// from its folder as a single drop does (expandSurroundGroup with member checks), and the job
// takes every member of it out of the batch; a member whose group cannot be gathered is refused.
// Nothing is moved or deleted. Refused files leave the batch, and when it ends the file
// information counts and names them ("2 of 7 files refused: ...").
//
// Every wait ends when the core's quitRequest is set; the loop then ends without touching files.
//
// Threads: run() on the watch-folder thread only; the object keeps its remembered sources there.
#pragma once

#include "AppCore.h"
#include "AudioFileCheck.h"
#include "AudioFileGroup.h"
#include "HeldFolder.h"
#include "HostFileCalls.h"
#include "IWatchFolderLoop.h"
#include "SourceMoves.h"
#include "WatchFolderLock.h"
#include "WatchFolderScan.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

class OutputFinisher;
struct HostJobSettings;

// Retry limit of an incomplete surround group in the watched folder.
inline constexpr std::int32_t kWatchRetryLimit = 10;

// What the user reads when watching stops because a folder is the watched one.
inline constexpr char kWatchFolderConflictText[] =
    "The Temp and Destination folders must not be the watched Source folder. Watching stopped.";
// ... because another MivoHost watches the Source folder: followed by its holder in parentheses,
// ": ", the folder and kWatchStoppedText.
inline constexpr char kWatchFolderHeldText[] = "The Source folder is watched by another MivoHost";
// ... because the Source folder cannot be claimed: followed by the cause in parentheses, ": ",
// the folder and kWatchStoppedText.
inline constexpr char kWatchFolderUnclaimedText[] = "The Source folder cannot be claimed for watching";
// ... the cause when a file of the user's has the lock file's name (kWatchFolderLockFileName follows).
inline constexpr char kWatchLockNameTakenCause[] = "another file has the name ";
// ... because a MivoHost that ended left its lock file, which this one may neither write nor
// remove: followed by its holder in parentheses (when it named one), kWatchLockStaleCause, the
// cause in parentheses, kWatchLockRemoveText, the lock file's path and kWatchStoppedText.
inline constexpr char kWatchLockStaleText[] = "The lock file left in the Source folder by a MivoHost that ended";
inline constexpr char kWatchLockStaleCause[] = " cannot be taken over";
inline constexpr char kWatchLockRemoveText[] = "; remove it to watch the folder: ";
// ... because the Source folder watched was renamed, removed or replaced: followed by the cause in
// parentheses (kWatchFolderReplacedCause for a folder now in its place), ": ", the folder and
// kWatchStoppedText.
inline constexpr char kWatchFolderGoneText[] = "The watched Source folder is no longer there";
inline constexpr char kWatchFolderReplacedCause[] = "another folder took its place";
inline constexpr char kWatchStoppedText[] = ". Watching stopped.";
// The file-information text for a watched source that was not processed and stays where it is.
inline constexpr char kWatchSourceLeftText[] = "Not processed, left in the Source folder: ";
// ... for a file moved to "Rejected", followed by its name, ": " and why.
inline constexpr char kWatchRejectedText[] = "moved to Rejected: ";
// ... for a source whose name another file took during its job; the new file waits for the next
// cycle. Followed by the name, and by " (now <name>)" when its name was taken again meanwhile.
inline constexpr char kWatchSourceReplacedText[] = "Source replaced during processing, the new file stays: ";
// ... for a source that was to be moved or deleted but is no longer in its folder (deleted, or
// removed with its folder): followed by its name, and kWatchSourceFolderRemovedText when its
// folder was removed. Its output, when its job made one, stays.
inline constexpr char kWatchSourceGoneText[] = "Source gone meanwhile: ";
inline constexpr char kWatchSourceFolderRemovedText[] = " (its folder was removed)";
// ... for a source that could not be moved or deleted: followed by its name, ": ", why and, for a
// move, ": " and the folder it was to go to.
inline constexpr char kWatchSourceNotMovedText[] = "Not moved, left in the Source folder: ";
// ... for a source renamed into "Processed" whose folder could not be flushed to the disk
// afterwards: followed by its name, ": ", why, ": " and the folder.
inline constexpr char kWatchSourceMovedUnflushedText[] =
    "Moved to Processed, but the folder could not be flushed to the disk: ";
// How many jobs of one source may fail (a read error, an output that cannot be stored) before it
// goes to "Rejected". After a failure it waits until watching starts again, or it is written anew.
inline constexpr std::int32_t kFailedJobAttempts = 2;

struct WatchFolderTimings
{
    std::chrono::milliseconds cyclePause{1000};  // after every cycle, and while the GUI is not ready
    std::chrono::milliseconds jobPoll{500};      // while a handed-over job runs
    // The least time an incomplete surround group waits for its missing members, from the cycle
    // that first showed one of its members, before its retry counter counts: members moved in
    // keep their old last writes, and a slow writer may bring the rest as late as a file written
    // one takes to settle.
    std::chrono::milliseconds groupMemberWait{std::chrono::seconds(kWatchSettleSeconds)};
};

class WatchFolderLoop : public IWatchFolderLoop
{
public:
    // finisher: the core's output finisher, asked whether a source is still needed (null: never).
    // calls: the file system through which sources are moved and deleted.
    explicit WatchFolderLoop(const OutputFinisher* finisher, WatchFolderTimings timings = {},
                             HostFileCalls calls = {});

    void run(AppCore& core) override;

private:
    // A hand-over: what a pass over the scanned files or the batch stopped with.
    struct HandOver
    {
        bool stopped = false;             // a complete or given-up group ended the pass
        std::vector<std::string> paths;   // empty for a group given up with three to five members
        std::vector<std::string> givenUp; // paths that leave a batch with the hand-over: the members
                                          // of a group given up, or of a dropped group's job
    };

    // One pass over listed files (scanned or batched), in order: the valid ones without a channel
    // suffix, and the hand-over that a complete or given-up group stops the pass with.
    struct SortedFiles
    {
        std::vector<std::string> singles;
        HandOver handOver;
    };
    using RefuseFile = std::function<void(const std::string& path, const AudioFileVerdict& verdict)>;
    // How a surround member finds its group.
    enum class GroupRule
    {
        WaitForMembers,  // among the listed files, waiting for the rest up to kWatchRetryLimit
        AsDropped,       // in its folder, as a single drop gathers it
    };

    void watchCycle(AppCore& core, const HostJobSettings& settings);
    void batchCycle(AppCore& core, const HostJobSettings& settings);
    // Files that fail examineJobFile go to refuse; the others are sorted.
    SortedFiles sortFiles(const std::vector<std::string>& paths, const HostJobSettings& settings,
                          const std::string& counterFile, GroupRule rule, const RefuseFile& refuse);
    // The group of a dropped member, gathered from its folder; not stopped, with refusal set, when
    // it cannot be (a member missing, a member's output name too long).
    HandOver droppedGroupHandOver(const std::string& path, const HostJobSettings& settings,
                                  AudioFileVerdict& refusal) const;
    HandOver groupHandOver(const std::string& path, const std::vector<std::string>& listed,
                           const HostJobSettings& settings, const std::string& counterFile,
                           std::int32_t limit);
    // Waits while the handed-over job runs; false when quitRequest ended the wait.
    bool waitForJob(AppCore& core) const;
    // Pauses for duration (AppCore::pauseWatching); false when watchRun went off or quitRequest came.
    bool pause(AppCore& core, std::chrono::milliseconds duration) const;
    // A scanned file that examineAudioFile refused: rejected, unless it is truncated and its retry
    // counter is below the limit (it may still be being written).
    void refuseScanned(AppCore& core, const std::string& path, const AudioFileVerdict& verdict,
                       const HostJobSettings& settings);
    // Moves path into "Rejected" when it still names the file expected (the file information says
    // so, with explanation) and sends usage event 13 with reason; a file that cannot be moved is
    // remembered; another file at the name stays for the next cycle.
    void reject(AppCore& core, const std::string& path, const ExpectedFile& expected, const std::string& reason,
                const std::string& explanation);
    // After a hand-over's job: sources moved or deleted when every output was placed, each only
    // while its path still names the file read (sources: as the group opened them); failed jobs
    // counted.
    void finishSources(AppCore& core, const std::vector<std::string>& paths,
                       const std::vector<AudioFileGroup::Source>& sources, const HostJobSettings& settings);
    // The sources of a job that failed: left and remembered, or at kFailedJobAttempts rejected
    // (only the file read: sources).
    void setFailedSourcesAside(AppCore& core, const std::vector<std::string>& paths,
                               const std::vector<AudioFileGroup::Source>& sources, const JobFailure& failure);
    // What a move or delete of path met when it did not happen, in the file information; folder:
    // where a move was to take it ("" for a delete), as reached through the folder held.
    void reportSourceLeft(AppCore& core, const std::string& path, const SourceAct& act,
                          const std::string& folder = {});
    // Moves the source at path, when it is the file expected, through the folder held into its
    // subfolder (kProcessedFolderName or kRejectedFolderName, made there when missing); *folder:
    // that subfolder as reached. A source no longer in the folder gives NotExpected with no path.
    SourceAct moveOut(const std::string& path, const char* subfolder, const ExpectedFile& expected,
                      std::string* folder);
    // Deletes the source at path, when it is the file expected, through the folder held.
    SourceAct deleteFromFolder(const std::string& path, const ExpectedFile& expected);
    // A scanned file that the system would not open yet: a failed attempt with its cause.
    void setUnopenedAside(AppCore& core, const std::string& path, int error);
    // The file of this cycle's scan at path, or a file no status matches.
    ExpectedFile scannedFile(const std::string& path) const;
    // Claims the watched folder for this watcher, or checks the claim held is still on the folder
    // at its path; when another holds it, it cannot be claimed or it is no longer there, watching
    // stops with a box that says why (false).
    bool claimWatchedFolder(AppCore& core, const HostJobSettings& settings);
    // Remembers the file of this cycle's scan at path; untilStatusChange: until its status changes
    // too (a new permission lets a file the system would not open in again), else until it is
    // written anew.
    void remember(const std::string& path, bool untilStatusChange = false);
    bool isRemembered(const ScannedFile& file) const;
    bool watchFoldersConflict(const HostJobSettings& settings) const;

    const OutputFinisher* finisher_;
    WatchFolderTimings timings_;
    HostFileCalls calls_;
    WatchFolderLock folderLock_;
    // When a cycle first showed a member of each incomplete group (by its folder and base name).
    std::map<std::string, std::chrono::steady_clock::time_point> groupsFirstSeen_;
    HeldFolder folder_;  // the watched folder, open while watched: sources leave through it
    bool quit_ = false;
    std::vector<ScannedFile> scanned_;     // this cycle's files (stamps of the paths handed over)
    // Sources left behind, not to be taken again.
    struct RememberedFile
    {
        ScannedFile file;
        bool untilStatusChange = false;

        bool matches(const ScannedFile& other) const
        {
            return untilStatusChange ? file.sameStatus(other) : file.sameFile(other);
        }
    };
    std::vector<RememberedFile> remembered_;
    // Sources whose jobs failed, and how often; a file written anew starts afresh. Kept across
    // periods of watching while the file stays in the folder.
    struct FailedSource
    {
        ScannedFile file;
        std::int32_t failures = 0;
    };
    std::vector<FailedSource> failed_;
};
