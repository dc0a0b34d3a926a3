#pragma once

#include "Chunk_Global.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The in-place finish of a save: the head (everything before the audio, exactly
// as long as the audio's offset D) and the tail (everything after it) laid out
// in headBuffer and tailBuffer are written over the file the tree was read
// from. The audio is neither read nor written, and neither are the parts of
// long zero runs (fillers) that are zero in the file already, so a sparse
// file keeps its holes.
//
// The bytes about to be overwritten are kept first. The tail goes first (it
// may have to extend the file, the likeliest write to fail), then the head,
// then everything is synced. When any step fails, the kept bytes are written
// back and the file cut to its old size; the text of the exception_write says
// whether that restore worked (", the original content was restored") or not
// (", file may be CORRUPTED").
class InPlaceRewrite
{
public:
    // A stretch of the file, in bytes.
    struct Range
    {
        std::uint64_t offset = 0;
        std::uint64_t size = 0;
    };

    // The most bytes under zero runs that may need clearing (and keeping) for
    // an in-place save; beyond it the save writes a new file instead.
    static constexpr std::uint64_t largestClearedBytes = 16u << 20;

    // Where the zero runs of the laid-out head and tail cover bytes of the
    // file (of fileSizeBytes, read through the tree's input file) that are
    // not zero: what an in-place save must clear. Reads the covered bytes in
    // blocks of at most a mebibyte. None when more than largestClearedBytes
    // would have to be cleared. Throws exception_read when a read fails.
    static std::optional<std::vector<Range>> rangesToClear(Chunk_Global& global, std::uint64_t fileSizeBytes);

    // global: the tree's state after the layout, with dataPlace present;
    // cleared: what rangesToClear gave.
    InPlaceRewrite(Chunk_Global& global, std::vector<Range> cleared);

    // Closes the input file and rewrites the file named fileName through
    // outputFile, which is closed again on return. Throws exception_write:
    // "Can not open input file in read/write mode", "File changed since it
    // was read" (nothing written), or a write failure with the restore's
    // outcome; exception_read when the bytes to keep cannot be read (nothing
    // written).
    void run();

private:
    struct Kept
    {
        std::uint64_t offset = 0;
        std::vector<std::uint8_t> bytes; // the file's bytes there before the save
    };

    void keep(std::uint64_t offset, std::uint64_t size);
    // Writes the runs of laidOut from startOffset on (zero runs only where
    // cleared says so); a failure restores and throws with the text given.
    void writeRuns(const LaidOutBytes& laidOut, std::uint64_t startOffset, const char* seekFailure,
                   const char* writeFailure);
    [[noreturn]] void fail(const std::string& what);
    bool restore();
    bool writeAt(std::uint64_t offsetBytes, const std::vector<std::uint8_t>& bytes);
    bool readAt(std::uint64_t offsetBytes, std::vector<std::uint8_t>& bytes);

    Chunk_Global& global_;
    Plain_File& file_;
    std::uint64_t audioOffset_; // D: where the audio begins, and the head's size
    std::uint64_t audioEnd_;    // where the tail begins
    std::vector<Range> cleared_;
    std::uint64_t originalSizeBytes_ = 0;
    std::vector<Kept> kept_; // in file order
};
