/*
 * Parses a LIST/INFO chunk into one item node per sub-chunk, with the item texts kept in the
 * shared infoFields. Insert creates a new item from those fields on demand.
 */
#include "Riff_WAVE_INFO.h"

#include "ChunkExceptions.h"
#include "Riff_WAVE_INFO_xxxx.h"

void Riff_WAVE_INFO::Read()
{
    Chunk_Global& global = *owner_;
    // A field set already present means a list was read before, since this method creates one for
    // the first list.
    if (global.infoFields)
    {
        throw exception_valid("2 INFO chunks");
    }
    global.infoFields.emplace();
    while (readPosition() < payloadEnd())
    {
        ChunkHeader header;
        readHeader(header);
        auto item = std::make_unique<Riff_WAVE_INFO_xxxx>(owner_);
        item->readChunk(header);
        children_.push_back(std::move(item));
        // The list counts as modified or resized as soon as any item header says so.
        modified_ = modified_ || header.modified;
        resized_ = resized_ || header.resized;
    }
    // Fillers are dropped only after the loop, so the read position still moves past them.
    std::erase_if(children_, [](const std::unique_ptr<Riff_Base>& child) { return isFillerCode(child->code()); });
}

std::size_t Riff_WAVE_INFO::Insert(ChunkCode code)
{
    const std::optional<Chunk_Fields>& fields = owner_->infoFields;
    // No field set or an empty value means there is nothing to hold, and the child count tells the
    // caller that nothing was inserted.
    if (!fields || fields->valueOf(Riff_WAVE_INFO_xxxx::fieldKey(code)).empty())
    {
        return children_.size();
    }
    auto item = std::make_unique<Riff_WAVE_INFO_xxxx>(owner_);
    item->initialiseAsNew(level_ + 1, 0, code);
    // Modify fills the payload from the field and may still mark the item removed, in which case
    // the item is discarded.
    item->Modify();
    if (item->removed())
    {
        return children_.size();
    }
    children_.push_back(std::move(item));
    return children_.size() - 1;
}
