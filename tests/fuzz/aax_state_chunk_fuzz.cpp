// The AAX effect's chunks as a host hands them back from a session: 'stch', the state document as
// XML, and 'srdc', the DSP object's own bytes; the first input byte picks the chunk, the rest is
// its data. Whatever the data, the effect answers without a crash and every parameter stays within
// 0 to 1; a chunk it takes leaves a state whose own chunk it takes again, compares equal with,
// and writes back byte for byte.
//
// Making the effect takes most of a second, so one effect serves every input: before each, its
// starting state is restored through the chunk it wrote when it was new.
#include "CSRVMivoPlugInAAX.h"
#include "FuzzPluginSupport.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace
{
// The product's effect as a host holds it, released here instead of through the host's reference.
class FuzzedEffect : public CSRVMivoPlugInAAX
{
public:
    ~FuzzedEffect() override = default;
};

// A record over exactly the chunk's bytes, so the sanitizer sees a read past them.
struct ExactChunk
{
    ExactChunk(mivoaax::ChunkId id, const std::uint8_t* data, std::size_t size) : bytes(data, data + size)
    {
        record.chunkId = id;
        record.sizeInBytes = static_cast<std::int32_t>(size);
        record.data = bytes.empty() ? nullptr : bytes.data();
    }

    std::vector<unsigned char> bytes;
    mivoaax::ChunkRecord record;
};

// The state chunk as a host takes it: the size asked first, then the data into that much space.
std::string takeStateChunk(FuzzedEffect& effect)
{
    std::uint32_t announced = 0;
    fuzzsupport::require(effect.GetChunkSize(CSRVAudioPlugInAAX::kStateChunkId, &announced) == mivoaax::kSuccess,
                         "the state chunk's size is answered");
    std::vector<unsigned char> space(announced);
    mivoaax::ChunkRecord record;
    record.sizeInBytes = static_cast<std::int32_t>(announced);
    record.data = space.data();
    fuzzsupport::require(effect.GetChunk(CSRVAudioPlugInAAX::kStateChunkId, &record) == mivoaax::kSuccess,
                         "the state chunk is written into the space announced");
    fuzzsupport::require(record.sizeInBytes >= 0 && static_cast<std::uint32_t>(record.sizeInBytes) <= announced,
                         "no more bytes than announced");
    return std::string(reinterpret_cast<const char*>(space.data()), static_cast<std::size_t>(record.sizeInBytes));
}

void requireParametersInRange(FuzzedEffect& effect)
{
    CSRVPlugInDSP& dsp = *effect.GetDSPObject();
    for (int index = 0; index < dsp.GetParameterCount(); ++index)
    {
        const float value = dsp.GetParameter(dsp.GetFirstParameterIndex() + index);
        fuzzsupport::require(value >= 0.0f && value <= 1.0f, "every parameter within 0 to 1");
    }
}
std::unique_ptr<FuzzedEffect> effect;
std::string startingState;
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzsupport::sealEnvironment();
    effect = std::make_unique<FuzzedEffect>();
    startingState = takeStateChunk(*effect);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using fuzzsupport::require;
    if (size == 0 || size - 1 > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
    {
        return 0;
    }
    const mivoaax::ChunkId id =
        (data[0] & 1) != 0 ? CSRVAudioPlugInAAX::kDSPChunkId : CSRVAudioPlugInAAX::kStateChunkId;
    const ExactChunk chunk(id, data + 1, size - 1);

    const ExactChunk start(CSRVAudioPlugInAAX::kStateChunkId,
                           reinterpret_cast<const std::uint8_t*>(startingState.data()), startingState.size());
    require(effect->SetChunk(CSRVAudioPlugInAAX::kStateChunkId, &start.record) == mivoaax::kSuccess,
            "the starting state is restored");
    bool equal = false;
    effect->CompareActiveChunk(&chunk.record, &equal);
    const mivoaax::Result result = effect->SetChunk(id, &chunk.record);
    requireParametersInRange(*effect);
    if (id == CSRVAudioPlugInAAX::kDSPChunkId)
    {
        require(result == mivoaax::kSuccess, "the DSP chunk is answered with success whatever it holds");
    }
    else if (result != mivoaax::kSuccess)
    {
        require(result == mivoaax::kErrorStateChunk, "a state chunk that does not read is named as such");
        return 0;
    }

    const std::string written = takeStateChunk(*effect);
    const ExactChunk again(CSRVAudioPlugInAAX::kStateChunkId, reinterpret_cast<const std::uint8_t*>(written.data()),
                           written.size());
    require(effect->CompareActiveChunk(&again.record, &equal) == mivoaax::kSuccess && equal,
            "the state's own chunk compares equal with it");
    require(effect->SetChunk(CSRVAudioPlugInAAX::kStateChunkId, &again.record) == mivoaax::kSuccess,
            "the state's own chunk is taken");
    require(takeStateChunk(*effect) == written, "the state's own chunk reads back into the same state");
    return 0;
}
