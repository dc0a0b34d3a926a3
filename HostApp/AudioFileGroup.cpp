/*
 * Opens one file, a pair or a group of six mono files as a job's input, reads them block by block
 * into per-channel float buffers, and writes processed blocks to new temporary files in the Temp
 * folder in the source's format. openGroup records every member in inputs_ and sizes blocks to one
 * second of the first member's rate; readBlockInto either deinterleaves a single file or reads
 * each member into its own buffer, counting samples beyond LoudnessLargestSample. openOutputs
 * needs an open group and creates one output per input member; closeOutputs finishes their
 * headers, while abortOutputs closes and unlinks them. releaseFiles closes the inputs but keeps
 * their paths and identities so that reopenGroup can open them again.
 */
#include "AudioFileGroup.h"

#include "AudioFileCheck.h"
#include "AudioFileNames.h"
#include "EightBitSamples.h"
#include "HostJobSettings.h"
#include "OutputNaming.h"
#include "SourceIdentity.h"
#include "TemporaryFileRewrite.h"

#include "BKLoudnessProc.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cerrno>
#include <cstdio>
#include <random>
#include <system_error>

namespace {

// Attempts at a free temporary name before giving up. With 62^6 names per stem a clash is
// already rare; many in a row mean the folder refuses new files for another reason.
constexpr int kTemporaryNameAttempts = 100;
// Six characters from a 62-symbol alphabet make each temporary name's random part.
constexpr std::size_t kRandomNameLength = 6;

// The engine is seeded once per thread from std::random_device; the upper bound leaves out the
// array's terminating NUL, so with 63 bytes the picks run 0 to 61.
std::string randomNamePart()
{
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::mt19937 engine{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> pick(0, sizeof(kAlphabet) - 2);
    std::string part(kRandomNameLength, ' ');
    for (char& c : part)
        c = kAlphabet[pick(engine)];
    return part;
}

// "%02lld" pads to at least two digits: 7 gives "07", while an hour count of 123 keeps all three
// digits; 24 bytes hold any long long.
std::string twoDigits(std::int64_t value)
{
    char text[24];
    std::snprintf(text, sizeof(text), "%02lld", static_cast<long long>(value));
    return text;
}

} // namespace

AudioFileGroup::AudioFileGroup(HostFileCalls calls) : calls_(std::move(calls))
{
}

// Closes the inputs, then closes and unlinks every temporary path still recorded in outputs_,
// whether or not closeOutputs already closed it.
AudioFileGroup::~AudioFileGroup()
{
    closeGroup();
    abortOutputs();
}

// Reallocates only when the frame count changes; every buffer is sized for kMaxChannels, so any
// member count fits without another call.
void AudioFileGroup::setBlockSize(std::int32_t frames)
{
    assert(frames > 0);
    if (frames == allocatedBlock_)
        return;
    const auto size = static_cast<std::size_t>(frames);
    // Interleaved buffers hold frames times kMaxChannels samples: 48000 frames give 288000 floats.
    readInterleaveBuffer_.assign(size * kMaxChannels, 0.0f);
    writeInterleaveBuffer_.assign(size * kMaxChannels, 0.0f);
    writeEightBitBuffer_.assign(size * kMaxChannels, 0);
    for (std::size_t channel = 0; channel < kMaxChannels; ++channel)
    {
        inputStorage_[channel].assign(size, 0.0f);
        outputStorage_[channel].assign(size, 0.0f);
        // The pointer arrays are refreshed after assign, since assign may move the storage.
        inputBuffers_[channel] = inputStorage_[channel].data();
        outputBuffers_[channel] = outputStorage_[channel].data();
    }
    allocatedBlock_ = frames;
    blockSize_ = frames;
}

bool AudioFileGroup::openGroup(const std::vector<std::string>& paths)
{
    // An empty list returns false without closing the current group or setting openFailure_.
    if (paths.empty())
        return false;
    // closeGroup also empties released_ and both failure texts, so they describe only this open.
    closeGroup();
    const std::size_t count = paths.size();
    if (count != 1 && count != 2 && count != kMaxChannels)
    {
        openFailure_ = "a job takes one file, a pair or a group of six, not " + std::to_string(count) + " files";
        return false;
    }
    for (std::size_t member = 0; member < count; ++member)
    {
        // monoMember is true for a pair or group, so every member there must have one channel.
        if (!openInput(static_cast<std::int32_t>(member), paths[member], count > 1))
        {
            // The failure texts are saved across closeGroup, which clears them, and restored for
            // the caller.
            std::string failure = std::move(openFailure_);
            std::string systemFailure = std::move(openSystemFailure_);
            closeGroup();
            openFailure_ = std::move(failure);
            openSystemFailure_ = std::move(systemFailure);
            return false;
        }
    }
    // isOpen_ and loaded_ are set only after every member has opened and passed its checks.
    isOpen_ = true;
    loaded_ = true;
    return true;
}

bool AudioFileGroup::openInput(std::int32_t member, const std::string& path, bool monoMember)
{
    const std::string name = groupBaseName(path, false);
    const auto refuse = [&](const std::string& why) {
        openFailure_ = name + ": " + why;
        return false;
    };
    // Opens through the injected calls_, not the system call directly.
    const int fd = calls_.openFile(path.c_str(), O_RDONLY);
    if (fd < 0)
    {
        const int error = errno;
        const std::string cause = std::generic_category().message(error);
        // openSystemFailure_ is set only for causes that systemMayAllowLater counts as passing.
        if (systemMayAllowLater(error))
            openSystemFailure_ = cause + ": " + path;
        return refuse(cause);
    }
    struct stat status{};
    // A failed fstat and anything but a regular file (a folder, a device) are both refused as "not
    // a file".
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode))
    {
        ::close(fd);
        return refuse("not a file");
    }
    // A duplicate of the descriptor stays open with the input until closeInputs; when duplicating
    // fails kept is -1 and nothing else needs closing.
    const int kept = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    SF_INFO info{};
    // With SF_TRUE the handle owns fd, and sf_close closes it later.
    SNDFILE* handle = sf_open_fd(fd, SFM_READ, &info, SF_TRUE);  // closes fd when it fails
    if (handle == nullptr)
    {
        if (kept >= 0)
            ::close(kept);
        return refuse(sf_strerror(nullptr));
    }
    // Recorded at once so that closeGroup closes it whatever is refused below.
    inputs_[member] =
        InputFile{handle, path, info, FileId{status.st_dev, status.st_ino}, fileIdentityOf(status), kept};

    if (const std::string reason = streamRefusalReason(info); !reason.empty())
        return refuse(reason);
    // A pair or group is one channel per file; multichannel members would be read as mono.
    if (monoMember && info.channels != 1)
        return refuse(std::to_string(info.channels) + " channels: the members of a pair or group are mono files");
    // Each member is compared with the one before it, so all members end up agreeing with the
    // first.
    if (member > 0)
    {
        const InputFile& before = inputs_.at(member - 1);
        const SF_INFO& previous = before.info;
        const std::string other = groupBaseName(before.path, false);
        // Short enough for the file information's two lines, and naming both files.
        // The rates first: files of one duration at two rates differ in frames too, and the
        // rates are what the user must be told.
        if (info.samplerate != previous.samplerate)
        {
            openFailure_ = "rates differ: " + other + " " + std::to_string(previous.samplerate) + " Hz, " + name +
                           " " + std::to_string(info.samplerate) + " Hz";
            return false;
        }
        if (info.frames != previous.frames)
        {
            openFailure_ = "lengths differ: " + other + " " + std::to_string(previous.frames) + " frames, " + name +
                           " " + std::to_string(info.frames);
            return false;
        }
        if (info.channels != previous.channels)
            return false;
    }
    else
    {
        // The block is one second of audio: a 48000 Hz first member gives 48000-frame blocks.
        setBlockSize(info.samplerate);
    }
    // Overwritten by each member; rate and length are equal across members, so the last one's info
    // serves the group.
    info_ = info;
    return true;
}

