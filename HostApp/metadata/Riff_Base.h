#pragma once

#include "ChunkCodes.h"
#include "Chunk_Global.h"
#include "Wide_Text.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

// Bytes of a chunk's header: its id and its 32-bit size.
constexpr std::uint64_t chunkHeaderBytes = 8;

// One chunk header as parsed, handed from the parent that read it to the node
// that takes it over (Riff_Base::readChunk), and back with the node's flags.
struct ChunkHeader
{
    std::int64_t headerOffset = -1; // file offset of the header; -1 when unknown
    unsigned level = 0;             // 0 root, 1 form, 2 chunk in the form, 3 item in LIST/INFO
    ChunkCode containerId = 0;      // RIFF, RF64 or LIST for a container, else 0
    ChunkCode code = 0;             // list type of a container, id of any other chunk
    std::uint64_t size = 0;         // payload size in bytes (a container's without its list type)
    // Where the bytes this chunk may occupy end: the end of its parent's payload,
    // never beyond the end of the file.
    std::uint64_t limitOffset = 0;
    bool modified = false; // the node must be rewritten (set by the header itself or by the node)
    bool resized = false;  // sizes below the node changed

    // The header the root is parsed with: no header in the file, the whole file as payload.
    static ChunkHeader forRoot(std::uint64_t fileSizeBytes);
};

// A node of the chunk tree of one WAV file, and the base of every node class.
// A plain Riff_Base keeps its chunk verbatim: the payload is loaded into memory
// and written back unchanged. The node classes of the chunk kinds the engine
// understands turn their payload into field values of the tree's Chunk_Global
// (Read) and back (Modify).
//
// Parsing treats every byte of the file as hostile: each size is checked
// against what is left of its parent and of the real file before anything is
// allocated or skipped, so no payload outgrows the file and the read position
// only ever moves forward.
//
// A tree belongs to one thread at a time. Parsing and field changes throw
// exception_read, exception_read_chunk or exception_valid (ChunkExceptions.h);
// after a failure the tree is incomplete but can be destroyed safely. Writing
// throws exception_write or exception_read and leaves the file as it was.
class Riff_Base
{
public:
    using Children = std::vector<std::unique_ptr<Riff_Base>>;

    // A node with no chunk yet, belonging to the tree of owner (not owned).
    explicit Riff_Base(Chunk_Global* owner);

    // A deep copy of source and its subtree as plain nodes of the tree of owner:
    // level, header size, container id, code, payload and the three flags are
    // copied; the copy has no place in any file (header offset -1, cursor 0).
    // Carries a verbatim chunk of one file into the tree of another.
    Riff_Base(const Riff_Base& source, Chunk_Global* owner);

    Riff_Base(const Riff_Base&) = delete;
    Riff_Base& operator=(const Riff_Base&) = delete;

    // --- The five operations of every node class, in this order ---------------

    virtual ~Riff_Base();
    // Parses the payload once the header is known (readChunk has set the node up
    // and the read position is at the payload). Here: a verbatim chunk; its code
    // is listed in verbatimChunkIds and its payload loaded, except for fillers,
    // which are skipped (they are dropped from the tree anyway).
    virtual void Read();
    // Rebuilds the payload from the field values, or marks the node removed when
    // it has nothing left to hold. Here: nothing.
    virtual void Modify();
    // Creates a child for code and returns its index, or the child count when
    // none was made. Here: none.
    virtual std::size_t Insert(ChunkCode code);
    // Writes the payload through writeBytes. Here: the payload is copied from
    // the input file in blocks of 32 KiB (exception_read when the file cannot
    // be read or ends early); a node made in memory writes its payload buffer.
    virtual void Write();

    // --- Parsing ----------------------------------------------------------------

    // Sets this node up from header, lets it parse itself (Read), checks its pad
    // byte and moves the read position past the chunk. An odd payload followed
    // by a letter or a space (or by the end of the file) has lost its pad byte:
    // "padding", or with allowPaddingCorrection the node is accepted, marked
    // modified and resized and paddingCorrected is set. Hands the node's flags
    // back in header. Throws "no WAV header" when the end of the file is reached
    // before any WAVE form.
    void readChunk(ChunkHeader& header);

    // Parses the next chunk header inside this node at the current read position
    // into header (level one below this node). Returns true or throws:
    // "small" (no room for a header or list type in this node), "truncated" (the
    // chunk reaches past this node or the file), "no RIFF/RF64 header" (the file
    // does not start with a form). RF64 data sizes come from ds64; aXML is read as axml.
    bool readHeader(ChunkHeader& header);

    // Loads the payload into memory from the cursor to its end, then sets the
    // cursor to 0. A payload larger than the rest of the file is "truncated"; one
    // that cannot be allocated throws exception_read_chunk "non-audio data
    // exceeds available memory".
    void readPayload();

