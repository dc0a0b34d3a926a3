// Where the audio of a RIFF WAVE file lies by its own header, read without libsndfile: libsndfile
// quietly reads a data chunk that claims more bytes than the file holds as if it ended with the
// file, so a file cut short (or still being written) would pass as a shorter, complete one.
//
// Threads: any thread. Never throws.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

struct WavDataChunk
{
    std::uint64_t fileBytes = 0;      // the file's size
    std::uint32_t riffSizeField = 0;  // the RIFF header's size field, as stored
    std::uint64_t audioOffset = 0;    // where the data chunk's payload begins
    std::uint32_t dataSizeField = 0;  // the data chunk's size field, as stored

    // The payload the data chunk declares runs past the end of the file.
    bool endsBeyondFile() const { return audioOffset + dataSizeField > fileBytes; }
    // Both size fields still hold what a writer stores until it knows the sizes (0, or all bits
    // set when it streams). A finished file, even one without audio, has a non-zero RIFF size.
    bool holdsPlaceholderSizes() const;
    // The file is incomplete: cut short, or not finished by its writer.
    bool isTruncated() const { return endsBeyondFile() || holdsPlaceholderSizes(); }
};

// The data chunk of the RIFF WAVE file at path (chunks walked from the start, pad bytes of odd
// sizes skipped), or nothing when the file does not open, is no RIFF WAVE file (RF64, RIFX, W64,
// AIFF and others included), or has no data chunk header before the file ends.
std::optional<WavDataChunk> readWavDataChunk(const std::string& path);
