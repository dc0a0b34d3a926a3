// The plug-in's state document as the framework's VST 2.4 chunk: XML text a host hands back from
// a session or bank, read by the framework effect into the product's DSP object (parameters,
// current preset, zoom, and the DSP object's own bytes in Base64). Whatever the text, every
// parameter stays within 0 to 1 and the zoom a usable factor; and the state written after it reads
// back into the very same chunk, so a session saved and reopened keeps the preset the user chose.
//
// Making the effect takes most of a second, so one effect serves every input: before each, its
// starting state is restored through the chunk it wrote when it was new.
#include "CSRVMivoPlugInDSP.h"
#include "CSRVMivoVST2.h"
#include "FuzzPluginChecks.h"
#include "FuzzPluginSupport.h"
#include "FuzzVst2Host.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>

namespace
{
// The framework's chunk, not the product's binary one: the state document the framework writes
// and reads for every effect built on it.
std::string frameworkChunk(CSRVMivoVST2& effect)
{
    void* data = nullptr;
    const VstInt32 size = effect.CSRVAudioPlugInVST2::getChunk(&data, false);
    return size > 0 ? std::string(static_cast<const char*>(data), static_cast<std::size_t>(size)) : std::string();
}

void setFrameworkChunk(CSRVMivoVST2& effect, const void* data, std::size_t size)
{
    effect.CSRVAudioPlugInVST2::setChunk(data, static_cast<VstInt32>(size), false);
}

std::unique_ptr<CSRVMivoVST2> effect;
std::string startingState;
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzsupport::sealEnvironment();
    effect = std::make_unique<CSRVMivoVST2>(&fuzzsupport::silentHost);
    startingState = frameworkChunk(*effect);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using fuzzsupport::require;
    if (size > static_cast<std::size_t>(std::numeric_limits<VstInt32>::max()))
    {
        return 0;
    }

    setFrameworkChunk(*effect, startingState.data(), startingState.size());
    setFrameworkChunk(*effect, data, size);

    CSRVPlugInDSP& dsp = *effect->GetDSPObject();
    fuzzsupport::requireParametersInRange(dsp);
    require(std::isfinite(dsp.GetZoom()) && dsp.GetZoom() > 0.0f, "the zoom a finite factor above 0");

    const std::string written = frameworkChunk(*effect);
    require(!written.empty(), "the state is written");
    setFrameworkChunk(*effect, written.data(), written.size());
    require(frameworkChunk(*effect) == written, "the state written reads back into the same state");
    return 0;
}
