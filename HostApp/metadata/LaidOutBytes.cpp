/*
 * Builds a head or tail as a list of runs, merging successive byte appends into one run and
 * holding large zero stretches as counts; writeIntoNewFile replays the runs into a file, seeking
 * over zero runs.
 */
#include "LaidOutBytes.h"

#include "Plain_File.h"

#include <algorithm>

void LaidOutBytes::append(const void* bytes, std::size_t countBytes)
{
    // An empty append must add no run, because an empty bytes vector is what marks a zero run.
    if (countBytes == 0)
    {
        return;
    }
    if (runs_.empty() || runs_.back().bytes.empty())
    {
        runs_.push_back(Run{sizeBytes_, {}, 0});
    }
    std::vector<std::uint8_t>& run = runs_.back().bytes;
    // Doubling keeps the copies few; a head holds only metadata and the
    // short fillers between it.
    if (run.size() + countBytes > run.capacity())
    {
        run.reserve(2 * (run.capacity() + countBytes));
    }
    const auto* first = static_cast<const std::uint8_t*>(bytes);
    run.insert(run.end(), first, first + countBytes);
    sizeBytes_ += countBytes;
}

void LaidOutBytes::appendZeros(std::uint64_t countBytes)
{
    // 1 MiB minus one zeros become bytes merged into the current byte run; exactly 1 MiB becomes a
    // counted run.
    if (countBytes < largeZeroRunBytes)
    {
        static constexpr std::uint8_t zeros[4096] = {};
        while (countBytes > 0)
        {
            const std::size_t part = static_cast<std::size_t>(std::min<std::uint64_t>(countBytes, sizeof zeros));
            append(zeros, part);
            countBytes -= part;
        }
        return;
    }
    runs_.push_back(Run{sizeBytes_, {}, countBytes});
    sizeBytes_ += countBytes;
}

void LaidOutBytes::clear()
{
    std::vector<Run>().swap(runs_);
    sizeBytes_ = 0;
}

bool LaidOutBytes::writeIntoNewFile(Plain_File& file, std::uint64_t startOffset) const
{
    bool endsInHole = false;
    // Byte runs are written at the file's current position without a seek, so the caller must have
    // it at startOffset.
    for (const Run& run : runs_)
    {
        endsInHole = run.bytes.empty();
        if (endsInHole)
        {
            if (!file.seek(startOffset + run.offset + run.zeroBytes))
            {
                return false;
            }
        }
        else if (!file.write(run.bytes.data(), run.bytes.size()))
        {
            return false;
        }
    }
    // A seek past the end does not lengthen the file, so a trailing hole needs the truncate to
    // reach its full size.
    return !endsInHole || file.truncate(startOffset + sizeBytes_);
}
