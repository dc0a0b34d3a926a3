#pragma once

#include "Chunk_Global.h"

#include <cstdint>
#include <string>
#include <vector>

// The in-place finish of a save: the head (everything before the audio, exactly
// as long as the audio's offset D) and the tail (everything after it) laid out
// in headBuffer and tailBuffer are written over the file the tree was read
// from. The audio is neither read nor written.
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
    // global: the tree's state after the layout, with dataPlace present.
    explicit InPlaceRewrite(Chunk_Global& global);

    // Closes the input file and rewrites the file named fileName through
    // outputFile, which is closed again on return. Throws exception_write:
    // "Can not open input file in read/write mode", "File changed since it
    // was read" (nothing written), or a write failure with the restore's
    // outcome; exception_read when the bytes to keep cannot be read (nothing
    // written).
    void run();

private:
    [[noreturn]] void fail(const std::string& what);
    bool restore();
    bool writeAt(std::uint64_t offsetBytes, const std::vector<std::uint8_t>& bytes);
    bool readAt(std::uint64_t offsetBytes, std::vector<std::uint8_t>& bytes);

    Chunk_Global& global_;
    Plain_File& file_;
    std::uint64_t audioOffset_; // D: where the audio begins, and the head's size
    std::uint64_t audioEnd_;    // where the tail begins
    std::uint64_t originalSizeBytes_ = 0;
    std::vector<std::uint8_t> keptHead_; // the file's bytes [0, D) before the save
    std::vector<std::uint8_t> keptTail_; // the file's bytes after the audio before the save
};
