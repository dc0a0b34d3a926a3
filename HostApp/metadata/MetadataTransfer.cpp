#include "MetadataTransfer.h"

#include "Bwf_Load_Request.h"
#include "FileSystemCalls.h"
#include "Riff.h"
#include "Riff_WAVE_bext.h"

#include <fcntl.h>

#include <charconv>
#include <cstring>
#include <utility>

namespace
{
// A loudness value as C's "%4.2f" writes it in the C locale: two decimals,
// at least four characters, "inf" and "nan" for values that are not finite
// (which the rules then refuse).
std::string loudnessText(float value)
{
    // A float has at most 39 integer digits; sign, point and decimals fit too.
    char digits[48];
    const std::to_chars_result end =
        std::to_chars(digits, digits + sizeof digits, static_cast<double>(value), std::chars_format::fixed, 2);
    std::string text(digits, end.ptr);
    if (text.size() < 4)
    {
        text.insert(0, 4 - text.size(), ' ');
    }
    return text;
}

// Whether two opened files are one and the same file on disk.
bool isSameFile(const Bwf_File& a, const Bwf_File& b)
{
    const std::optional<FileIdentity>& first = a.tree()->global().identityAsRead;
    const std::optional<FileIdentity>& second = b.tree()->global().identityAsRead;
    return first && second && first->deviceId == second->deviceId && first->inode == second->inode;
}

// The last line of a log, without the file name the handler puts in front.
std::string lastLine(const std::string& log, const std::string& fileName)
{
    std::string line = log;
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
    {
        line.pop_back();
    }
    const std::size_t start = line.find_last_of('\n');
    if (start != std::string::npos)
    {
        line.erase(0, start + 1);
    }
    const std::string prefix = fileName + ": ";
    if (line.starts_with(prefix))
    {
        line.erase(0, prefix.size());
    }
    return line.empty() ? "the save failed" : line;
}

// Why loadChunkFile refused the file at path: the system's reason when it cannot be opened, else
// the handler's reason for the content.
std::string loadFailureCause(const std::string& path, const Bwf_Load_Request& request)
{
    FileSystemCalls& calls = FileSystemCalls::current();
    const SystemCallResult opened = calls.open(path, O_RDONLY | O_CLOEXEC, 0);
    if (!opened.ok())
    {
        return std::strerror(opened.error);
    }
    calls.close(static_cast<int>(opened.value));
    if (request.file == nullptr)
    {
        return "not a regular file";
    }
    std::string reason = request.file->fileErrors.text();
    while (!reason.empty() && reason.back() == '\n')
    {
        reason.pop_back();
    }
    const std::size_t lastLineStart = reason.find_last_of('\n');
    reason = lastLineStart == std::string::npos ? reason : reason.substr(lastLineStart + 1);
    return reason.empty() ? "its content could not be parsed" : reason;
}
} // namespace

bool transferMetadata(const std::string& sourcePath, const std::string& destinationPath,
                      const Bwf_Loudness_Fields& loudness, std::string* failure)
{
    return transferMetadata(MetadataSource{sourcePath, {}, std::nullopt}, destinationPath, loudness, failure);
}

