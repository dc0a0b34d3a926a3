// The audio group of one job: a single file, a stereo pair of two mono files or a 5.1 group of
// six mono files, open through libsndfile, with its temporary output files and planar float
// buffers of one block. A pass reads and writes the files through a BlockPipeline's blocks
// (readBlockInto, writeBlockFrom) and uses the group's buffers for what it hands the plug-in
// beside them: the output of an analysis block, the silence behind the programme.
//
// Members: member index = channel. In a pair or group member 0 is the ".L" file, 1 ".R", 2 ".C",
// 3 ".LFE", 4 ".Ls", 5 ".Rs" (the caller lists them in that order; see expandSurroundGroup); a
// single file is member 0 and carries all its channels itself (interleaved in the file, planar
// in the buffers). The buffers stay in member order: the job core hands a group's members to the
// plug-in in the places its channel order gives their channels (SurroundChannelOrder.h).
//
// Blocks: the block is one second of frames (the rate: 44100, 48000 or 96000). The buffers are
// allocated by setBlockSize and reused for every block of every job; channel buffers above the
// current stream's channel count keep old contents.
//
// Temporary outputs: openOutputs creates, for every member, a new file with a unique name in the
// job's Temp folder (the source's stem, "-" and six random characters, the source's extension;
// a stem too long for the folder's names is shortened, with room left for the metadata save's
// copy beside it),
// created exclusively, so no existing file, the sources least of all, is ever opened for
// writing. The group records each temporary path until the output is aborted (the file is
// removed) or finished by the caller.
//
// Paths are UTF-8 byte strings.
//
// Threads: none of its own and no lock. openGroup and closeGroup run on the thread that takes
// files; rewindGroup, the output operations and releaseFiles (at the end of a job) on the
// processing thread while it holds the job mutex; reopenGroup where a job is started, while no
// job is active; the reads (readBlock, readBlockInto) and the writes (writeBlock, writeBlockFrom) on the
// processing thread or on the pass's reader and writer threads (BlockPipeline). A read and a
// write may run at the same time on two threads: they share no state (each has its own
// interleave buffer). Nothing else runs beside them. The callers keep them apart (no new files
// while a job runs). No operation is real-time safe: all do file I/O.
#pragma once

#include "EightBitSamples.h"
#include "FileIdentity.h"
#include "HostFileCalls.h"

#include <sndfile.h>
#include <sys/types.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

struct HostJobSettings;

class AudioFileGroup
{
public:
    // Most channels of a stream, and most members of a group.
    static constexpr std::int32_t kMaxChannels = 6;

    // calls: the file system (tests make opening inputs or creating outputs fail through it).
    explicit AudioFileGroup(HostFileCalls calls = HostFileCalls());
    // Closes the inputs and aborts the outputs (their temporary files are removed).
    ~AudioFileGroup();
    AudioFileGroup(const AudioFileGroup&) = delete;
    AudioFileGroup& operator=(const AudioFileGroup&) = delete;

    // Makes every buffer hold frames floats (the interleave buffers frames × 6), zero-filled;
    // nothing when it holds frames already. frames > 0.
    void setBlockSize(std::int32_t frames);

    // Opens paths as members 0, 1, ... after closing the current group (a released one included).
    // False, with no group open, when the list holds other than 1, 2 or 6 paths, a file does not open or is refused
    // by the rules of checkAudioFile, a member of a pair or group has more than one channel, or
    // a member differs from the one before it in frames, rate or channel count. An empty list
    // gives false and leaves the current group as it is. On success the block size is the rate.
    bool openGroup(const std::vector<std::string>& paths);
    // After an openGroup that gave false: why, naming the file or files ("lengths differ: Mix.L.wav
    // 48000 frames, Mix.R.wav 47999", "Mix.C.wav: 2 channels: ..."); "" when it cannot tell. Kept
    // until the next openGroup or closeGroup.
    const std::string& openFailure() const { return openFailure_; }
    // After an openGroup that gave false because the system would not open a file at all for a
    // cause that may pass (systemMayAllowLater: too many open files, a permission its copier has
    // not set yet): the cause and the path ("Permission denied: /path/Mix.L.wav"). "" when the
    // files themselves were refused, or one was not there.
    const std::string& openSystemFailure() const { return openSystemFailure_; }