    // Applies pending field values along a path of codes below this node (a 0
    // ends the path; a code matches only a chunk of its kind: WAVE a RIFF/RF64
    // form, INFO a LIST, bext and the other chunks of fields a plain chunk,
    // any other code a chunk of that code): the node at the end of
    // the path runs Modify; a missing node on the way is created by Insert when
    // its parent can make one. Flags rise to the top; a node that became
    // removed is unlinked, and a parent left without children becomes removed
    // in turn.
    void modifyPath(ChunkCode id1, ChunkCode id2 = 0, ChunkCode id3 = 0);

    // --- Writing ---------------------------------------------------------------------
    // A save runs on a parsed tree whose input file is open for reading: the
    // file handler calls computeSize on the root when it wants the size, then
    // writeFile on the root once. Sizes are in bytes.

    // The node's total size in the file: header, payload and pad byte. A node
    // whose sizes changed (resized) adds up its children. On the WAVE form it
    // lays out the FLLR fillers afresh: before the audio, one of D - sum - 28
    // bytes so that the audio keeps its offset D (none when D - 28 < sum <= D,
    // 16384 bytes to spare when the chunks before the audio outgrew D), and at
    // the end one that keeps the form at its size as read. The root has no
    // header: its size is the file's.
    std::uint64_t computeSize();

    // Writes the node and its subtree. On the root: nothing when the tree is
    // unchanged; otherwise the whole file, in place around the audio when the
    // layout allows it, else through a new temporary file that replaces the
    // original. Returns once the file on disk is complete and synced; throws
    // exception_write (or exception_read when the input file cannot be read)
    // and then leaves the original file as it was, and no temporary file
    // behind. A form grown beyond 4 GiB becomes RF64 with a ds64 chunk first.
    void writeFile();

    // The one output path of every node: appends to the head or tail buffer
    // while the file is laid out, or writes to the temporary file while the
    // audio is copied into it. Throws exception_write.
    void writeBytes(const void* bytes, std::size_t countBytes);
    // The same for countBytes zero bytes, which the head and tail hold as a
    // count when there are many.
    void writeZeros(std::uint64_t countBytes);

    // --- The payload cursor -------------------------------------------------------
    // Each operation works at the cursor and moves it past the field. A field
    // that would pass the end of the payload moves the cursor to the end and
    // counts as empty: reads give 0 or empty text, writes write nothing.

    // countBytes bytes as 8-bit text, cut at the first zero byte.
    std::string readFixedText(std::size_t countBytes);
    // countBytes zero bytes with the UTF-8 form of text written over them, cut to
    // fit. The cut falls between characters only, so a long text reads back as
    // its longest fitting beginning rather than as an invalid, empty field.
    void writeFixedText(std::size_t countBytes, std::u16string_view text);
    // The same with text already in the bytes to store (UTF-8 or as read).
    void writeFixedBytes(std::size_t countBytes, std::string_view bytes);
    // Eight bytes, little-endian.
    void writeUInt64(std::uint64_t value);
    // Sixteen bytes, the most significant first.
    void writeUInt128(UInt128 value);
    // Unsigned integers of 1, 2, 4 or 8 bytes, little-endian.
    template <class Unsigned>
    Unsigned readUInt();
    template <class Unsigned>
    void writeUInt(Unsigned value);
    // Raw bytes.
    void writeFieldBytes(const std::uint8_t* bytes, std::size_t countBytes);
    std::uint64_t cursor() const { return cursor_; }
    void setCursor(std::uint64_t offsetBytes) { cursor_ = offsetBytes; }

    // --- The node -------------------------------------------------------------------

    Chunk_Global* owner() const { return owner_; }
    const Children& children() const { return children_; }
    void appendChild(std::unique_ptr<Riff_Base> child) { children_.push_back(std::move(child)); }
    // Appends a child made in memory (a chunk carried over from another file)
    // and marks this node modified and resized, so that a save lays it out
    // and writes it with the new child.
    void appendNewChild(std::unique_ptr<Riff_Base> child);

    std::int64_t headerOffset() const { return headerOffset_; }
    unsigned level() const { return level_; }
    std::uint64_t headerSize() const { return headerSize_; }
    ChunkCode containerId() const { return containerId_; }
    ChunkCode code() const { return code_; }
    std::uint64_t payloadSize() const { return payloadSize_; }
    const std::vector<std::uint8_t>& payload() const { return payload_; }

    bool modified() const { return modified_; }
    bool removed() const { return removed_; }
    bool resized() const { return resized_; }

    // Gives a node made in memory its place in the tree: level, container id and
    // code, no header in the input file, and modified and resized so that it is
    // always written from memory.
    void initialiseAsNew(unsigned level, ChunkCode containerId, ChunkCode code);