bool transferMetadata(const MetadataSource& sourceFile, const std::string& destinationPath,
                      const Bwf_Loudness_Fields& loudness, std::string* failure)
{
    Bwf_Load_Request source;
    source.openPath = sourceFile.openPath;
    Bwf_Load_Request destination;
    bool sourceLoaded = loadChunkFile(sourceFile.path, source);
    // A stored digest goes to the output only where it describes the output's
    // audio: that takes the digests of both files' audio, read only then.
    const bool sourceHasDigest = sourceLoaded && !source.file->get("MD5Stored").empty();
    if (sourceHasDigest)
    {
        source.generateDataMd5 = true;
        sourceLoaded = loadChunkFile(sourceFile.path, source);
    }
    const bool sourceChanged = sourceLoaded && sourceFile.identity &&
                               source.file->tree()->global().identityAsRead != sourceFile.identity;
    destination.generateDataMd5 = sourceHasDigest;
    const bool destinationLoaded = !sourceChanged && loadChunkFile(destinationPath, destination);
    if (!sourceLoaded || sourceChanged || !destinationLoaded || isSameFile(*source.file, *destination.file))
    {
        if (failure != nullptr)
        {
            const std::string& sourceOpened = sourceFile.openPath.empty() ? sourceFile.path : sourceFile.openPath;
            *failure = !sourceLoaded ? "the source's metadata could not be read: " + loadFailureCause(sourceOpened, source)
                       : sourceChanged ? "the source changed since it was processed"
                       : !destinationLoaded
                           ? "the output could not be opened for its metadata: " + loadFailureCause(destinationPath, destination)
                           : "the source and the output are the same file";
        }
        return false;
    }

    Bwf_File& output = *destination.file;
    const Bwf_Rules rules = Bwf_Rules::requirements();
    // In table order: the translated time reference comes before the time
    // reference, which then ends with the source's exact sample count. Text
    // keeps the source's bytes: what the source holds in Windows-1252 stays so
    // for the programs that read it, and still fits a field it fills.
    for (const auto& field : source.file->listFields())
    {
        output.copyFieldFrom(*source.file, field.first, rules);
    }
    if (loudness.update)
    {
        const std::pair<const char*, float> values[] = {
            {"LoudnessValue", loudness.integratedLoudness},
            {"LoudnessRange", loudness.loudnessRange},
            {"MaxTruePeakLevel", loudness.maxTruePeak},
            {"MaxMomentaryLoudness", loudness.maxMomentaryLoudness},
            {"MaxShortTermLoudness", loudness.maxShortTermLoudness},
        };
        for (const auto& [name, value] : values)
        {
            // A value that cannot be stored (not finite, out of range) leaves
            // the field empty, written as "not measured": the source's value
            // copied above describes the uncorrected audio.
            if (!output.set(name, loudnessText(value), rules))
            {
                output.setCopied(name, "", rules);
            }
        }
    }
    Bwf_File::copyChunksFrom(output, *source.file);
    if (!output.isModified())
    {
        return true; // the output holds the metadata already
    }
    if (!output.save())
    {
        if (failure != nullptr)
        {
            *failure = "the output's metadata could not be written: " + lastLine(output.errorLog.text(), destinationPath);
        }
        return false;
    }
    return true;
}

std::uint64_t metadataGrowthBytes(const std::string& sourcePath)
{
    Bwf_Load_Request source;
    if (!loadChunkFile(sourcePath, source) || source.file->tree() == nullptr ||
        source.file->tree()->waveForm() == nullptr)
    {
        return 0;
    }
    constexpr std::uint64_t headerAndPadBytes = 8 + 1;
    // What the writer may add whatever the source holds: a bext for the
    // loudness values, an MD5 chunk, a ds64 chunk and the spare filler.
    std::uint64_t growth = (headerAndPadBytes + Riff_WAVE_bext::newPayloadBytes) + (headerAndPadBytes + 16) +
                           (headerAndPadBytes + 28) + (headerAndPadBytes + 16384);
    for (const std::unique_ptr<Riff_Base>& chunk : source.file->tree()->waveForm()->children())
    {
        const ChunkCode code = chunk->code();
        if (chunk->containerId() == 0 && (code == ChunkCodes::fmt || code == ChunkCodes::data ||
                                          code == ChunkCodes::ds64 || code == ChunkCodes::peak ||
                                          code == ChunkCodes::levl))
        {
            continue; // the output has its own, or gets none
        }
        const bool text = code == ChunkCodes::bext || code == ChunkCodes::info;
        growth += chunk->headerSize() + 1 + (text ? 3 : 1) * chunk->payloadSize();
    }
    return growth;
}

