// The last step of a job: the temporary outputs become the user's files.

#include "AudioFileGroup.h"

#include "AudioFileNames.h"
#include "HostJobSettings.h"
#include "MetadataTransfer.h"
#include "OutputNaming.h"
#include "OutputPlacement.h"
#include "SourceIdentity.h"

#include "BKLoudnessProc.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <system_error>

namespace {

// Whether libsndfile reads path as a stream of input's frames, format and channels: the metadata
// rewrite must not have cost the output its audio.
bool outputMatchesInput(const std::string& path, const SF_INFO& input)
{
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr)
        return false;
    sf_close(file);
    return info.frames == input.frames && info.format == input.format && info.channels == input.channels &&
           info.samplerate == input.samplerate;
}

// Whether the metadata engine is asked for the output of a stream of format: it reads and writes
// RIFF WAVE files; the other containers keep the libsndfile strings the output was opened with.
bool carriesWaveMetadata(int format)
{
    const int container = format & SF_FORMAT_TYPEMASK;
    return container == SF_FORMAT_WAV || container == SF_FORMAT_WAVEX;
}

// Flushes a temporary output that stays in the Temp folder in place of a result: it is then the
// user's only copy. Placed outputs are flushed where they are stored (the metadata save, the
// placement's copy), so the scratch file is not flushed on their way. Errors are ignored: the
// job's failure is reported either way.
void keepTemporary(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

void addNotice(std::string& notice, const std::string& line)
{
    notice += (notice.empty() ? "" : " | ") + line;
}

// What became of a source since the job opened it, as its path and the descriptor kept of it tell.
enum class SourceFate
{
    Unchanged,  // its path names it, unchanged
    Replaced,   // its path names another file, or the file written since
    Moved,      // its path names nothing, and the file lives on under another name
    Removed,    // its path names nothing, and the file has no name left
};

SourceFate sourceFateOf(const std::string& path, const FileIdentity& identity, int keptDescriptor)
{
    struct stat named{};
    if (::stat(path.c_str(), &named) == 0)
        return fileIdentityOf(named) == identity ? SourceFate::Unchanged : SourceFate::Replaced;
    struct stat kept{};
    if (keptDescriptor >= 0 && ::fstat(keptDescriptor, &kept) == 0 && kept.st_nlink == 0)
        return SourceFate::Removed;
    return SourceFate::Moved;
}

// The file information's line on the damaged samples of a source, the bound named in dBFS as the
// plug-in's processor sets it: "... not numbers or lie beyond +40 dBFS, written as silence: N".
std::string damagedSamplesNotice(std::int64_t count)
{
    const long boundDbfs = std::lround(20.0 * std::log10(static_cast<double>(LoudnessLargestSample)));
    return "Samples of the source that are not numbers or lie beyond +" + std::to_string(boundDbfs) +
           " dBFS, written as silence: " + std::to_string(count);
}

} // namespace

bool AudioFileGroup::finishOutputs(const float* summary, std::int32_t count, const HostJobSettings& jobSettings,
                                   FinishReport* report)
{
    bool placed = summary != nullptr && count == kSummaryValueCount;
    FinishReport finished;
    std::vector<std::string> unplaced;
    for (auto& [member, output] : outputs_)
    {
        const auto input = inputs_.find(member);
        if (!placed || input == inputs_.end())
        {
            // Nothing to name it by.
            if (output.handle != nullptr)
                sf_close(output.handle);
            output.handle = nullptr;
            unplaced.push_back(output.temporaryPath);
            placed = false;
            continue;
        }
        if (!finishOutput(input->second, output, summary, jobSettings, finished))
        {
            unplaced.push_back(output.temporaryPath);
            placed = false;
        }
    }
    for (const std::string& temporary : unplaced)
    {
        if (jobSettings.watchMode)
        {
            calls_.removeFile(temporary.c_str());
        }
        else
        {
            keepTemporary(temporary);
            finished.keptTemporaries.push_back(temporary);
        }
    }
    outputs_.clear();
    // The plug-in reads such a sample as silence and writes it so; the summary's warning word says
    // that it met some, and the user learns how many.
    if (damagedRead_ > 0)
        addNotice(finished.notice, damagedSamplesNotice(damagedRead_));
    if (report != nullptr)
        *report = std::move(finished);
    return placed;
}

bool AudioFileGroup::finishOutput(const InputFile& input, OutputFile& output, const float* summary,
                                  const HostJobSettings& jobSettings, FinishReport& report)
{
    if (output.handle != nullptr)
    {
        sf_close(output.handle);
        output.handle = nullptr;
    }
    const std::string& temporary = output.temporaryPath;

    // Another file may have taken the source's name during the job, or none may have it any more
    // (the source, or its folder, renamed or removed): the metadata then comes from the file
    // processed, through the descriptor kept open since.
    const SourceFate fate = sourceFateOf(input.path, input.identity, input.keptDescriptor);
    const bool sourceChanged = fate != SourceFate::Unchanged;
    MetadataSource source{input.path, {}, input.identity};
    if (sourceChanged && input.keptDescriptor >= 0)
        source.openPath = descriptorPath(input.keptDescriptor);
    std::string metadataFailure;
    const bool metadataWritten =
        !carriesWaveMetadata(input.info.format) ||
        transferMetadata(source, temporary, loudnessFieldsFromSummary(summary, jobSettings.updateBwf),
                         &metadataFailure);
    const auto fail = [&report](const std::string& cause) {
        if (report.failure.empty())
            report.failure = cause;
        return false;
    };
    if (!outputMatchesInput(temporary, input.info))
        return fail("the output does not read back as its source's audio: " + temporary);

    const std::string folder = outputFolderFor(input.path, jobSettings);
    if (folder.empty())
        return fail("no destination folder is set");
    std::string name = buildOutputName(input.path, summary, jobSettings.addDescriptors, jobSettings.addWarning);
    // An output without its source's metadata and loudness values is not a complete result, and
    // its name must not pass for one.
    if (!metadataWritten)
        name = withWarningPrefix(name);
    const std::string destination = joinPath(folder, name);

    std::string placeFailure;
    const PlacementOutcome outcome =
        placeFile(temporary, destination, jobSettings.ifFileExists,
                  [this](dev_t device, ino_t inode) { return isGroupFile(device, inode); }, nullptr, calls_,
                  outputExtension(input.path).size(), &placeFailure);
    if (outcome == PlacementOutcome::Failed)
        return fail(placeFailure.empty() ? "the copy failed: " + destination : placeFailure);
    if (sourceChanged)
        report.changedSources.push_back(input.path);
    // A source that merely has another name now (its folder renamed, say) needs no word: the output
    // is from it, and it is still there.
    const std::string sourceName = groupBaseName(input.path, false);
    if (fate == SourceFate::Replaced)
        addNotice(report.notice, "Source replaced during processing, the output is from the file read: " + sourceName);
    else if (fate == SourceFate::Removed)
        addNotice(report.notice, "Source removed during processing, the output is from the file read: " + sourceName);
    if (outcome == PlacementOutcome::KeptExisting)
    {
        report.keptExisting = true;
        addNotice(report.notice, "Result not stored, the name exists: " + name);
    }
    else if (!metadataWritten)
    {
        report.metadataMissing = true;
        addNotice(report.notice,
                  "Metadata could not be written: " + (metadataFailure.empty() ? "the save failed" : metadataFailure));
    }
    ::unlink(temporary.c_str());
    return true;
}
