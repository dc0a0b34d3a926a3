#include "Riff_Base.h"

#include "ChunkExceptions.h"
#include "InPlaceRewrite.h"
#include "Riff_WAVE_FLLR.h"
#include "Riff_WAVE_ds64.h"
#include "TemporaryFileRewrite.h"

#include <algorithm>
#include <new>
#include <utility>

namespace
{
// The largest value of a 32-bit size field; in an RF64 file it also means
// "the real size is in the ds64 chunk".
constexpr std::uint64_t largestSizeField = 0xFFFFFFFF;

// Between the end of the chunks before the audio and the audio itself, when the
// form starts the file: the form's own 12-byte header (id, size, WAVE), the
// filler's 8-byte header and the data chunk's 8-byte header. A filler of
// D - sum - 28 bytes keeps the audio at offset D.
constexpr std::uint64_t fillerToAudioBytes = 12 + 8 + 8;

// The filler left before the audio when the chunks before it outgrew the
// audio's offset and the file is rewritten anyway: room for the next edits
// (a longer coding history, a few INFO texts) to be saved in place.
constexpr std::uint64_t spareFillerBytes = 16384;

// Bytes copied from the input file at a time.
constexpr std::size_t copyBlockBytes = 32768;

bool isChunk(const Riff_Base& node, ChunkCode code)
{
    return node.containerId() == 0 && node.code() == code;
}

// Every filler in a parsed form was dropped while reading, so an FLLR chunk
// there is one the writer laid out on an earlier call.
bool isFiller(const Riff_Base& node)
{
    return isChunk(node, ChunkCodes::fllr);
}

std::unique_ptr<Riff_Base> makeFiller(Chunk_Global* owner, unsigned level, std::uint64_t payloadBytes)
{
    try
    {
        return std::make_unique<Riff_WAVE_FLLR>(owner, level, payloadBytes);
    }
    catch (const std::bad_alloc&)
    {
        throw exception_write();
    }
}

void putCode(std::uint8_t* bytes, ChunkCode code)
{
    for (int index = 0; index < 4; ++index)
    {
        bytes[index] = static_cast<std::uint8_t>(code >> (24 - 8 * index));
    }
}

void putSize(std::uint8_t* bytes, std::uint64_t size)
{
    for (int index = 0; index < 4; ++index)
    {
        bytes[index] = static_cast<std::uint8_t>(size >> (8 * index));
    }
}

// Frees the buffers of one save when it ends, however it ends, and restores the
// switches that steer writeBytes.
class SaveStateReset
{
public:
    explicit SaveStateReset(Chunk_Global& global)
        : global_(global)
    {
        reset();
    }
    ~SaveStateReset() { reset(); }

    SaveStateReset(const SaveStateReset&) = delete;
    SaveStateReset& operator=(const SaveStateReset&) = delete;

private:
    void reset()
    {
        global_.headBuffer.clear();
        global_.tailBuffer.clear();
        global_.afterData = false;
        global_.inPlaceAllowed = true;
    }

    Chunk_Global& global_;
};

// Sends writeBytes to the output file for as long as it lives.
class DirectOutput
{
public:
    explicit DirectOutput(Chunk_Global& global)
        : global_(global)
        , previous_(global.inPlaceAllowed)
    {
        global_.inPlaceAllowed = false;
    }
    ~DirectOutput() { global_.inPlaceAllowed = previous_; }

    DirectOutput(const DirectOutput&) = delete;
    DirectOutput& operator=(const DirectOutput&) = delete;

private:
    Chunk_Global& global_;
    bool previous_;
};
} // namespace

bool Riff_Base::isWaveForm() const
{
    return level_ == 1 && containerId_ != 0 && code_ == ChunkCodes::wave;
}

std::uint64_t Riff_Base::computeSize()
{
    // A changed container adds up its children, as writeFile then writes them
    // one by one; otherwise the node is written whole as it stands. A childless
    // container (a LIST copied verbatim from another file) keeps its 12-byte
    // header with the list type.
    const bool fromChildren = (resized_ || modified_) && !children_.empty();
    if (!fromChildren)
    {
        return headerSize_ + payloadSize_ + payloadSize_ % 2;
    }
    std::uint64_t sum = 0;
    if (isWaveForm())
    {
        sum = layOutFormChildren();
    }
    else
    {
        for (const std::unique_ptr<Riff_Base>& child : children_)
        {
            sum += child->computeSize();
        }
    }
    // The root is the file itself, which has no header.
    return level_ == 0 ? sum : sum + headerSize_;
}

