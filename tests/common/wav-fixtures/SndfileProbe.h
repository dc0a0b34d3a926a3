#pragma once

#include <cstdint>
#include <string>
#include <vector>

// What libsndfile, an independent reader, makes of a file.
struct SndfileProbe
{
    bool opened = false;
    std::string error; // libsndfile's text when it refused the file
    int channels = 0;
    int sampleRate = 0;
    std::int64_t frames = 0;
    int format = 0;               // SF_FORMAT_* container and subtype bits
    std::vector<std::int16_t> samples; // the first frames, interleaved, read as 16-bit
};

// Opens path with libsndfile and reads up to maxFrames frames as 16-bit samples.
SndfileProbe probeWithSndfile(const std::string& path, std::int64_t maxFrames = 1 << 20);
