/*
 * Parses the WAVE form by reading each child's header in turn and creating the node class for its
 * code. Each child then reads itself, and its modified and resized flags are folded into the form.
 * A ds64 chunk replaces the form's payload size with riffSize - 4 after checking it against the
 * file and the bytes already read. Fillers are dropped once reading ends. Insert adds a new
 * metadata chunk, placing INFO and bext just after fmt and the others at the end.
 */
#include "Riff_WAVE.h"

#include "ChunkExceptions.h"
#include "Riff_WAVE_INFO.h"
#include "Riff_WAVE_MD5_.h"
#include "Riff_WAVE__PMX.h"
#include "Riff_WAVE_axml.h"
#include "Riff_WAVE_bext.h"
#include "Riff_WAVE_data.h"
#include "Riff_WAVE_ds64.h"
#include "Riff_WAVE_fmt_.h"
#include "Riff_WAVE_iXML.h"

#include <algorithm>

namespace
{
// The node class for a chunk inside the form, by its code.
std::unique_ptr<Riff_Base> createChild(ChunkCode containerId, ChunkCode code, Chunk_Global* owner)
{
    // LIST-INFO is matched before the general container case below, which would otherwise take it.
    if (containerId == ChunkCodes::list && code == ChunkCodes::info)
    {
        return std::make_unique<Riff_WAVE_INFO>(owner);
    }
    if (containerId != 0)
    {
        return std::make_unique<Riff_Base>(owner); // any other list is kept verbatim
    }
    switch (code)
    {
    case ChunkCodes::md5:
        return std::make_unique<Riff_WAVE_MD5_>(owner);
    case ChunkCodes::xmp:
        return std::make_unique<Riff_WAVE__PMX>(owner);
    case ChunkCodes::axml:
        return std::make_unique<Riff_WAVE_axml>(owner);
    case ChunkCodes::bext:
        return std::make_unique<Riff_WAVE_bext>(owner);
    case ChunkCodes::data:
        return std::make_unique<Riff_WAVE_data>(owner);
    case ChunkCodes::ds64:
        return std::make_unique<Riff_WAVE_ds64>(owner);
    case ChunkCodes::fmt:
        return std::make_unique<Riff_WAVE_fmt_>(owner);
    case ChunkCodes::ixml:
        return std::make_unique<Riff_WAVE_iXML>(owner);
    default:
        return std::make_unique<Riff_Base>(owner);
    }
}
} // namespace

void Riff_WAVE::Read()
{
    Chunk_Global& global = *owner_;
    // Only one form per file is accepted. The flag also lets readChunk tell whether a form was
    // read at all.
    if (global.waveFormRead)
    {
        throw exception_valid("2 WAVE chunks");
    }
    global.waveFormRead = true;
    // Layout later pads the form back up to this size so that an in-place save covers the old
    // tail.
    global.waveSizeAsRead = payloadSize_;

    // payloadEnd follows payloadSize_, so a ds64 chunk read inside the loop moves this bound.
    while (readPosition() < payloadEnd())
    {
        ChunkHeader header;
        readHeader(header);
        std::unique_ptr<Riff_Base> child = createChild(header.containerId, header.code, owner_);
        child->readChunk(header);
        const bool isDs64 = child->containerId() == 0 && child->code() == ChunkCodes::ds64;
        children_.push_back(std::move(child));
        modified_ = modified_ || header.modified;
        resized_ = resized_ || header.resized;

        if (isDs64)
        {
            // The form's real size. It must hold what has been read so far and
            // fit in the file; otherwise the read position would jump backwards
            // or the audio that follows would not be there.
            const std::uint64_t formSize = global.ds64Values->riffSize - 4; // ds64 refuses riffSize below 4
            const std::uint64_t payloadStart = payloadEnd() - payloadSize_;
            const std::uint64_t position = readPosition();
            const std::uint64_t fileSize = fileEnd();
            if (payloadStart > fileSize || formSize > fileSize - payloadStart)
            {
                throw exception_valid("truncated");
            }
            // Example: the payload starts at 12 and the position is 80, so 68 bytes have been
            // read. A riffSize of 40 gives formSize 36, which is below 68 and is refused.
            if (formSize < position - payloadStart)
            {
                throw exception_valid("riffSize");
            }
            payloadSize_ = formSize;
            global.waveSizeAsRead = formSize;
        }
    }

    // Layout inserts fresh fillers around the chunks that remain.
    std::erase_if(children_, [](const std::unique_ptr<Riff_Base>& child) { return isFillerCode(child->code()); });
}

std::size_t Riff_WAVE::Insert(ChunkCode code)
{
    ChunkCode containerId = 0;
    bool besideFmt = false;
    switch (code)
    {
    case ChunkCodes::info:
        containerId = ChunkCodes::list;
        besideFmt = true;
        break;
    case ChunkCodes::bext:
        besideFmt = true;
        break;
    case ChunkCodes::md5:
    case ChunkCodes::xmp:
    case ChunkCodes::axml:
    case ChunkCodes::ixml:
        break;
    default:
        // Returning the current size, which is one past the last child, signals that nothing was
        // inserted.
        return children_.size();
    }
    std::unique_ptr<Riff_Base> node = createChild(containerId, code, owner_);
    node->initialiseAsNew(level_ + 1, containerId, code);
    node->Modify();
    // A node that marks itself removed on Modify is discarded, and the result again means no
    // insertion.
    if (node->removed())
    {
        return children_.size();
    }

    std::size_t index = children_.size();
    // When metadata is kept after the audio, these chunks are appended instead of going before it.
    if (besideFmt && !owner_->metadataAfterData)
    {
        const auto fmt = std::find_if(children_.begin(), children_.end(),
                                      [](const std::unique_ptr<Riff_Base>& child)
                                      { return child->containerId() == 0 && child->code() == ChunkCodes::fmt; });
        if (fmt != children_.end())
        {
            index = static_cast<std::size_t>(fmt - children_.begin()) + 1;
        }
    }
    children_.insert(children_.begin() + static_cast<std::ptrdiff_t>(index), std::move(node));
    return index;
}