void AudioFileGroup::closeGroup()
{
    closeInputs();
    released_.clear();
    loaded_ = false;
    openFailure_.clear();
    openSystemFailure_.clear();
}

// Also resets the read counters and failure state, so a reopened group starts from frame zero.
void AudioFileGroup::closeInputs()
{
    for (auto& [member, input] : inputs_)
    {
        sf_close(input.handle);
        if (input.keptDescriptor >= 0)
            ::close(input.keptDescriptor);
    }
    inputs_.clear();
    info_ = SF_INFO{};
    isOpen_ = false;
    framesRead_ = 0;
    damagedRead_ = 0;
    readFailed_ = false;
    readFailureCause_.clear();
}

void AudioFileGroup::releaseFiles()
{
    if (!isOpen_)
        return;
    // Read before closeInputs, because once isOpen_ is false sources() returns released_ instead.
    std::vector<Source> kept = sources();
    closeInputs();
    released_ = std::move(kept);
}

bool AudioFileGroup::reopenGroup()
{
    if (isOpen_)
        return true;
    if (released_.empty())
        return false;
    // The paths are copied out first because openGroup's closeGroup empties released_.
    std::vector<std::string> paths;
    for (const Source& source : released_)
        paths.push_back(source.path);
    return openGroup(paths);
}

