// The watch-folder thread: works off the watched folder in watch mode and the batch of a
// multi-file drop, handing each file, pair or group to the job core and waiting for its job.
//
// Watch mode (the job settings' watchMode and the core's watching): once a cycle it scans the
// source folder (scanWatchedFiles), moves files that cannot be processed into "Rejected" (usage
// event 13 with the reason alone), waits for surround groups to complete (a retry counter per
// group, limit kWatchRetryLimit, in the Temp folder's counter file; a truncated WAV counts the
// same way as a file still being written before it is rejected), hands a group or a single
// file to the core and waits for its job. A source goes to "Processed" (or is deleted with
// delAfterProcess) only when its job placed every output; when policy 2 kept an older output
// instead of the new one, or an output lacks its metadata, the source is moved, never deleted. Sources of a failed or jobless
// hand-over, and sources whose move failed, stay where they are and are remembered by device,
// inode and last write, so they are not processed again every cycle (a new write, or switching
// watching off and on, lets them in again). Watching stops, with a warning, when the Temp or
// destination folder is the watched folder itself: the outputs would come back as sources.
//
// Batches (the core's batchMode with a non-empty batch list): the same grouping with the limit
// kBatchRetryLimit; nothing is moved or deleted; a group given up with three to five members
// leaves the batch, so the batch ends.
//
// Every wait ends when the core's quitRequest is set; the loop then ends without touching files.
//
// Threads: run() on the watch-folder thread only; the object keeps its remembered sources there.
#pragma once

#include "AudioFileCheck.h"
#include "IWatchFolderLoop.h"
#include "WatchFolderScan.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class OutputFinisher;
struct HostJobSettings;

// Retry limits of an incomplete surround group.
inline constexpr std::int32_t kWatchRetryLimit = 10;
inline constexpr std::int32_t kBatchRetryLimit = 5;

// What the user reads when watching stops because a folder is the watched one.
inline constexpr char kWatchFolderConflictText[] =
    "The Temp and Destination folders must not be the watched Source folder. Watching stopped.";
// The file-information text for a watched source that was not processed and stays where it is.
inline constexpr char kWatchSourceLeftText[] = "Not processed, left in the Source folder: ";

struct WatchFolderTimings
{
    std::chrono::milliseconds cyclePause{1000};  // after every cycle, and while the GUI is not ready
    std::chrono::milliseconds jobPoll{500};      // while a handed-over job runs
};

class WatchFolderLoop : public IWatchFolderLoop
{
public:
    // finisher: the core's output finisher, asked whether a source is still needed (null: never).
    explicit WatchFolderLoop(const OutputFinisher* finisher, WatchFolderTimings timings = {});

    void run(AppCore& core) override;

private:
    // A hand-over: what a pass over the scanned files or the batch stopped with.
    struct HandOver
    {
        bool stopped = false;             // a complete or given-up group ended the pass
        std::vector<std::string> paths;   // empty for a group given up with three to five members
        std::vector<std::string> givenUp; // the members of such a group that were found
    };

    // One pass over listed files (scanned or batched), in order: the valid ones without a channel
    // suffix, and the hand-over that a complete or given-up group stops the pass with.
    struct SortedFiles
    {
        std::vector<std::string> singles;
        HandOver handOver;
    };
    using RefuseFile = std::function<void(const std::string& path, const AudioFileVerdict& verdict)>;

    void watchCycle(AppCore& core, const HostJobSettings& settings);
    void batchCycle(AppCore& core, const HostJobSettings& settings);
    // Files that fail checkAudioFile go to refuse; the others are sorted.
    SortedFiles sortFiles(const std::vector<std::string>& paths, const std::string& counterFile, std::int32_t limit,
                          const RefuseFile& refuse) const;
    HandOver groupHandOver(const std::string& path, const std::vector<std::string>& listed,
                           const std::string& counterFile, std::int32_t limit) const;
    // Waits while the handed-over job runs; false when quitRequest ended the wait.
    bool waitForJob(AppCore& core) const;
    // Pauses for duration (AppCore::pauseWatching); false when watchRun went off or quitRequest came.
    bool pause(AppCore& core, std::chrono::milliseconds duration) const;
    // A scanned file that examineAudioFile refused: rejected, unless it is truncated and its retry
    // counter is below the limit (it may still be being written).
    void refuseScanned(AppCore& core, const std::string& path, const AudioFileVerdict& verdict,
                       const HostJobSettings& settings);
    void reject(AppCore& core, const std::string& path, const std::string& reason, const HostJobSettings& settings);
    void finishSources(AppCore& core, const std::vector<std::string>& paths, const HostJobSettings& settings);
    void remember(const std::string& path);
    bool isRemembered(const ScannedFile& file) const;
    bool watchFoldersConflict(const HostJobSettings& settings) const;

    const OutputFinisher* finisher_;
    WatchFolderTimings timings_;
    bool quit_ = false;
    std::vector<ScannedFile> scanned_;     // this cycle's files (stamps of the paths handed over)
    std::vector<ScannedFile> remembered_;  // sources left behind, not to be taken again
};
