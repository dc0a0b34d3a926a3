/*
 * Moves instance state between host chunk records and byte strings, and keeps the data made for a
 * size query until the matching fetch.
 */
#include "AAXChunk.h"

#include "AAXText.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace mivoaax {

Result writeChunk(ChunkRecord& chunk, ChunkId id, std::string_view name, std::string_view bytes) noexcept
{
    // All checks come before any write, so a failure leaves the record untouched; a space of 100
    // bytes with 120 to write gives kErrorChunkSpace.
    if (chunk.sizeInBytes < 0 || static_cast<std::size_t>(chunk.sizeInBytes) < bytes.size() ||
        (chunk.data == nullptr && !bytes.empty())) {
        return kErrorChunkSpace;
    }
    if (!bytes.empty()) {
        std::memcpy(chunk.data, bytes.data(), bytes.size());
    }
    // The cast fits because bytes.size() is at most the earlier non-negative int32 size.
    chunk.sizeInBytes = static_cast<std::int32_t>(bytes.size());
    chunk.chunkId = id;
    copyText(name, chunk.name, kChunkNameSizeInBytes);
    return kSuccess;
}

std::optional<std::string_view> chunkBytes(const ChunkRecord& chunk) noexcept
{
    // A zero size with null data is accepted and gives an empty view.
    if (chunk.sizeInBytes < 0 || (chunk.data == nullptr && chunk.sizeInBytes != 0)) {
        return std::nullopt;
    }
    if (chunk.sizeInBytes == 0) {
        return std::string_view();
    }
    return std::string_view(reinterpret_cast<const char*>(chunk.data), static_cast<std::size_t>(chunk.sizeInBytes));
}

void PendingChunk::keep(ChunkId id, std::string bytes)
{
    id_ = id;
    bytes_ = std::move(bytes);
}

std::optional<std::string> PendingChunk::take(ChunkId id)
{
    // A different id leaves the kept data in place for a later matching take.
    if (id_ != id) {
        return std::nullopt;
    }
    id_.reset();
    return std::exchange(bytes_, std::string());
}

void PendingChunk::clear() noexcept
{
    id_.reset();
    bytes_.clear();
}

} // namespace mivoaax
