// Chunks: the blocks of instance state a host stores with a session or preset and gives back.
#pragma once

#include "AAXFourCharCode.h"
#include "AAXResult.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace mivoaax {

using ChunkId = FourCharCode;

// Bytes of a chunk's name field, the terminating zero included: a name keeps at most 31 bytes.
inline constexpr std::int32_t kChunkNameSizeInBytes = 32;

// One chunk as it crosses between host and instance. The data belongs to the host.
//
// GetChunk: the host sets `data` to a buffer of the size GetChunkSize answered and `sizeInBytes` to
// that size; the instance writes at most sizeInBytes bytes, then sets sizeInBytes to the bytes
// written, the identifier and the name. SetChunk and CompareActiveChunk: `data` holds sizeInBytes
// bytes, `chunkId` names the chunk.
struct ChunkRecord {
    ChunkId chunkId = 0;
    std::int32_t sizeInBytes = 0;
    char name[kChunkNameSizeInBytes] = {}; // UTF-8, zero-terminated
    unsigned char* data = nullptr;
};

// Fills `chunk` with `bytes` under `id` and `name` (cut to 31 bytes). kErrorChunkSpace, and the
// record untouched, when the record's data space (sizeInBytes) is smaller than bytes or absent.
Result writeChunk(ChunkRecord& chunk, ChunkId id, std::string_view name, std::string_view bytes) noexcept;

// The data of a record as text, or nothing when its size is negative or its data is missing for a
// non-zero size.
std::optional<std::string_view> chunkBytes(const ChunkRecord& chunk) noexcept;

// The chunk data an instance made for GetChunkSize, kept until the GetChunk that follows: the host
// allocates by the size it was told, and a state that changes in between (automation, a preset
// modified flag) could otherwise make the data longer than the space. One pending chunk at a time.
// Not thread-safe: GetChunkSize and GetChunk come from one host thread in turn.
class PendingChunk {
public:
    // Keeps `bytes` as the data of chunk `id`, replacing whatever was kept.
    void keep(ChunkId id, std::string bytes);
    // The kept data when it was made for `id` (and forgets it); nothing otherwise.
    std::optional<std::string> take(ChunkId id);
    void clear() noexcept;

private:
    std::optional<ChunkId> id_;
    std::string bytes_;
};

} // namespace mivoaax