std::uint64_t Riff_Base::layOutFormChildren()
{
    const Chunk_Global& global = *owner_;
    // The end filler of an earlier call is laid out afresh, like the one before
    // the audio: the chunks before it may have changed size since.
    while (!children_.empty() && isFiller(*children_.back()))
    {
        children_.pop_back();
    }

    std::uint64_t sum = 0; // total size of the children before the current one
    for (std::size_t index = 0; index < children_.size(); ++index)
    {
        if (isFiller(*children_[index]) && index + 1 < children_.size() &&
            isChunk(*children_[index + 1], ChunkCodes::data))
        {
            children_.erase(children_.begin() + static_cast<std::ptrdiff_t>(index));
        }

        if (index > 0 && isChunk(*children_[index], ChunkCodes::data) && !isFiller(*children_[index - 1]) &&
            global.dataPlace)
        {
            const std::uint64_t audioOffset = global.dataPlace->payloadOffset;
            std::optional<std::uint64_t> fillerBytes;
            if (sum <= audioOffset && audioOffset - sum >= fillerToAudioBytes)
            {
                fillerBytes = audioOffset - sum - fillerToAudioBytes;
            }
            else if (sum > audioOffset)
            {
                fillerBytes = spareFillerBytes;
            }
            if (fillerBytes)
            {
                std::unique_ptr<Riff_Base> filler = makeFiller(owner_, children_[index]->level(), *fillerBytes);
                sum += filler->computeSize();
                children_.insert(children_.begin() + static_cast<std::ptrdiff_t>(index), std::move(filler));
                ++index;
            }
        }

        Riff_Base& child = *children_[index];
        sum += child.computeSize();
        if (index + 1 == children_.size() && !isFiller(child) && sum < global.waveSizeAsRead)
        {
            // The form keeps its size as read, so that the tail of an in-place
            // save covers the old one; a gap too small for a filler header
            // gets an empty filler and the form grows by up to 8 bytes.
            const std::uint64_t gap = global.waveSizeAsRead - sum;
            children_.push_back(
                makeFiller(owner_, child.level(), gap >= chunkHeaderBytes ? gap - chunkHeaderBytes : 0));
        }
    }
    return sum;
}

void Riff_Base::writeFile()
{
    if (level_ == 0)
    {
        writeRoot();
        return;
    }
    std::uint64_t totalSize = computeSize();
    if (isWaveForm())
    {
        totalSize = prepareRf64(totalSize);
    }
    const bool payloadWrittenWhole = !modified_ || children_.empty();
    writeHeader(totalSize, payloadWrittenWhole);
    if (!payloadWrittenWhole)
    {
        for (const std::unique_ptr<Riff_Base>& child : children_)
        {
            child->writeFile();
        }
        return;
    }
    Write();
    if (payloadSize_ % 2 == 1)
    {
        const std::uint8_t padByte = 0;
        writeBytes(&padByte, 1);
    }
}

std::uint64_t Riff_Base::prepareRf64(std::uint64_t totalSize)
{
    Chunk_Global& global = *owner_;
    if (totalSize > largestSizeField && !global.ds64Values)
    {
        containerId_ = ChunkCodes::rf64;
        global.isRf64 = true;
        // The audio's size is known before the chunk is first built: its
        // sample count is derived from it only while the count is unknown.
        global.ds64Values.emplace();
        if (global.dataPlace)
        {
            global.ds64Values->dataSize = global.dataPlace->payloadSize;
        }
        auto ds64 = std::make_unique<Riff_WAVE_ds64>(owner_);
        ds64->initialiseAsNew(level_ + 1, 0, ChunkCodes::ds64);
        ds64->Modify();
        children_.insert(children_.begin(), std::move(ds64));
        markModifiedAndResized();
        totalSize = computeSize();
    }
    if (containerId_ != ChunkCodes::rf64 || !modified_)
    {
        return totalSize;
    }
    const auto found =
        std::find_if(children_.begin(), children_.end(),
                     [](const std::unique_ptr<Riff_Base>& child) { return isChunk(*child, ChunkCodes::ds64); });
    if (found == children_.end() || !global.ds64Values)
    {
        return totalSize;
    }
    // The sizes of an RF64 form are brought up to date on every save, also when
    // the form fits 32 bits: readers take them from ds64 rather than from the
    // headers. The rebuilt payload has 28 bytes, which may differ from the
    // one read, so the size is taken again after it.
    Riff_Base& ds64 = **found;
    if (global.dataPlace)
    {
        global.ds64Values->dataSize = global.dataPlace->payloadSize;
    }
    ds64.Modify();
    totalSize = computeSize();
    global.ds64Values->riffSize = totalSize - chunkHeaderBytes;
    ds64.Modify();
    return totalSize;
}

