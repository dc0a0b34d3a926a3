/*
 * Provides two libsndfile checks on an encoding. firstFramesRead decodes up to the first 1024
 * frames of an already opened source. encodingRoundTrips writes 7 frames in a given format into a
 * byte vector through virtual I/O, reopens it for reading and compares the header it reads back.
 * The memory callbacks share one MemoryFile, whose position each call moves.
 */
#include "AudioEncodingProbe.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Frames read from a source's start; enough for a decoder to meet its first packet.
constexpr sf_count_t kProbeReadFrames = 1024;
// Frames written by the round trip: fewer than any block of a block-coded encoding.
constexpr sf_count_t kProbeWriteFrames = 7;
// Both probes refuse a channel count outside 1 to 8, which also bounds their sample buffers.
constexpr int kMaxProbeChannels = 8;

// A file in memory for libsndfile's virtual I/O.
struct MemoryFile
{
    std::vector<char> bytes;
    sf_count_t position = 0;
};

MemoryFile& memoryOf(void* user)
{
    return *static_cast<MemoryFile*>(user);
}

sf_count_t memoryLength(void* user)
{
    return static_cast<sf_count_t>(memoryOf(user).bytes.size());
}

sf_count_t memorySeek(sf_count_t offset, int whence, void* user)
{
    MemoryFile& file = memoryOf(user);
    // Any whence other than SEEK_SET and SEEK_CUR counts from the end. A position before 0 is
    // clamped to 0, and one past the end is kept.
    const sf_count_t base = whence == SEEK_SET   ? 0
                            : whence == SEEK_CUR ? file.position
                                                 : static_cast<sf_count_t>(file.bytes.size());
    file.position = std::max<sf_count_t>(0, base + offset);
    return file.position;
}

sf_count_t memoryRead(void* destination, sf_count_t count, void* user)
{
    MemoryFile& file = memoryOf(user);
    const sf_count_t available = static_cast<sf_count_t>(file.bytes.size()) - file.position;
    // For example, with 100 bytes, position 90 and count 32, only 10 bytes are copied. At or past
    // the end, nothing is copied and 0 is returned.
    const sf_count_t copied = std::clamp<sf_count_t>(count, 0, std::max<sf_count_t>(0, available));
    if (copied > 0)
        std::memcpy(destination, file.bytes.data() + file.position, static_cast<std::size_t>(copied));
    file.position += copied;
    return copied;
}

sf_count_t memoryWrite(const void* source, sf_count_t count, void* user)
{
    MemoryFile& file = memoryOf(user);
    // Writing after a seek past the end grows the vector, and resize zero-fills the gap.
    const auto end = static_cast<std::size_t>(file.position + count);
    if (file.bytes.size() < end)
        file.bytes.resize(end);
    std::memcpy(file.bytes.data() + file.position, source, static_cast<std::size_t>(count));
    file.position += count;
    return count;
}

sf_count_t memoryTell(void* user)
{
    return memoryOf(user).position;
}

} // namespace

bool firstFramesRead(SNDFILE* file, const SF_INFO& info)
{
    if (info.channels <= 0 || info.channels > kMaxProbeChannels)
        return false;
    // The buffer is sized for 1024 frames even when fewer are read.
    std::vector<float> samples(static_cast<std::size_t>(kProbeReadFrames * info.channels));
    // A 300-frame source reads 300 frames. An empty source reads none and passes if libsndfile
    // reports no error.
    const sf_count_t wanted = std::min<sf_count_t>(kProbeReadFrames, info.frames);
    const sf_count_t got = sf_readf_float(file, samples.data(), wanted);
    return sf_error(file) == SF_ERR_NO_ERROR && (wanted == 0 || got > 0);
}

bool encodingRoundTrips(const SF_INFO& info)
{
    if (info.channels <= 0 || info.channels > kMaxProbeChannels)
        return false;
    SF_VIRTUAL_IO io{memoryLength, memorySeek, memoryRead, memoryWrite, memoryTell};
    MemoryFile memory;
    SF_INFO written{};
    written.samplerate = info.samplerate;
    written.channels = info.channels;
    written.format = info.format;
    // The writer's header takes exactly the source's format, rate and channels. Any format
    // libsndfile cannot write fails here.
    SNDFILE* writer = sf_open_virtual(&io, SFM_WRITE, &written, &memory);
    if (writer == nullptr)
        return false;
    // A quiet ramp: any encoding takes it.
    std::vector<float> samples(static_cast<std::size_t>(kProbeWriteFrames * info.channels));
    // The values step by 0.01 from 0 to 0.15 and repeat every 16 samples, across the interleaved
    // channels.
    for (std::size_t index = 0; index < samples.size(); ++index)
        samples[index] = 0.01f * static_cast<float>(index % 16);
    const sf_count_t framesWritten = sf_writef_float(writer, samples.data(), kProbeWriteFrames);
    // Closing flushes the header and any buffered samples into `memory`, so both must succeed
    // before it is read back.
    const bool closed = sf_close(writer) == 0;
    if (!closed || framesWritten != kProbeWriteFrames)
        return false;

    // The writer left the position at the end, so it is rewound before the same callbacks read the
    // bytes back.
    memory.position = 0;
    SF_INFO read{};
    SNDFILE* reader = sf_open_virtual(&io, SFM_READ, &read, &memory);
    if (reader == nullptr)
        return false;
    // Only the header is compared: the reader is closed before any sample is read. Its frames,
    // format and channels must equal what was written.
    sf_close(reader);
    // The job's output is checked the same way after its pass (format and frames as its source's).
    return read.frames == kProbeWriteFrames && read.format == info.format && read.channels == info.channels;
}
