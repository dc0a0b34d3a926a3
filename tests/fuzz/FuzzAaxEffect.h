// The product's AAX effect outside a host, for the fuzz targets and seed writer of the AAX build:
// owned here instead of through a host's reference, its chunks taken and handed back as a host
// does, and one effect per process.
#pragma once

#include "CSRVMivoPlugInAAX.h"
#include "FuzzPluginSupport.h"
#include "FuzzRequire.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace fuzzsupport {

// The product's effect, deleted by its owner instead of released by a host.
class OwnedAaxEffect : public CSRVMivoPlugInAAX
{
public:
    ~OwnedAaxEffect() override = default;
};

// A chunk record over exactly the chunk's bytes, so the sanitizer sees a read past them.
struct ExactChunk
{
    ExactChunk(mivoaax::ChunkId id, const void* data, std::size_t size)
        : bytes(static_cast<const unsigned char*>(data), static_cast<const unsigned char*>(data) + size)
    {
        record.chunkId = id;
        record.sizeInBytes = static_cast<std::int32_t>(size);
        record.data = bytes.empty() ? nullptr : bytes.data();
    }

    std::vector<unsigned char> bytes;
    mivoaax::ChunkRecord record;
};

// The state chunk as a host takes it: the size asked first, then the data into that much space.
inline std::string takeStateChunk(CSRVAudioPlugInAAX& effect)
{
    std::uint32_t announced = 0;
    require(effect.GetChunkSize(CSRVAudioPlugInAAX::kStateChunkId, &announced) == mivoaax::kSuccess,
            "the state chunk's size is answered");
    std::vector<unsigned char> space(announced);
    mivoaax::ChunkRecord record;
    record.sizeInBytes = static_cast<std::int32_t>(announced);
    record.data = space.data();
    require(effect.GetChunk(CSRVAudioPlugInAAX::kStateChunkId, &record) == mivoaax::kSuccess,
            "the state chunk is written into the space announced");
    require(record.sizeInBytes >= 0 && static_cast<std::uint32_t>(record.sizeInBytes) <= announced,
            "no more bytes than announced");
    return std::string(reinterpret_cast<const char*>(space.data()), static_cast<std::size_t>(record.sizeInBytes));
}

// Hands bytes back as the state chunk; the effect's answer.
inline mivoaax::Result setStateChunk(CSRVAudioPlugInAAX& effect, const std::string& bytes)
{
    const ExactChunk chunk(CSRVAudioPlugInAAX::kStateChunkId, bytes.data(), bytes.size());
    return effect.SetChunk(CSRVAudioPlugInAAX::kStateChunkId, &chunk.record);
}

// One effect serves every input of a target, as restoredVst2Effect (FuzzVst2Effect.h) does.
inline OwnedAaxEffect& restoredAaxEffect()
{
    struct Shared
    {
        Shared() : effect((sealEnvironment(), std::make_unique<OwnedAaxEffect>())), startingState(takeStateChunk(*effect)) {}
        std::unique_ptr<OwnedAaxEffect> effect;
        std::string startingState;
    };
    static Shared shared;
    require(setStateChunk(*shared.effect, shared.startingState) == mivoaax::kSuccess, "the starting state is restored");
    return *shared.effect;
}

} // namespace fuzzsupport