bool AudioFileGroup::getGroupInfo(std::int32_t& rate, std::int64_t& frames, std::int32_t& channels,
                                  std::int32_t& block) const
{
    rate = info_.samplerate;
    frames = info_.frames;
    // A pair or group reports its member count as channels; a single file reports its own.
    channels = memberCount() > 1 ? memberCount() : info_.channels;
    block = blockSize_;
    return isOpen_ && rate != 0 && frames != 0 && channels != 0;
}

// Reached when a read returns no samples; the return is false either way, and readFailed_ tells a
// short file from a normal end. Declaring 100000 frames but reading 96000 gives "the file ended
// after 96000 of its 100000 frames" with the first member's path.
bool AudioFileGroup::endOfStream()
{
    // libsndfile reports a file that ends early as a short read, not as an error.
    readFailed_ = framesRead_ < info_.frames;
    if (readFailed_ && !inputs_.empty())
        readFailureCause_ = "the file ended after " + std::to_string(framesRead_) + " of its " +
                            std::to_string(info_.frames) + " frames: " + inputs_.begin()->second.path;
    return false;
}

bool AudioFileGroup::readFailure(const InputFile& input)
{
    readFailed_ = true;
    // Without an error of its own the member gave another count of frames than the one before it.
    const bool reported = sf_error(input.handle) != SF_ERR_NO_ERROR;
    readFailureCause_ = (reported ? std::string(sf_strerror(input.handle)) : "the members ran apart") + ": " + input.path;
    return false;
}

bool AudioFileGroup::readBlock(std::int32_t& frames)
{
    return readBlockInto(inputBuffers_.data(), frames);
}

