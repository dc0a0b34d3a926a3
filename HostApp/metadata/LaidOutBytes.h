#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class Plain_File;

// The bytes a save lays out before or after the audio (the head or the tail):
// runs of bytes held in memory and runs of zero bytes held only as a count.
// A filler in front of audio that sits behind a gigabyte of padding is then a
// number, not a gigabyte of memory; zero runs shorter than largeZeroRunBytes
// are kept as bytes, so that ordinary heads stay one block.
//
// A plain value type; one object belongs to one save on one thread.
class LaidOutBytes
{
public:
    // Zero runs from this length on are held as a count.
    static constexpr std::uint64_t largeZeroRunBytes = 1u << 20;

    struct Run
    {
        std::uint64_t offset = 0;        // from the start of the laid-out bytes
        std::vector<std::uint8_t> bytes; // the run's bytes, or empty for zeros
        std::uint64_t zeroBytes = 0;     // the length of a run of zeros
        std::uint64_t size() const { return bytes.empty() ? zeroBytes : bytes.size(); }
    };

    // Appends countBytes bytes; std::bad_alloc when they do not fit in memory.
    void append(const void* bytes, std::size_t countBytes);
    // Appends countBytes zero bytes.
    void appendZeros(std::uint64_t countBytes);

    std::uint64_t size() const { return sizeBytes_; }
    bool empty() const { return sizeBytes_ == 0; }
    const std::vector<Run>& runs() const { return runs_; }
    void clear();

    // Writes the bytes into file from its offset startOffset on: runs of bytes
    // are written, runs of zeros are skipped with a seek, which leaves a hole
    // in a new file. When the last run is skipped the file is extended to the
    // end of it. Returns false when a call fails.
    bool writeIntoNewFile(Plain_File& file, std::uint64_t startOffset) const;

private:
    std::vector<Run> runs_;
    std::uint64_t sizeBytes_ = 0;
};