void Riff_Base::writeHeader(std::uint64_t totalSize, bool payloadWrittenWhole)
{
    std::uint8_t header[12];
    if (containerId_ != 0)
    {
        // The size field counts the list type and the content, not the pad byte.
        const std::uint64_t padBytes = payloadWrittenWhole ? payloadSize_ % 2 : 0;
        const std::uint64_t contentBytes = totalSize - chunkHeaderBytes - padBytes;
        std::uint64_t sizeField = contentBytes;
        if (isWaveForm() && containerId_ == ChunkCodes::rf64 && totalSize > largestSizeField)
        {
            sizeField = largestSizeField;
        }
        else if (contentBytes > largestSizeField)
        {
            throw exception_write("Block size is too big");
        }
        putCode(header, containerId_);
        putSize(header + 4, sizeField);
        putCode(header + 8, code_);
        writeBytes(header, 12);
        return;
    }
    std::uint64_t sizeField = payloadSize_;
    if (payloadSize_ > largestSizeField)
    {
        if (level_ != 2 || code_ != ChunkCodes::data)
        {
            throw exception_write("Block size is too big");
        }
        sizeField = largestSizeField; // the audio's size is in ds64
    }
    putCode(header, code_);
    putSize(header + 4, sizeField);
    writeBytes(header, 8);
}

void Riff_Base::writeRoot()
{
    if (!modified_)
    {
        return;
    }
    Chunk_Global& global = *owner_;
    const SaveStateReset reset(global);

    // Nothing is laid out, let alone written, for a file other than the one the
    // tree describes: its audio would be copied from the wrong place.
    FileStatus status;
    if (!global.inputFile.status(status))
    {
        throw exception_read();
    }
    if (!global.isFileAsRead(status))
    {
        throw exception_write(fileChangedSinceReadText);
    }
    if (global.metadataAfterData)
    {
        makeRoomForData();
    }

    try
    {
        // The buffers grow with what is written, not with the audio's offset:
        // the head of a file whose audio follows a huge filler is mostly a
        // count of zeros.
        for (const std::unique_ptr<Riff_Base>& child : children_)
        {
            child->writeFile();
        }
    }
    catch (const std::bad_alloc&)
    {
        throw exception_write();
    }
    if (!global.dataPlace)
    {
        throw exception_write();
    }

    const DataPlace place = *global.dataPlace;
    const std::uint64_t audioEnd = place.payloadOffset + place.payloadSize;
    // In place when the audio keeps its offset and the new tail covers the old
    // one (a longer tail extends the file).
    global.inPlacePossible = global.headBuffer.size() == place.payloadOffset && audioEnd <= status.sizeBytes &&
                             global.tailBuffer.size() >= status.sizeBytes - audioEnd;
    if (global.inPlacePossible)
    {
        // Fillers that would have to overwrite much that is not zero yet
        // (and keep it for a restore) go into a new file instead.
        std::optional<std::vector<InPlaceRewrite::Range>> cleared =
            InPlaceRewrite::rangesToClear(global, status.sizeBytes);
        global.inPlacePossible = cleared.has_value();
        if (cleared)
        {
            InPlaceRewrite(global, std::move(*cleared)).run();
            return;
        }
    }
    TemporaryFileRewrite(global).run(
        [this, &global, place]
        {
            const DirectOutput direct(global);
            if (!global.inputFile.seek(place.payloadOffset))
            {
                throw exception_write("Can not seek input file");
            }
            copyInputBytes(place.payloadSize);
        });
}

