// The AAX effect's chunks as a host hands them back from a session: 'stch', the state document as
// XML, and 'srdc', the DSP object's own bytes; the first input byte picks the chunk, the rest is
// its data. Whatever the data, the effect answers without a crash and every parameter stays within
// 0 to 1; a chunk it takes leaves a state whose own chunk it takes again, compares equal with,
// and writes back byte for byte.
//
// One effect serves every input, its starting state restored before each (restoredAaxEffect).
#include "FuzzAaxEffect.h"
#include "FuzzPluginChecks.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using fuzzsupport::ExactChunk;
    using fuzzsupport::require;
    if (size == 0 || size - 1 > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
    {
        return 0;
    }
    const mivoaax::ChunkId id =
        (data[0] & 1) != 0 ? CSRVAudioPlugInAAX::kDSPChunkId : CSRVAudioPlugInAAX::kStateChunkId;
    const ExactChunk chunk(id, data + 1, size - 1);

    fuzzsupport::OwnedAaxEffect& effect = fuzzsupport::restoredAaxEffect();
    bool equal = false;
    effect.CompareActiveChunk(&chunk.record, &equal);
    const mivoaax::Result result = effect.SetChunk(id, &chunk.record);
    fuzzsupport::requireParametersInRange(*effect.GetDSPObject());
    if (id == CSRVAudioPlugInAAX::kDSPChunkId)
    {
        require(result == mivoaax::kSuccess, "the DSP chunk is answered with success whatever it holds");
    }
    else if (result != mivoaax::kSuccess)
    {
        require(result == mivoaax::kErrorStateChunk, "a state chunk that does not read is named as such");
        return 0;
    }

    const std::string written = fuzzsupport::takeStateChunk(effect);
    const ExactChunk again(CSRVAudioPlugInAAX::kStateChunkId, written.data(), written.size());
    require(effect.CompareActiveChunk(&again.record, &equal) == mivoaax::kSuccess && equal,
            "the state's own chunk compares equal with it");
    require(fuzzsupport::setStateChunk(effect, written) == mivoaax::kSuccess, "the state's own chunk is taken");
    require(fuzzsupport::takeStateChunk(effect) == written, "the state's own chunk reads back into the same state");
    return 0;
}