bool AudioFileGroup::readBlockInto(float* const* buffers, std::int32_t& frames)
{
    // Each call starts with no failure, so readFailed_ and readFailureCause_ describe only this
    // read.
    frames = 0;
    readFailed_ = false;
    readFailureCause_.clear();
    if (!isOpen_)
        return false;

    std::int32_t framesInBlock = 0;
    if (inputs_.size() == 1)
    {
        const InputFile& input = inputs_.begin()->second;
        const std::int32_t channels = input.info.channels;
        // Samples, not frames: a 48000-frame block of stereo asks for 96000.
        const sf_count_t wanted = static_cast<sf_count_t>(blockSize_) * channels;
        const sf_count_t samples = sf_read_float(input.handle, readInterleaveBuffer_.data(), wanted);
        if (sf_error(input.handle) != SF_ERR_NO_ERROR)
            return readFailure(input);
        if (samples <= 0)
            return endOfStream();
        // A short final read leaves the buffer's tail zero-filled up to blockSize_, so the
        // processor always sees a full block.
        framesInBlock = static_cast<std::int32_t>(samples / channels);
        for (std::int32_t channel = 0; channel < channels; ++channel)
        {
            float* buffer = buffers[channel];
            const float* sample = readInterleaveBuffer_.data() + channel;
            for (std::int32_t frame = 0; frame < framesInBlock; ++frame, sample += channels)
                buffer[frame] = *sample;
            std::fill(buffer + framesInBlock, buffer + blockSize_, 0.0f);
        }
    }
    else
    {
        for (const auto& [member, input] : inputs_)
        {
            float* buffer = buffers[member];
            // Each member is mono, so its samples go straight into its own buffer with no
            // deinterleaving.
            const sf_count_t samples = sf_read_float(input.handle, buffer, blockSize_);
            if (sf_error(input.handle) != SF_ERR_NO_ERROR)
                return readFailure(input);
            if (samples <= 0)
                return endOfStream();
            // The members agree in length, so only a failing file can deliver a different count.
            if (member > 0 && samples != framesInBlock)
                return readFailure(input);
            framesInBlock = static_cast<std::int32_t>(samples);
            std::fill(buffer + framesInBlock, buffer + blockSize_, 0.0f);
        }
    }
    // A single file's channels, or a pair's or group's members, one buffer each.
    const std::int32_t streamChannels = inputs_.size() == 1 ? inputs_.begin()->second.info.channels
                                                            : static_cast<std::int32_t>(inputs_.size());
    for (std::int32_t channel = 0; channel < streamChannels; ++channel)
    {
        const float* buffer = buffers[channel];
        // As the plug-in's processor reads them: a NaN fails the compare as well.
        damagedRead_ += std::count_if(buffer, buffer + framesInBlock, [](float x) { return !(std::abs(x) <= LoudnessLargestSample); });
    }
    // framesRead_ is what endOfStream compares with the declared length.
    framesRead_ += framesInBlock;
    frames = framesInBlock;
    return true;
}

bool AudioFileGroup::writeBlock(std::int32_t frames, std::int32_t offset)
{
    return writeBlockFrom(outputBuffers_.data(), frames, offset);
}

bool AudioFileGroup::writeBlockFrom(const float* const* buffers, std::int32_t frames, std::int32_t offset)
{
    assert(frames <= blockSize_ && offset >= 0);
    if (frames > blockSize_ || offset < 0)
        return false;
    if (outputs_.empty())
        return false;
    // Frames offset through frames-1 are written: frames 48000 with offset 1000 writes 47000; a
    // count of zero or less succeeds with nothing written.
    const std::int32_t count = frames - offset;
    if (count <= 0)
        return true;

    if (outputs_.size() == 1)
    {
        OutputFile& output = outputs_.begin()->second;
        if (output.handle == nullptr)
            return false;
        const std::int32_t channels = output.channels;
        // Interleaves in frame order to match the output file's channel layout.
        float* sample = writeInterleaveBuffer_.data();
        for (std::int32_t frame = offset; frame < frames; ++frame)
        {
            for (std::int32_t channel = 0; channel < channels; ++channel)
                *sample++ = buffers[channel][frame];
        }
        const sf_count_t wanted = static_cast<sf_count_t>(count) * channels;
        return writeSamples(output, writeInterleaveBuffer_.data(), wanted);
    }

    bool written = true;
    // Every member is still written after one fails, and the result is false if any failed.
    for (auto& [member, output] : outputs_)
    {
        if (output.handle == nullptr || !writeSamples(output, buffers[member] + offset, count))
            written = false;
    }
    return written;
}

