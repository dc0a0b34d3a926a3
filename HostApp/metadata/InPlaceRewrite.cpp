#include "InPlaceRewrite.h"

#include "ChunkExceptions.h"

#include <new>

namespace
{
// Closes the file however the rewrite ends.
class CloseOnExit
{
public:
    explicit CloseOnExit(Plain_File& file)
        : file_(file)
    {
    }
    ~CloseOnExit() { file_.close(); }

    CloseOnExit(const CloseOnExit&) = delete;
    CloseOnExit& operator=(const CloseOnExit&) = delete;

private:
    Plain_File& file_;
};
} // namespace

InPlaceRewrite::InPlaceRewrite(Chunk_Global& global)
    : global_(global)
    , file_(global.outputFile)
    , audioOffset_(global.dataPlace.value().payloadOffset)
    , audioEnd_(global.dataPlace.value().payloadOffset + global.dataPlace.value().payloadSize)
{
}

void InPlaceRewrite::run()
{
    global_.inputFile.close();
    if (!file_.open(global_.fileName, Plain_File::readWriteMode))
    {
        throw exception_write("Can not open input file in read/write mode");
    }
    const CloseOnExit closeOnExit(file_);

    // The path is opened again: it must still lead to the file that was parsed.
    FileStatus status;
    if (!file_.status(status))
    {
        throw exception_read();
    }
    if (!global_.isFileAsRead(status) || status.sizeBytes < audioEnd_)
    {
        throw exception_write(fileChangedSinceReadText);
    }
    originalSizeBytes_ = status.sizeBytes;
    try
    {
        keptHead_.resize(static_cast<std::size_t>(audioOffset_));
        keptTail_.resize(static_cast<std::size_t>(originalSizeBytes_ - audioEnd_));
    }
    catch (const std::bad_alloc&)
    {
        throw exception_write();
    }
    if (!readAt(0, keptHead_) || !readAt(audioEnd_, keptTail_))
    {
        throw exception_read();
    }

    if (!file_.seek(audioEnd_))
    {
        fail("Can not seek input file");
    }
    if (!file_.write(global_.tailBuffer.data(), global_.tailBuffer.size()))
    {
        fail("Can not write the file");
    }
    if (!writeAt(0, global_.headBuffer))
    {
        fail("Can not write input file");
    }
    if (!file_.sync())
    {
        fail("Can not sync the file");
    }
    // A failure to close after a successful sync loses nothing: the bytes are
    // on the storage device already.
}

void InPlaceRewrite::fail(const std::string& what)
{
    const bool restored = restore();
    throw exception_write(what + (restored ? ", the original content was restored" : ", file may be CORRUPTED"));
}

bool InPlaceRewrite::restore()
{
    return writeAt(0, keptHead_) && writeAt(audioEnd_, keptTail_) && file_.truncate(originalSizeBytes_) && file_.sync();
}

bool InPlaceRewrite::writeAt(std::uint64_t offsetBytes, const std::vector<std::uint8_t>& bytes)
{
    return file_.seek(offsetBytes) && file_.write(bytes.data(), bytes.size());
}

bool InPlaceRewrite::readAt(std::uint64_t offsetBytes, std::vector<std::uint8_t>& bytes)
{
    if (!file_.seek(offsetBytes))
    {
        return false;
    }
    std::size_t done = 0;
    while (done < bytes.size())
    {
        const std::optional<std::size_t> read = file_.read(bytes.data() + done, bytes.size() - done);
        if (!read || *read == 0)
        {
            return false;
        }
        done += *read;
    }
    return true;
}