    // Closes every input and forgets a released group. The buffers, the outputs and their
    // temporary files are kept.
    void closeGroup();

    // Closes every input of the open group (its job has ended: nothing keeps the files busy) but
    // keeps its sources (sources(), memberPaths()), so that reopenGroup can open it again by its
    // names. Nothing when no group is open.
    void releaseFiles();
    // Opens a released group again from its paths, as openGroup does (the files as they are now,
    // checked afresh); true at once when the group is open. False when there is nothing to reopen
    // or openGroup fails (openFailure() tells why, and nothing is kept).
    bool reopenGroup();
    // Whether a group is open or released: the files a job can be started on. Any thread.
    bool isLoaded() const { return loaded_.load(); }

    // The stream of the open group: rate in Hz; frames (64-bit: callers decide what fits their
    // own counters); channels: the file's channels, or the member count of a pair or group; block
    // in frames. True when a group is open and rate, frames and channels are non-zero.
    bool getGroupInfo(std::int32_t& rate, std::int64_t& frames, std::int32_t& channels, std::int32_t& block) const;

    // Reads the next block into the input buffers (planar). True with frames = the frames read
    // (at most blockSize); a short last block leaves zeros after its frames in every buffer of
    // the stream's channels. False, with frames 0, at the end of the stream (the buffers keep
    // the last block) or on a read error (readFailed() tells which).
    bool readBlock(std::int32_t& frames);
    // readBlock into buffers in place of the input buffers: kMaxChannels planar buffers of
    // blockSize floats each (those above the stream's channels are not touched).
    bool readBlockInto(float* const* buffers, std::int32_t& frames);

    // Whether the last readBlock that returned false met an error rather than the end of the
    // stream: libsndfile reported an error, the members ran apart, or the stream ended before
    // the frame count that its header declares.
    bool readFailed() const { return readFailed_; }
    // After a read failure: why, and which file, on one line ("Unsupported encoding: /path",
    // "the file ended after 4800 of its 9600 frames: /path"); "" otherwise. Read it on the thread
    // that read, or after that thread was joined.
    const std::string& readFailureCause() const { return readFailureCause_; }
    // After openOutputs gave false or a write came up short: the first cause, and the Temp folder,
    // on one line ("No space left on device: /path/Temp"); "" otherwise. Cleared by openOutputs.
    // Read it on the thread that wrote, or after that thread was joined.
    const std::string& writeFailureCause() const { return writeFailureCause_; }

    // Damaged samples read since the open or the last rewind: not numbers (NaN, +inf, -inf) or
    // beyond LoudnessLargestSample (+40 dBFS), as a float source from a faulty render or converter
    // holds them; the plug-in reads and writes each as silence. Read it on the thread that read,
    // or after that thread was joined.
    std::int64_t damagedSamplesRead() const { return damagedRead_; }

    // Writes frames - offset frames of the output buffers, from frame offset on, to the outputs
    // (one interleaved file, or one per member). offset skips the plug-in's latency in the first
    // block. An offset at or above frames writes nothing and gives true. False when no outputs
    // are open, frames is above the block size, offset is negative, or a write came up short.
    bool writeBlock(std::int32_t frames, std::int32_t offset);
    // writeBlock from buffers in place of the output buffers (kMaxChannels planar buffers of
    // blockSize floats each).
    bool writeBlockFrom(const float* const* buffers, std::int32_t frames, std::int32_t offset);

    // Seeks every input to its first frame. False when a seek failed (the next pass would not
    // start at the beginning).
    bool rewindGroup();

    // Creates the temporary outputs in jobSettings.tempFolder, each with its member's format,
    // encoding, channels and rate and the libsndfile strings (title to genre) that its input
    // carries. Outputs of an earlier pass still recorded are aborted first. All or nothing: false,
    // with no output open and no temporary file left, when no group is open, the Temp folder is
    // empty, or any output cannot be created (it is then refused rather than written nowhere).
    bool openOutputs(const HostJobSettings& jobSettings);

