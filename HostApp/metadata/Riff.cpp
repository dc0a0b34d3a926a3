/*
 * Builds the root of a chunk tree. It owns the tree's Chunk_Global, parses the file's top-level
 * chunks into child nodes (using the WAVE node class for a WAVE form) and finds that form again
 * for callers.
 */
#include "Riff.h"

#include "ChunkExceptions.h"
#include "Riff_WAVE.h"

Riff::Riff()
    : Riff(std::make_unique<Chunk_Global>())
{
}

// global.get() is read before global is moved into global_; base classes are built before members,
// so the base stores the pointer first.
Riff::Riff(std::unique_ptr<Chunk_Global> global)
    : Riff_Base(global.get())
    , global_(std::move(global))
{
}

// global_ is destroyed before the base's children_, so the children are cleared here while the
// Chunk_Global they point at still exists.
Riff::~Riff()
{
    // The nodes point at the Chunk_Global; they go first.
    children_.clear();
}

void Riff::Read()
{
    FileStatus status;
    if (!owner_->inputFile.status(status))
    {
        throw exception_read();
    }
    owner_->identityAsRead = FileIdentity::of(status);
    while (readPosition() < payloadEnd())
    {
        ChunkHeader header;
        readHeader(header);
        std::unique_ptr<Riff_Base> node;
        if (header.containerId != 0 && header.code == ChunkCodes::wave)
        {
            node = std::make_unique<Riff_WAVE>(owner_);
        }
        else
        {
            node = std::make_unique<Riff_Base>(owner_);
        }
        node->readChunk(header);
        children_.push_back(std::move(node));
        // Any child that needs rewriting or resizing makes the root need it too.
        modified_ = modified_ || header.modified;
        resized_ = resized_ || header.resized;
    }
}

Riff_Base* Riff::waveForm()
{
    return const_cast<Riff_Base*>(static_cast<const Riff&>(*this).waveForm());
}

const Riff_Base* Riff::waveForm() const
{
    for (const std::unique_ptr<Riff_Base>& child : children())
    {
        if (child->containerId() != 0 && child->code() == ChunkCodes::wave)
        {
            return child.get();
        }
    }
    return nullptr;
}
