#pragma once

#include "Riff_Base.h"

#include <memory>

// The root of a chunk tree: the file itself. It has no header in the file;
// parsed with ChunkHeader::forRoot its payload is the whole file, read as
// level-1 chunks (the RIFF or RF64 form). The root creates the tree's
// Chunk_Global and destroys it, and with it both files, after the whole tree.
class Riff : public Riff_Base
{
public:
    Riff();
    ~Riff() override;

    // Records which file is being read (identityAsRead), then reads the level-1
    // chunks: a form of type WAVE becomes a Riff_WAVE, anything else is kept
    // verbatim.
    void Read() override;

    // The WAVE form (RIFF or RF64), or null when the file has none.
    Riff_Base* waveForm();
    const Riff_Base* waveForm() const;

    Chunk_Global& global() { return *global_; }
    const Chunk_Global& global() const { return *global_; }

private:
    explicit Riff(std::unique_ptr<Chunk_Global> global);

    std::unique_ptr<Chunk_Global> global_;
};