void Riff_Base::makeRoomForData()
{
    const std::string notFound = "Should never happen, please contact the developper (data chunk not found)";
    const auto form = std::find_if(children_.begin(), children_.end(),
                                   [](const std::unique_ptr<Riff_Base>& child) { return child->isWaveForm(); });
    if (form == children_.end() || !owner_->dataPlace)
    {
        throw exception_write(notFound);
    }
    Riff_Base& wave = **form;
    Children& chunks = wave.children_;
    // The data chunk's header begins 8 bytes before the audio.
    const std::uint64_t audioOffset = owner_->dataPlace->payloadOffset;
    const std::uint64_t dataHeaderOffset = audioOffset >= chunkHeaderBytes ? audioOffset - chunkHeaderBytes : 0;
    for (;;)
    {
        const auto data =
            std::find_if(chunks.begin(), chunks.end(),
                         [](const std::unique_ptr<Riff_Base>& child) { return isChunk(*child, ChunkCodes::data); });
        if (data == chunks.end())
        {
            throw exception_write(notFound);
        }
        // Fillers do not count: they are laid out afresh around what stays.
        std::uint64_t headBytes = wave.headerSize_;
        for (auto chunk = chunks.begin(); chunk != data; ++chunk)
        {
            if (!isFiller(**chunk))
            {
                headBytes += (*chunk)->computeSize();
            }
        }
        // Room for a filler header in front of the data header, or an exact fit.
        if (headBytes + chunkHeaderBytes <= dataHeaderOffset || headBytes == dataHeaderOffset)
        {
            return;
        }
        const auto movable =
            std::find_if(std::make_reverse_iterator(data), chunks.rend(),
                         [](const std::unique_ptr<Riff_Base>& child)
                         {
                             return (child->containerId() == ChunkCodes::list && child->code() == ChunkCodes::info) ||
                                    isChunk(*child, ChunkCodes::bext);
                         });
        if (movable == chunks.rend())
        {
            return;
        }
        const auto moved = std::prev(movable.base());
        std::unique_ptr<Riff_Base> chunk = std::move(*moved);
        chunks.erase(moved);
        chunks.push_back(std::move(chunk));
        wave.markModifiedAndResized();
        markModifiedAndResized();
    }
}

void Riff_Base::writeBytes(const void* bytes, std::size_t countBytes)
{
    Chunk_Global& global = *owner_;
    if (!global.inPlaceAllowed)
    {
        if (!global.outputFile.write(bytes, countBytes))
        {
            throw exception_write();
        }
        return;
    }
    if (!global.dataPlace)
    {
        throw exception_write(); // no audio to lay the file out around
    }
    LaidOutBytes& buffer = global.afterData ? global.tailBuffer : global.headBuffer;
    try
    {
        buffer.append(bytes, countBytes);
    }
    catch (const std::bad_alloc&)
    {
        throw exception_write();
    }
    catch (const std::length_error&)
    {
        throw exception_write();
    }
}

void Riff_Base::writeZeros(std::uint64_t countBytes)
{
    Chunk_Global& global = *owner_;
    if (global.inPlaceAllowed && global.dataPlace)
    {
        try
        {
            (global.afterData ? global.tailBuffer : global.headBuffer).appendZeros(countBytes);
        }
        catch (const std::bad_alloc&)
        {
            throw exception_write();
        }
        return;
    }
    static constexpr std::uint8_t zeros[4096] = {};
    while (countBytes > 0)
    {
        const std::size_t part = static_cast<std::size_t>(std::min<std::uint64_t>(countBytes, sizeof zeros));
        writeBytes(zeros, part);
        countBytes -= part;
    }
}

void Riff_Base::Write()
{
    if (headerOffset_ < 0)
    {
        writePayloadFromMemory(); // made in memory: it has no bytes in the input file
        return;
    }
    if (!owner_->inputFile.seek(static_cast<std::uint64_t>(headerOffset_) + headerSize_))
    {
        throw exception_read();
    }
    copyInputBytes(payloadSize_);
}

void Riff_Base::writePayloadFromMemory()
{
    // A size without the bytes behind it would describe a file that is not there.
    if (payload_.size() != payloadSize_)
    {
        throw exception_write();
    }
    if (!payload_.empty())
    {
        writeBytes(payload_.data(), payload_.size());
    }
}

void Riff_Base::copyInputBytes(std::uint64_t countBytes)
{
    std::vector<std::uint8_t> block(static_cast<std::size_t>(std::min<std::uint64_t>(countBytes, copyBlockBytes)));
    while (countBytes > 0)
    {
        const std::size_t wanted = static_cast<std::size_t>(std::min<std::uint64_t>(countBytes, block.size()));
        const std::optional<std::size_t> read = owner_->inputFile.read(block.data(), wanted);
        // A file that ends early was shortened behind the parser's back.
        if (!read || *read == 0)
        {
            throw exception_read();
        }
        writeBytes(block.data(), *read);
        countBytes -= *read;
    }
}
