// The plug-in's state document as the framework's VST 2.4 chunk: XML text a host hands back from
// a session or bank, read by the framework effect into the product's DSP object (parameters,
// current preset, zoom, and the DSP object's own bytes in Base64). Whatever the text, every
// parameter stays within 0 to 1 and the zoom a usable factor; and the state written after it reads
// back into the very same chunk, so a session saved and reopened keeps the preset the user chose.
//
// One effect serves every input, its starting state restored before each (restoredVst2Effect).
#include "CSRVMivoPlugInDSP.h"
#include "CSRVMivoVST2.h"
#include "FuzzPluginChecks.h"
#include "FuzzVst2Effect.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using fuzzsupport::require;
    CSRVMivoVST2& effect = fuzzsupport::restoredVst2Effect();
    fuzzsupport::setFrameworkChunk(effect, data, size);

    CSRVPlugInDSP& dsp = *effect.GetDSPObject();
    fuzzsupport::requireParametersInRange(dsp);
    require(std::isfinite(dsp.GetZoom()) && dsp.GetZoom() > 0.0f, "the zoom a finite factor above 0");

    const std::string written = fuzzsupport::frameworkChunk(effect);
    require(!written.empty(), "the state is written");
    fuzzsupport::setFrameworkChunk(effect, written.data(), written.size());
    require(fuzzsupport::frameworkChunk(effect) == written, "the state written reads back into the same state");
    return 0;
}