bool AudioFileGroup::writeSamples(OutputFile& output, const float* samples, sf_count_t count)
{
    // Cleared so that a stale errno from an earlier call is not reported as this write's cause.
    errno = 0;
    // Eight-bit outputs go through output.eightBit's write, with writeEightBitBuffer_ as its
    // scratch space.
    const bool written = output.eightBit
                             ? output.eightBit->write(output.handle, samples, count, writeEightBitBuffer_.data())
                             : sf_write_float(output.handle, samples, count) == count;
    if (!written)
    {
        // The system's word for it (a full disk) where the write set one; libsndfile's otherwise.
        const int error = errno;
        writeFailure(error != 0 ? std::generic_category().message(error) : std::string(sf_strerror(output.handle)));
    }
    return written;
}

void AudioFileGroup::writeFailure(const std::string& cause)
{
    // Only the first failure is kept, with the Temp folder appended; later ones do not replace it.
    if (writeFailureCause_.empty())
        writeFailureCause_ = cause + ": " + tempFolder_;
}

// Counters and failure state are reset even when a seek fails; the result tells whether every
// member rewound.
bool AudioFileGroup::rewindGroup()
{
    bool rewound = true;
    for (const auto& [member, input] : inputs_)
    {
        if (sf_seek(input.handle, 0, SEEK_SET) != 0)
            rewound = false;
    }
    framesRead_ = 0;
    damagedRead_ = 0;
    readFailed_ = false;
    readFailureCause_.clear();
    return rewound;
}

bool AudioFileGroup::openOutputs(const HostJobSettings& jobSettings)
{
    // Any earlier outputs are closed and their temporary files removed first.
    abortOutputs();
    tempFolder_ = jobSettings.tempFolder;
    writeFailureCause_.clear();
    // An empty folder would put the outputs wherever the current directory happens to be.
    if (!isOpen_ || tempFolder_.empty())
    {
        writeFailureCause_ = isOpen_ ? "no Temp folder is set" : "no file is open";
        return false;
    }
    // One output per input member, under the same member key, so writeBlockFrom's buffers[member]
    // lines up.
    for (const auto& [member, input] : inputs_)
    {
        if (!openOutput(member, input))
        {
            abortOutputs();
            return false;
        }
    }
    return true;
}

