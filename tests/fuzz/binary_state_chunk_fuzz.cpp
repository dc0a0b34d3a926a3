// The product's binary state chunk (eight little-endian floats and the DSP object's two bytes,
// 34 bytes in all) as a host hands it back from a session, bank or program (one path for all):
// whatever the bytes, every parameter stays within 0 to 1, and the chunk written after it reads
// back into the very same chunk.
//
// One effect serves every input, its starting state restored before each (restoredVst2Effect).
// Every value that changes resets the measurement engine, so this target runs a few dozen inputs
// a second.
#include "BinaryStateChunk.h"
#include "CSRVMivoPlugInDSP.h"
#include "CSRVMivoVST2.h"
#include "FuzzPluginChecks.h"
#include "FuzzVst2Effect.h"
#include "ProductParameters.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace
{
std::string chunkOf(CSRVMivoVST2& effect)
{
    void* data = nullptr;
    const VstInt32 size = effect.getChunk(&data, false);
    return size > 0 ? std::string(static_cast<const char*>(data), static_cast<std::size_t>(size)) : std::string();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using fuzzsupport::require;
    CSRVMivoVST2& effect = fuzzsupport::restoredVst2Effect();
    effect.setChunk(data, static_cast<VstInt32>(size), false);
    fuzzsupport::requireParametersInRange(*effect.GetDSPObject());

    const std::string written = chunkOf(effect);
    int dspSize = 0;
    effect.GetDSPObject()->GetDSPChunk(dspSize);
    require(written.size() == kProductParameterCount * BinaryStateChunk::kValueBytes + static_cast<std::size_t>(dspSize),
            "the values and the DSP object's bytes");
    effect.setChunk(written.data(), static_cast<VstInt32>(written.size()), false);
    require(chunkOf(effect) == written, "the chunk written reads back into the same chunk");
    return 0;
}
