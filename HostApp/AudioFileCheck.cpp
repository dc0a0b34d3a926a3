#include "AudioFileCheck.h"

#include "AudioEncodingProbe.h"
#include "WavDataChunk.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

namespace {

bool isAcceptedContainer(int format)
{
    switch (format & SF_FORMAT_TYPEMASK)
    {
    case SF_FORMAT_WAV:
    case SF_FORMAT_WAVEX:
    case SF_FORMAT_W64:
    case SF_FORMAT_AIFF:
        return true;
    default:
        return false;
    }
}

bool isRiffWave(int format)
{
    const int container = format & SF_FORMAT_TYPEMASK;
    return container == SF_FORMAT_WAV || container == SF_FORMAT_WAVEX;
}

bool isAcceptedChannelCount(int channels)
{
    return channels == 1 || channels == 2 || channels == 6;
}

bool isAcceptedRate(int samplerate)
{
    return samplerate == 44100 || samplerate == 48000 || samplerate == 96000;
}

// libsndfile's name of one container or encoding code, or "" when it has none.
std::string formatName(int code)
{
    SF_FORMAT_INFO query{};
    query.format = code;
    if (sf_command(nullptr, SFC_GET_FORMAT_INFO, &query, sizeof(query)) != 0 || query.name == nullptr)
        return {};
    return query.name;
}

std::string formatPartName(int code)
{
    const std::string name = formatName(code);
    return name.empty() ? name : name + "; ";
}

// The user's line for a stream that streamRefusalReason refuses.
std::string streamRefusalExplanation(const SF_INFO& info)
{
    if (!isAcceptedContainer(info.format))
    {
        const std::string name = formatName(info.format & SF_FORMAT_TYPEMASK);
        return (name.empty() ? std::string("This format") : name) + " is not supported (WAV, W64, AIFF)";
    }
    if (!isAcceptedRate(info.samplerate))
        return "Sample rate " + std::to_string(info.samplerate) + " Hz is not supported (44100, 48000, 96000)";
    return std::to_string(info.channels) + " channels: only mono, stereo and 5.1";
}

// The user's line for a file that libsndfile does not open, with its error code. The file is
// looked at first: libsndfile says "Format not recognised." of an empty file too, and only
// "System error." of one that cannot be read. *openError: errno when the file does not open
// here either, else 0.
std::string openFailureExplanation(const std::string& path, int libsndfileError, int* openError)
{
    *openError = 0;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
    {
        *openError = errno;
        return "the file cannot be read: " + std::generic_category().message(*openError);
    }
    struct stat status{};
    const bool statusRead = ::fstat(fd, &status) == 0;
    ::close(fd);
    if (statusRead && S_ISREG(status.st_mode) && status.st_size == 0)
        return "the file is empty";
    if (statusRead && S_ISDIR(status.st_mode))
    {
        const std::string trimmed = path.substr(0, path.find_last_not_of('/') + 1);
        return std::filesystem::path(trimmed).filename().string() + " is a folder, and folders are not taken";
    }
    switch (libsndfileError)
    {
    case SF_ERR_UNRECOGNISED_FORMAT:
        return "not an audio file";
    case SF_ERR_SYSTEM:
        return "the file cannot be read";
    case SF_ERR_UNSUPPORTED_ENCODING:
        return "its audio encoding is not supported";
    default:
        return std::string("the audio file is damaged: ") + sf_error_number(libsndfileError);
    }
}

// The user's line for a stream whose encoding a job cannot carry through: named by libsndfile,
// with its read error when the audio did not decode.
std::string encodingExplanation(int format, const std::string& readError)
{
    const std::string name = formatName(format & SF_FORMAT_SUBMASK);
    std::string line = (name.empty() ? std::string("Its") : name) + " encoding is not supported";
    if (!readError.empty())
        line += " (" + readError + ")";
    return line;
}

// The user's line for a truncated WAV.
std::string truncationExplanation(const WavDataChunk& chunk)
{
    if (chunk.endsBeyondFile())
        return "the file is truncated: it holds " + std::to_string(chunk.fileBytes - chunk.audioOffset) + " of the " +
               std::to_string(chunk.dataSizeField) + " audio bytes its header declares";
    return "the file is truncated: its header has not been finished by the program writing it";
}

} // namespace

bool systemMayAllowLater(int error)
{
    return error == EACCES || error == EPERM || error == EMFILE || error == ENFILE || error == ENOMEM;
}

std::string streamRefusalReason(const SF_INFO& info)
{
    if (!isAcceptedContainer(info.format))
        return "Unsupported Format: " + formatDescription(info.format);
    if (!isAcceptedRate(info.samplerate))
        return "Unsupported Sample Rate: " + std::to_string(info.samplerate) + " Hz";
    if (!isAcceptedChannelCount(info.channels))
        return "Unsupported Channels Number: " + std::to_string(info.channels);
    return {};
}

AudioFileVerdict examineAudioFile(const std::string& path)
{
    AudioFileVerdict verdict;
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr)
    {
        const int error = sf_error(nullptr);
        verdict.reason = std::string("LIBSND: ") + sf_error_number(error);
        int openError = 0;
        verdict.explanation = openFailureExplanation(path, error, &openError);
        if (systemMayAllowLater(openError))
            verdict.systemError = openError;
        return verdict;
    }
    verdict.reason = streamRefusalReason(info);
    if (!verdict.reason.empty())
    {
        sf_close(file);
        verdict.explanation = streamRefusalExplanation(info);
        return verdict;
    }
    // A stream that opens may still fail a job half-way: its audio may not decode, or its output
    // could not be written back in the same encoding and length.
    const bool readable = firstFramesRead(file, info);
    const std::string cannotRead = readable ? std::string() : sf_strerror(file);
    sf_close(file);
    if (!readable || !encodingRoundTrips(info))
    {
        verdict.reason = "Unsupported Format: " + formatDescription(info.format);
        verdict.explanation = encodingExplanation(info.format, cannotRead);
        return verdict;
    }
    if (!isRiffWave(info.format))
        return verdict;
    if (const auto chunk = readWavDataChunk(path); chunk && chunk->isTruncated())
    {
        verdict.reason = "Truncated File";
        verdict.explanation = truncationExplanation(*chunk);
        verdict.truncated = true;
    }
    return verdict;
}

bool checkAudioFile(const std::string& path, std::string* reason)
{
    AudioFileVerdict verdict = examineAudioFile(path);
    const bool accepted = verdict.accepted();
    if (reason != nullptr)
        *reason = std::move(verdict.reason);
    return accepted;
}

std::string formatDescription(std::int32_t format)
{
    return formatPartName(format & SF_FORMAT_TYPEMASK) + formatPartName(format & SF_FORMAT_SUBMASK);
}
