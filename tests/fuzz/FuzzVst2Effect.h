// The product's VST 2.4 effect outside a host, for the fuzz targets and seed writer of the VST 2.4
// build: a host callback that answers 0 to everything (no time info, no capabilities, no
// automation recording), the framework's state chunk both ways, and one effect per process.
#pragma once

#include "AEffect.h"
#include "CSRVMivoVST2.h"
#include "FuzzPluginSupport.h"

#include <cstddef>
#include <memory>
#include <string>

namespace fuzzsupport {

inline VstIntPtr silentHost(AEffect*, VstInt32, VstInt32, VstIntPtr, void*, float)
{
    return 0;
}

// The framework's chunk (the state document as XML) of the effect, not the product's binary one:
// the chunk every effect built on the framework writes and reads.
inline std::string frameworkChunk(CSRVMivoVST2& effect)
{
    void* data = nullptr;
    const VstInt32 size = effect.CSRVAudioPlugInVST2::getChunk(&data, false);
    return size > 0 ? std::string(static_cast<const char*>(data), static_cast<std::size_t>(size)) : std::string();
}

// Hands bytes back as the framework's bank chunk.
inline void setFrameworkChunk(CSRVMivoVST2& effect, const void* data, std::size_t size)
{
    effect.CSRVAudioPlugInVST2::setChunk(data, static_cast<VstInt32>(size), false);
}

// Making the effect takes most of a second, so one effect serves every input of a target: made on
// the first call (in a sealed process), and on every call given back the state it had when new,
// through the chunk it wrote then.
inline CSRVMivoVST2& restoredVst2Effect()
{
    struct Shared
    {
        Shared() : effect((sealEnvironment(), std::make_unique<CSRVMivoVST2>(&silentHost))),
                   startingState(frameworkChunk(*effect)) {}
        std::unique_ptr<CSRVMivoVST2> effect;
        std::string startingState;
    };
    static Shared shared;
    setFrameworkChunk(*shared.effect, shared.startingState.data(), shared.startingState.size());
    return *shared.effect;
}

} // namespace fuzzsupport