    // The characters of a code as UTF-8 text ("fmt " keeps its space; "(empty)" for 0).
    static std::string codeText(ChunkCode code);

protected:
    // The file offset just after the payload (before any pad byte).
    std::uint64_t payloadEnd() const;
    // The size of the file being parsed; exception_read when it cannot be told.
    std::uint64_t fileEnd() const;
    // The read position of the input file; exception_read when it cannot be told.
    std::uint64_t readPosition() const;
    void seekTo(std::uint64_t offsetBytes) const;
    // Reads exactly countBytes or throws exception_read.
    void readExactly(void* bytes, std::size_t countBytes) const;
    // Four bytes as a code, first byte most significant.
    ChunkCode readCode() const;

    // The payload from the cursor onwards as raw bytes, or null (cursor at the
    // end) when countBytes would pass its end.
    const std::uint8_t* takeField(std::size_t countBytes);
    std::uint8_t* takeWritableField(std::size_t countBytes);

    // The whole payload as text: cut at the first zero byte, decoded from UTF-8.
    std::u16string payloadText() const;
    // The whole payload cut at the first zero byte.
    std::string_view payloadBytesToZero() const;
    // The payload becomes exactly the UTF-8 bytes of value (no terminating zero)
    // and the node is marked modified and resized; an empty value marks it removed.
    void storeTextPayloadOrRemove(std::u16string_view value);
    // The same with the bytes to store.
    void storeBytesPayloadOrRemove(std::string_view bytes);
    // The whole-payload text chunks (axml, iXML, _PMX): refuses a second chunk
    // with duplicateText, loads the payload and stores its text under key in the
    // record, which it creates.
    void readWholeTextChunk(std::optional<Chunk_Fields> Chunk_Global::*record, const std::string& key,
                            const std::string& duplicateText);
    // Rebuilds such a chunk from its record, or removes it when the value is empty.
    void modifyWholeTextChunk(std::optional<Chunk_Fields> Chunk_Global::*record, const std::string& key);

    // Writing: the payload buffer, its full size; countBytes bytes from the
    // input file's current position (exception_read when it ends early).
    void writePayloadFromMemory();
    void copyInputBytes(std::uint64_t countBytes);

    // Replaces the payload; payload size follows, cursor 0.
    void replacePayload(std::vector<std::uint8_t> bytes);
    // A payload that is not held in memory (a filler's zeros): its size only.
    void setPayloadSize(std::uint64_t sizeBytes) { payloadSize_ = sizeBytes; }
    void markModifiedAndResized();
    void markRemoved() { removed_ = true; }

    Chunk_Global* owner_;
    Children children_;
    std::int64_t headerOffset_ = -1;    // file offset of the header; -1 for a node made in memory
    unsigned level_ = 0;                // 0 root, 1 form, 2 chunk in the form, 3 item in LIST/INFO
    std::uint64_t headerSize_ = 8;      // 8, or 12 for a container (the list type counts as header)
    ChunkCode containerId_ = 0;         // RIFF, RF64 or LIST for a container, else 0
    ChunkCode code_ = 0;                // list type of a container, id of any other chunk
    std::vector<std::uint8_t> payload_; // the payload in memory (empty for data and containers)
    std::uint64_t cursor_ = 0;          // offset in the payload of the next cursor operation
    std::uint64_t payloadSize_ = 0;     // bytes, without pad; a container's without its list type
    bool modified_ = false;             // must be rewritten from its parts
    bool removed_ = false;              // has become empty; its parent unlinks it
    bool resized_ = false;              // sizes below changed; the size is recomputed from the children
    // While parsing: where the bytes of this chunk may end (its parent's end,
    // within the file); a size taken from elsewhere (ds64) is checked against it.
    std::uint64_t limitOffset_ = 0;

private:
    bool isWaveForm() const;
    // The sizes of the form's children, with the fillers laid out afresh.
    std::uint64_t layOutFormChildren();
    // The root's part of writeFile.
    void writeRoot();
    // Moves bext and LIST/INFO behind the audio while the chunks before it do
    // not fit in front of the audio offset (metadataAfterData).
    void makeRoomForData();
    // Turns a form beyond 4 GiB into RF64 and brings an RF64 form's ds64 up to
    // date; returns the form's total size.
    std::uint64_t prepareRf64(std::uint64_t totalSize);
    void writeHeader(std::uint64_t totalSize, bool payloadWrittenWhole);
};

template <class Unsigned>
Unsigned Riff_Base::readUInt()
{
    static_assert(std::is_unsigned_v<Unsigned>);
    const std::uint8_t* field = takeField(sizeof(Unsigned));
    Unsigned value = 0;
    for (std::size_t index = 0; field != nullptr && index < sizeof(Unsigned); ++index)
    {
        value |= static_cast<Unsigned>(static_cast<Unsigned>(field[index]) << (8 * index));
    }
    return value;
}

template <class Unsigned>
void Riff_Base::writeUInt(Unsigned value)
{
    static_assert(std::is_unsigned_v<Unsigned>);
    std::uint8_t* field = takeWritableField(sizeof(Unsigned));
    for (std::size_t index = 0; field != nullptr && index < sizeof(Unsigned); ++index)
    {
        field[index] = static_cast<std::uint8_t>(value >> (8 * index));
    }
}
