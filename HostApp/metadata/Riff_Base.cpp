/*
 * Holds the behaviour shared by chunk tree nodes: copying a subtree into another tree, reading a
 * verbatim chunk, walking a path of codes to apply field changes, and storing text payloads. Field
 * values live in the Chunk_Global each node points to. Reads fill it, and Modify calls reached
 * through modifyPath rebuild payloads from it. The modified, resized and removed flags rise from a
 * changed node to its ancestors.
 */
#include "Riff_Base.h"

#include "ChunkExceptions.h"

#include <algorithm>
#include <utility>

namespace
{
// Whether a child is the chunk a path code names: the form a RIFF or RF64
// container, LIST/INFO a LIST container, a chunk of fields a plain chunk. A
// plain chunk that happens to be called "INFO", or a list of type "bext",
// holds none of the fields the path applies.
bool isOnPath(const Riff_Base& child, ChunkCode code)
{
    if (child.code() != code)
    {
        return false;
    }
    switch (code)
    {
    case ChunkCodes::wave:
        return child.containerId() == ChunkCodes::riff || child.containerId() == ChunkCodes::rf64;
    case ChunkCodes::info:
        return child.containerId() == ChunkCodes::list;
    case ChunkCodes::bext:
    case ChunkCodes::ds64:
    case ChunkCodes::md5:
    case ChunkCodes::xmp:
    case ChunkCodes::axml:
    case ChunkCodes::ixml:
        return child.containerId() == 0;
    default:
        return true;
    }
}
} // namespace

// The root has no header in the file (its offset stays -1), so both its payload and its limit run
// to the file size.
ChunkHeader ChunkHeader::forRoot(std::uint64_t fileSizeBytes)
{
    ChunkHeader header;
    header.size = fileSizeBytes;
    header.limitOffset = fileSizeBytes;
    return header;
}

Riff_Base::Riff_Base(Chunk_Global* owner)
    : owner_(owner)
{
}

Riff_Base::Riff_Base(const Riff_Base& source, Chunk_Global* owner)
    : owner_(owner)
    , headerOffset_(-1)
    , level_(source.level_)
    , headerSize_(source.headerSize_)
    , containerId_(source.containerId_)
    , code_(source.code_)
    , payload_(source.payload_)
    , cursor_(0)
    , payloadSize_(source.payloadSize_)
    , modified_(source.modified_)
    , removed_(source.removed_)
    , resized_(source.resized_)
{
    children_.reserve(source.children_.size());
    for (const std::unique_ptr<Riff_Base>& child : source.children_)
    {
        // Each child is copied as a plain Riff_Base, whatever its class, so the copy keeps its
        // bytes verbatim and its Modify does nothing.
        children_.push_back(std::make_unique<Riff_Base>(*child, owner));
    }
}

Riff_Base::~Riff_Base() = default;

void Riff_Base::Read()
{
    if (isFillerCode(code_))
    {
        return; // readChunk skips it; it is dropped from the tree afterwards
    }
    owner_->verbatimChunkIds.push_back(codeText(code_));
    readPayload();
}

void Riff_Base::Modify() {}

std::size_t Riff_Base::Insert(ChunkCode)
{
    // Returning the child count is the signal modifyPath reads as "nothing created".
    return children_.size();
}

void Riff_Base::modifyPath(ChunkCode id1, ChunkCode id2, ChunkCode id3)
{
    // The path ends at its first 0. For example, root.modifyPath(WAVE, bext) calls
    // form.modifyPath(bext, 0, 0), which calls bext.modifyPath(0, 0, 0), which runs bext's Modify.
    if (id1 == 0)
    {
        Modify();
        return;
    }
    const auto found = std::find_if(children_.begin(), children_.end(),
                                    [id1](const std::unique_ptr<Riff_Base>& child) { return isOnPath(*child, id1); });
    std::size_t index = static_cast<std::size_t>(found - children_.begin());
    if (found == children_.end())
    {
        index = Insert(id1);
        // Insert made no child, so there is nothing to modify further down this path.
        if (index >= children_.size())
        {
            return;
        }
        // A newly inserted child changes this node's layout, so both flags are set.
        markModifiedAndResized();
    }
    Riff_Base& child = *children_[index];
    child.modifyPath(id2, id3, 0);
    // Flags are taken from the child before any erase, because erasing would leave the child
    // reference dangling.
    modified_ = modified_ || child.modified_;
    resized_ = resized_ || child.resized_;
    if (child.removed_)
    {
        markModifiedAndResized();
        children_.erase(children_.begin() + static_cast<std::ptrdiff_t>(index));
        // A parent emptied this way is marked removed, so its own parent unlinks it in turn.
        if (children_.empty())
        {
            removed_ = true;
        }
    }
}

void Riff_Base::appendNewChild(std::unique_ptr<Riff_Base> child)
{
    children_.push_back(std::move(child));
    markModifiedAndResized();
}

void Riff_Base::initialiseAsNew(unsigned level, ChunkCode containerId, ChunkCode code)
{
    level_ = level;
    containerId_ = containerId;
    code_ = code;
    headerSize_ = containerId != 0 ? 12 : 8;
    headerOffset_ = -1;
    cursor_ = 0;
    markModifiedAndResized();
}

std::string Riff_Base::codeText(ChunkCode code)
{
    return Wide_Text::toUtf8(Wide_Text::fromCode(code));
}

std::string_view Riff_Base::payloadBytesToZero() const
{
    // For a payload of 'a','b',0,'c' the view is "ab"; a payload with no zero byte is taken whole.
    const auto zero = std::find(payload_.begin(), payload_.end(), std::uint8_t{0});
    return std::string_view(reinterpret_cast<const char*>(payload_.data()),
                            static_cast<std::size_t>(zero - payload_.begin()));
}

std::u16string Riff_Base::payloadText() const
{
    return Wide_Text::fromUtf8(payloadBytesToZero());
}

void Riff_Base::storeTextPayloadOrRemove(std::u16string_view value)
{
    storeBytesPayloadOrRemove(Wide_Text::toUtf8(value));
}

void Riff_Base::storeBytesPayloadOrRemove(std::string_view bytes)
{
    // An empty value leaves the chunk nothing to hold; its parent unlinks it in modifyPath.
    if (bytes.empty())
    {
        markRemoved();
        return;
    }
    replacePayload(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    markModifiedAndResized();
}

void Riff_Base::readWholeTextChunk(std::optional<Chunk_Fields> Chunk_Global::*record, const std::string& key,
                                   const std::string& duplicateText)
{
    std::optional<Chunk_Fields>& fields = owner_->*record;
    // A second chunk of the same kind is refused, so the record always comes from exactly one
    // chunk.
    if (fields)
    {
        throw exception_valid(duplicateText);
    }
    readPayload();
    // emplace starts an empty record; the text stored is cut at the payload's first zero byte.
    fields.emplace()[key] = payloadText();
}

void Riff_Base::modifyWholeTextChunk(std::optional<Chunk_Fields> Chunk_Global::*record, const std::string& key)
{
    const std::optional<Chunk_Fields>& fields = owner_->*record;
    // A missing record gives empty text, which removes the chunk.
    storeTextPayloadOrRemove(fields ? fields->valueOf(key) : std::u16string());
}

void Riff_Base::replacePayload(std::vector<std::uint8_t> bytes)
{
    payload_ = std::move(bytes);
    payloadSize_ = payload_.size();
    cursor_ = 0;
}

void Riff_Base::markModifiedAndResized()
{
    modified_ = true;
    resized_ = true;
}
