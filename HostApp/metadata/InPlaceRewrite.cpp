/*
 * Carries out an in-place save and its undo. rangesToClear reads the file under the laid-out zero
 * runs to find stretches holding nonzero bytes; run then reopens the path for writing, checks it
 * is still the parsed file, keeps the bytes the writes will cover, writes tail then head, and
 * syncs. Each failing write goes through fail, which restores the kept bytes and cuts the file
 * back before throwing. Ranges, kept stretches and tail writes all use absolute file offsets, the
 * tail's shifted by the audio's end.
 */
#include "InPlaceRewrite.h"

#include "ChunkExceptions.h"

#include <algorithm>
#include <new>
#include <utility>

namespace
{
// Bytes read at a time to see whether a stretch under a zero run is zero.
constexpr std::uint64_t scanBlockBytes = 1u << 20;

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

std::optional<std::vector<InPlaceRewrite::Range>> InPlaceRewrite::rangesToClear(Chunk_Global& global,
                                                                                std::uint64_t fileSizeBytes)
{
    const DataPlace& place = global.dataPlace.value();
    std::vector<Range> ranges;
    std::uint64_t clearedBytes = 0;
    std::vector<std::uint8_t> block;
    // Returns false as soon as the cleared total passes largestClearedBytes, which the caller
    // turns into no ranges at all.
    const auto scan = [&](const LaidOutBytes& laidOut, std::uint64_t startOffset)
    {
        for (const LaidOutBytes::Run& run : laidOut.runs())
        {
            const std::uint64_t runStart = startOffset + run.offset;
            // Only zero runs need checking, and one starting at or past the file's end covers
            // nothing there yet.
            if (!run.bytes.empty() || runStart >= fileSizeBytes)
            {
                continue;
            }
            const std::uint64_t runEnd = std::min(runStart + run.zeroBytes, fileSizeBytes);
            if (!global.inputFile.seek(runStart))
            {
                throw exception_read();
            }
            for (std::uint64_t offset = runStart; offset < runEnd;)
            {
                block.resize(static_cast<std::size_t>(std::min<std::uint64_t>(runEnd - offset, scanBlockBytes)));
                const std::optional<std::size_t> read = global.inputFile.read(block.data(), block.size());
                // Reaching end of file before runEnd counts as a failed read, since runEnd was
                // clamped to fileSizeBytes.
                if (!read || *read == 0)
                {
                    throw exception_read();
                }
                // The whole block is recorded when any byte in it is nonzero, so ranges are
                // block-grained: in a 3 MiB run, one stray byte in the second mebibyte adds the
                // range at runStart + 1 MiB, 1 MiB long.
                if (std::any_of(block.begin(), block.begin() + static_cast<std::ptrdiff_t>(*read),
                                [](std::uint8_t byte) { return byte != 0; }))
                {
                    // A block starting where the last range ends lengthens that range, so
                    // consecutive dirty blocks form one range.
                    if (!ranges.empty() && ranges.back().offset + ranges.back().size == offset)
                    {
                        ranges.back().size += *read;
                    }
                    else
                    {
                        ranges.push_back(Range{offset, *read});
                    }
                    clearedBytes += *read;
                    if (clearedBytes > largestClearedBytes)
                    {
                        return false;
                    }
                }
                offset += *read;
            }
        }
        return true;
    };
    // The head begins at file offset 0 and the tail right after the audio payload, the same
    // offsets run writes to.
    if (!scan(global.headBuffer, 0) || !scan(global.tailBuffer, place.payloadOffset + place.payloadSize))
    {
        return std::nullopt;
    }
    return ranges;
}

InPlaceRewrite::InPlaceRewrite(Chunk_Global& global, std::vector<Range> cleared)
    : global_(global)
    , file_(global.outputFile)
    , audioOffset_(global.dataPlace.value().payloadOffset)
    , audioEnd_(global.dataPlace.value().payloadOffset + global.dataPlace.value().payloadSize)
    , cleared_(std::move(cleared))
{
}

void InPlaceRewrite::run()
{
    global_.inputFile.close();
    if (!file_.open(global_.fileName, Plain_File::readWriteMode))
    {
        throw exception_write("Can not open input file in read/write mode");
    }
    // Closes file_ on every way out of run, including each throw below.
    const CloseOnExit closeOnExit(file_);

    // The path is opened again: it must still lead to the file that was parsed.
    FileStatus status;
    if (!file_.status(status))
    {
        throw exception_read();
    }
    // A file shorter than the audio's end cannot hold the payload the layout was made for; nothing
    // has been written yet.
    if (!global_.isFileAsRead(status) || status.sizeBytes < audioEnd_)
    {
        throw exception_write(fileChangedSinceReadText);
    }
    originalSizeBytes_ = status.sizeBytes;

    // What will be overwritten: the runs of bytes, and the stretches under zero
    // runs that are not zero yet.
    try
    {
        // Only stretches that will change are kept: byte runs of head and tail, and the cleared
        // ranges under zero runs.
        for (const LaidOutBytes::Run& run : global_.headBuffer.runs())
        {
            if (!run.bytes.empty())
            {
                keep(run.offset, run.bytes.size());
            }
        }
        for (const LaidOutBytes::Run& run : global_.tailBuffer.runs())
        {
            if (!run.bytes.empty())
            {
                keep(audioEnd_ + run.offset, run.bytes.size());
            }
        }
        for (const Range& range : cleared_)
        {
            keep(range.offset, range.size);
        }
    }
    catch (const std::bad_alloc&)
    {
        throw exception_write();
    }
    // Sorting gives file order, so the kept bytes are read and later restored front to back.
    std::sort(kept_.begin(), kept_.end(), [](const Kept& a, const Kept& b) { return a.offset < b.offset; });
    for (Kept& kept : kept_)
    {
        if (!readAt(kept.offset, kept.bytes))
        {
            throw exception_read();
        }
    }

    writeRuns(global_.tailBuffer, audioEnd_, "Can not seek input file", "Can not write the file");
    // The file's end after the tail: a 2 MiB tail after audio ending at 100 MiB gives 102 MiB.
    const std::uint64_t newEnd = audioEnd_ + global_.tailBuffer.size();
    // Zeros at the very end that lie beyond the old end are not written: the
    // file is extended over them, as a hole.
    const bool endsInZeroRun = !global_.tailBuffer.runs().empty() && global_.tailBuffer.runs().back().bytes.empty();
    // A trailing zero run past the old end writes nothing, since cleared ranges never reach beyond
    // the old size; without the truncate the file would stop short of newEnd.
    if (endsInZeroRun && newEnd > originalSizeBytes_ && !file_.truncate(newEnd))
    {
        fail("Can not write the file");
    }
    writeRuns(global_.headBuffer, 0, "Can not write input file", "Can not write input file");
    if (!file_.sync())
    {
        fail("Can not sync the file");
    }
    // A failure to close after a successful sync loses nothing: the bytes are
    // on the storage device already.
}

void InPlaceRewrite::keep(std::uint64_t offset, std::uint64_t size)
{
    // Bytes written beyond the file's old end need no keeping: the restore
    // cuts the file back.
    if (offset >= originalSizeBytes_)
    {
        return;
    }
    // A stretch crossing the old end is kept only up to it: offset at old size minus 10 with size
    // 50 keeps 10 bytes.
    const std::uint64_t keptSize = std::min(size, originalSizeBytes_ - offset);
    // Only the size is set now; readAt fills the bytes once all entries are sorted.
    kept_.push_back(Kept{offset, std::vector<std::uint8_t>(static_cast<std::size_t>(keptSize))});
}

void InPlaceRewrite::writeRuns(const LaidOutBytes& laidOut, std::uint64_t startOffset, const char* seekFailure,
                               const char* writeFailure)
{
    static constexpr std::uint8_t zeros[65536] = {};
    for (const LaidOutBytes::Run& run : laidOut.runs())
    {
        const std::uint64_t runStart = startOffset + run.offset;
        if (!run.bytes.empty())
        {
            if (!file_.seek(runStart))
            {
                fail(seekFailure);
            }
            if (!file_.write(run.bytes.data(), run.bytes.size()))
            {
                fail(writeFailure);
            }
            continue;
        }
        // Only what is not zero yet is written, so holes stay holes.
        const std::uint64_t runEnd = runStart + run.zeroBytes;
        // Each cleared range is intersected with the run: a run over [1000, 5000) and a range over
        // [4000, 9000) give zeros written over [4000, 5000).
        for (const Range& range : cleared_)
        {
            const std::uint64_t from = std::max(range.offset, runStart);
            const std::uint64_t to = std::min(range.offset + range.size, runEnd);
            if (from >= to)
            {
                continue;
            }
            if (!file_.seek(from))
            {
                fail(seekFailure);
            }
            for (std::uint64_t left = to - from; left > 0;)
            {
                const std::size_t part = static_cast<std::size_t>(std::min<std::uint64_t>(left, sizeof zeros));
                if (!file_.write(zeros, part))
                {
                    fail(writeFailure);
                }
                left -= part;
            }
        }
    }
}

void InPlaceRewrite::fail(const std::string& what)
{
    // The restore runs before the throw so the message can say whether the file was put back.
    const bool restored = restore();
    throw exception_write(what + (restored ? ", the original content was restored" : ", file may be CORRUPTED"));
}

bool InPlaceRewrite::restore()
{
    // Stops at the first stretch it cannot write back, leaving later ones as they are, and reports
    // false.
    for (const Kept& kept : kept_)
    {
        if (!writeAt(kept.offset, kept.bytes))
        {
            return false;
        }
    }
    // Cutting to the old size drops whatever the tail added past the old end.
    return file_.truncate(originalSizeBytes_) && file_.sync();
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
        // Short reads are continued; a zero-byte read means the file ended before the stretch did.
        if (!read || *read == 0)
        {
            return false;
        }
        done += *read;
    }
    return true;
}