bool AudioFileGroup::openOutput(std::int32_t member, const InputFile& input)
{
    std::string stem, extension;
    splitFileName(input.path, stem, extension);
    // The name is ours: a stem too long for it is shortened, so that any source gets one. Room
    // is left for the name of the new copy that the metadata save may write beside it.
    const std::size_t limit = fileNameLimitBytes(tempFolder_);
    // The bytes added after the stem: a hyphen, six random characters, the extension and the room
    // kept for the rewrite's name; the stem gets what is left of the folder's limit.
    const std::size_t added = 1 + kRandomNameLength + extension.size() + temporaryRewriteNameExtraBytes;
    if (added >= limit)
    {
        writeFailure(std::generic_category().message(ENAMETOOLONG));
        return false;
    }
    stem = utf8Prefix(stem, limit - added);

    // A new name, created exclusively: an existing file (a source in the Temp folder, a link
    // planted there) is never opened for writing. The extension stays, since later steps go by it.
    std::string path;
    int fd = -1;
    // Only a clash (EEXIST) tries another name; any other error stops at once, and errno then
    // holds that error for the message below.
    for (int attempt = 0; attempt < kTemporaryNameAttempts && fd < 0; ++attempt)
    {
        path = joinPath(tempFolder_, stem + "-" + randomNamePart() + extension);
        fd = calls_.createNewFile(path.c_str(), 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0)
    {
        writeFailure(std::generic_category().message(errno));
        return false;
    }
    struct stat status{};
    // Compared with the inputs and the outputs created so far, by device and inode.
    if (::fstat(fd, &status) != 0 || isGroupFile(status.st_dev, status.st_ino))
    {
        // Not recorded, so nothing removes it: the name may be one of the group's own files.
        ::close(fd);
        writeFailure("the temporary name is one of the job's own files");
        return false;
    }
    // From here the path is recorded, so abortOutputs removes it even if sf_open_fd fails next.
    OutputFile& output = outputs_[member];
    output.temporaryPath = path;
    output.id = FileId{status.st_dev, status.st_ino};
    output.channels = input.info.channels;
    if (isEightBitFormat(input.info.format))
        output.eightBit.emplace();

    // A copy, since sf_open_fd may write into the SF_INFO it is given.
    SF_INFO info = input.info;
    output.handle = sf_open_fd(fd, SFM_WRITE, &info, SF_TRUE);  // closes fd when it fails
    if (output.handle == nullptr)
    {
        writeFailure(sf_strerror(nullptr));
        return false;
    }
    for (int id = SF_STR_FIRST; id <= SF_STR_LAST; ++id)
    {
        // A string that the container cannot carry is no reason to refuse the job; the metadata
        // transfer after the pass copies the source's metadata in full.
        if (const char* text = sf_get_string(input.handle, id))
            sf_set_string(output.handle, id, text);
    }
    return true;
}

// Entries stay in outputs_ with their temporary paths, so temporaryPath still answers after
// closing.
bool AudioFileGroup::closeOutputs()
{
    bool closed = true;
    for (auto& [member, output] : outputs_)
    {
        if (output.handle == nullptr)
            continue;
        // sf_close writes the final header; its error is the one that matters.
        if (sf_close(output.handle) != 0)
            closed = false;
        output.handle = nullptr;
    }
    return closed;
}

// Always returns true; handles are closed without checking their errors.
bool AudioFileGroup::abortOutputs()
{
    for (auto& [member, output] : outputs_)
    {
        if (output.handle != nullptr)
            sf_close(output.handle);
        ::unlink(output.temporaryPath.c_str());
    }
    outputs_.clear();
    return true;
}

std::string AudioFileGroup::describeGroup() const
{
    // Only outputs with an open handle count: two give "Stereo Pair", kMaxChannels give "Surround
    // Group", any other count gives "Single File".
    const auto openOutputs = std::count_if(outputs_.begin(), outputs_.end(),
                                           [](const auto& entry) { return entry.second.handle != nullptr; });
    if (openOutputs == 0)
        return {};
    const char* kind = openOutputs == 2              ? "Stereo Pair"
                       : openOutputs == kMaxChannels ? "Surround Group"
                                                     : "Single File";
    // Whole seconds, rounded down: 5400000 frames at 48000 Hz is 112 s, shown as "00:01:52"; a
    // zero rate gives "00:00:00".
    const std::int64_t seconds = info_.samplerate > 0 ? info_.frames / info_.samplerate : 0;
    const std::string length =
        twoDigits(seconds / 3600) + ":" + twoDigits(seconds / 60 % 60) + ":" + twoDigits(seconds % 60);
    // formatDescription ends each part with "; ", so "Channels Number" follows it directly.
    return std::string(kind) + "; " + formatDescription(info_.format) + "Channels Number: " +
           std::to_string(info_.channels) + "; Sample Rate: " + std::to_string(info_.samplerate) +
           "; Length: " + length;
}

std::vector<std::string> AudioFileGroup::memberPaths() const
{
    std::vector<std::string> paths;
    for (const Source& source : sources())
        paths.push_back(source.path);
    return paths;
}

std::string AudioFileGroup::temporaryPath(std::int32_t member) const
{
    const auto found = outputs_.find(member);
    return found == outputs_.end() ? std::string() : found->second.temporaryPath;
}

// True when the device and inode match any input member or any output created so far.
bool AudioFileGroup::isGroupFile(dev_t device, ino_t inode) const
{
    const FileId id{device, inode};
    return std::any_of(inputs_.begin(), inputs_.end(), [&](const auto& entry) { return entry.second.id == id; }) ||
           std::any_of(outputs_.begin(), outputs_.end(), [&](const auto& entry) { return entry.second.id == id; });
}

// While the files are released, returns the paths and identities kept by releaseFiles.
std::vector<AudioFileGroup::Source> AudioFileGroup::sources() const
{
    if (!isOpen_)
        return released_;
    std::vector<Source> sources;
    for (const auto& [member, input] : inputs_)
        sources.push_back(Source{input.path, input.identity});
    return sources;
}
