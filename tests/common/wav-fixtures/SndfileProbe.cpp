/*
 * Opens a file with libsndfile, copies its header facts into a SndfileProbe, and reads at most
 * maxFrames interleaved frames converted to 16-bit.
 */
#include "SndfileProbe.h"

#include <algorithm>
#include <sndfile.h>

SndfileProbe probeWithSndfile(const std::string& path, std::int64_t maxFrames)
{
    SndfileProbe probe;
    SF_INFO info = {};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr)
    {
        // With a null handle, sf_strerror reports why the last sf_open failed.
        probe.error = sf_strerror(nullptr);
        return probe;
    }
    probe.opened = true;
    probe.channels = info.channels;
    probe.sampleRate = info.samplerate;
    probe.frames = info.frames;
    probe.format = info.format;
    const std::int64_t framesToRead = std::min<std::int64_t>(info.frames, maxFrames);
    probe.samples.resize(static_cast<std::size_t>(framesToRead * info.channels));
    const sf_count_t read = sf_readf_short(file, probe.samples.data(), framesToRead);
    // Shrinks to what was actually read. For example, 2 channels with 600 of 1000 frames read
    // leaves 1200 samples.
    probe.samples.resize(static_cast<std::size_t>(read * info.channels));
    sf_close(file);
    return probe;
}