    // Closes every open output; the temporary files stay recorded for the caller to finish. They
    // are not flushed to the disk: they are scratch, and the file made of one is flushed where it
    // is stored (by the metadata save or the placement's copy). False when libsndfile reported an
    // error for one of them (its header or data may be incomplete).
    bool closeOutputs();

    // Closes every open output and removes every recorded temporary file; errors of the removal
    // are ignored. Returns true.
    bool abortOutputs();

    // What finishOutputs did beyond placing outputs as complete results.
    struct FinishReport
    {
        // Why the first output that could not be placed was not, and where: "Permission denied:
        // /path/Mix_INT-23.0_LRA5.4.wav"; "" when every output was placed or kept.
        std::string failure;
        // The temporary outputs that stay in the Temp folder in place of a result (outside watch
        // mode; in watch mode a failed job's are removed, its sources staying for another try).
        std::vector<std::string> keptTemporaries;
        // Sources whose path names another file (or the same one changed), or none, since the
        // group opened: their outputs were made, and given metadata, from the file as it was read.
        std::vector<std::string> changedSources;
        // Policy 2 kept an older file of an output's name; that output was dropped.
        bool keptExisting = false;
        // The metadata of an output could not be written: it was placed without it, under a
        // name with kWarningNamePrefix.
        bool metadataMissing = false;
        // For the file information: what the user must know of the above, "" when nothing.
        // "Metadata could not be written: " and the transfer's reason; "Result not stored, the
        // name exists: " and the output's name; "Source replaced during processing, the output
        // is from the file read: " and the source's name (another file has its name, or it was
        // written since); "Source removed during processing, the output is from the file read: "
        // and the name (the file has no name left; a source that only has another name now, its
        // folder renamed, gets no notice); "Samples of the source that are not numbers or lie
        // beyond +40 dBFS, written as silence: " and their count in the pass that made the outputs
        // (damagedSamplesRead); several are joined by " | ".
        std::string notice;
    };

    // Finishes the outputs of a completed correction pass, member by member (see
    // AudioFileGroupFinish.cpp): closes each output (flushing to the disk only one that stays in
    // the Temp folder, where it is the user's only copy); gives a WAV output the source's metadata
    // and, with updateBwf, the measured loudness (transferMetadata); checks that libsndfile reads
    // it with its input's frames, format and channels; names it (buildOutputName, with the
    // warning prefix whatever addWarning says when its metadata could not be written) and places
    // it (placeFile, policy ifFileExists) in destFolder, or outside watch mode with sameAsSource
    // in the source's folder. An output that is placed, or dropped because policy 2 kept an
    // older file, has its temporary file removed. When an output is not placed, outside watch
    // mode every temporary output that is no result yet stays in the Temp folder (listed in the
    // report), where it is the user's only copy of the work; in watch mode they are all removed,
    // as the sources stay in the watched folder to be processed again. No
    // placement replaces or keeps in its stead a file of the group (inputs, temporary outputs):
    // such a destination takes its "(n)" name whatever the policy. The output list is empty
    // afterwards. summary: the LoudnessSummary, count floats; count must be kSummaryValueCount,
    // else nothing is placed. True when every output was placed or kept; *report (when not
    // null) tells what else happened. Needs the group open (the sources).
    bool finishOutputs(const float* summary, std::int32_t count, const HostJobSettings& jobSettings,
                       FinishReport* report = nullptr);

    // Text for the file-processed usage event while outputs are open, else empty: "Single File",
    // "Stereo Pair" or "Surround Group", "; ", formatDescription, then "Channels Number: %d;
    // Sample Rate: %d; Length: HH:MM:SS" (channels per file; whole seconds).
    std::string describeGroup() const;

    bool isOpen() const { return isOpen_; }
    std::int32_t blockSize() const { return blockSize_; }
    // The format of the group's stream (its members agree; for a group, the last member's).
    const SF_INFO& info() const { return info_; }
    // The number of open members (1, 2 or 6; 0 when closed or released) and their paths in member
    // order (a released group's too).
    std::int32_t memberCount() const { return static_cast<std::int32_t>(inputs_.size()); }
    std::vector<std::string> memberPaths() const;
    // The temporary output of member, or "" when none is recorded.
    std::string temporaryPath(std::int32_t member) const;
    // The Temp folder of the last openOutputs.
    const std::string& tempFolder() const { return tempFolder_; }
    // Whether device and inode are those of an open input or a recorded temporary output.
    bool isGroupFile(dev_t device, ino_t inode) const;

    // A member's source as it was opened.
    struct Source
    {
        std::string path;
        FileIdentity identity;  // device, inode, size and last write when it was opened
    };
    // The open (or released) group's sources in member order: what a caller checks before it moves
    // or deletes a source, since another file may have taken the name of one meanwhile.
    std::vector<Source> sources() const;

    // The six planar buffers of blockSize floats, in member/channel order (null before the first
    // setBlockSize).
    float** inputBuffers() { return inputBuffers_.data(); }
    float** outputBuffers() { return outputBuffers_.data(); }

private:
    struct FileId
    {
        dev_t device = 0;
        ino_t inode = 0;
        bool operator==(const FileId&) const = default;
    };
    struct InputFile
    {
        SNDFILE* handle = nullptr;
        std::string path;
        SF_INFO info{};  // this member's own format (members may differ in container and encoding)
        FileId id;
        FileIdentity identity;  // the file as it was opened: device, inode, size, last write
        // A second descriptor of the file (libsndfile's own is out of reach): its /proc/self/fd
        // link reaches the file processed even when another file has taken its name. -1: none.
        int keptDescriptor = -1;
    };
    struct OutputFile
    {
        SNDFILE* handle = nullptr;  // null once closed by closeOutputs
        std::string temporaryPath;
        FileId id;
        std::int32_t channels = 0;  // interleaved in the file
        std::optional<EightBitSamples> eightBit;  // an 8-bit output's own writer
    };

    bool openInput(std::int32_t member, const std::string& path, bool monoMember);
    bool openOutput(std::int32_t member, const InputFile& input);
    bool finishOutput(const InputFile& input, OutputFile& output, const float* summary,
                      const HostJobSettings& jobSettings, FinishReport& report);
    // Writes count interleaved samples to output (at most a block of its channels).
    bool writeSamples(OutputFile& output, const float* samples, sf_count_t count);
    void closeInputs();  // closes every input; what a released group keeps stays
    void writeFailure(const std::string& cause);  // records cause with the Temp folder, once
    bool endOfStream();  // readBlock's result when no samples came
    // readBlock's result on a read error: the cause is libsndfile's text for input's handle.
    bool readFailure(const InputFile& input);

    HostFileCalls calls_;
    std::array<std::vector<float>, kMaxChannels> inputStorage_;
    std::array<std::vector<float>, kMaxChannels> outputStorage_;
    std::array<float*, kMaxChannels> inputBuffers_{};   // point into inputStorage_
    std::array<float*, kMaxChannels> outputBuffers_{};  // point into outputStorage_
    // blockSize × kMaxChannels floats each (a file's frames): one for reading, one for writing, so
    // that a read and a write can run at the same time.
    std::vector<float> readInterleaveBuffer_;
    std::vector<float> writeInterleaveBuffer_;
    std::vector<int> writeEightBitBuffer_;  // blockSize × kMaxChannels: an 8-bit output's samples
    std::int32_t allocatedBlock_ = 0;                   // frames the buffers hold (0: none yet)
    SF_INFO info_{};
    std::map<std::int32_t, InputFile> inputs_;    // by member index
    std::map<std::int32_t, OutputFile> outputs_;  // by member index, same keys as inputs_
    bool isOpen_ = false;
    std::int32_t blockSize_ = 0;    // frames per block; equals allocatedBlock_
    std::string tempFolder_;
    std::int64_t framesRead_ = 0;   // frames delivered since the open or the last rewind
    std::int64_t damagedRead_ = 0;     // of their samples, the damaged ones (damagedSamplesRead)
    bool readFailed_ = false;
    std::string readFailureCause_;
    std::string writeFailureCause_;
    std::string openFailure_;
    std::string openSystemFailure_;
    std::vector<Source> released_;    // the sources of a released group; empty otherwise
    std::atomic<bool> loaded_{false}; // open or released; read by the GUI thread
};
