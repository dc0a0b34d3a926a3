// What every input must leave of a plug-in DSP object, whatever reached it from outside: values a
// host and the editor can show, and preset bookkeeping that names the plug-in's own presets.
#pragma once

#include "CSRVPlugInDSP.h"
#include "FuzzRequire.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

namespace fuzzsupport {

inline void requireParametersInRange(CSRVPlugInDSP& dsp)
{
    for (int index = 0; index < dsp.GetParameterCount(); ++index)
    {
        const float value = dsp.GetParameter(dsp.GetFirstParameterIndex() + index);
        require(value >= 0.0f && value <= 1.0f, "every parameter within 0 to 1");
    }
}

inline void requireUsableState(CSRVPlugInDSP& dsp)
{
    requireParametersInRange(dsp);
    require(std::isfinite(dsp.GetZoom()) && dsp.GetZoom() > 0.0f, "the zoom a finite factor above 0");
    const std::vector<std::string>& names = dsp.GetFactoryPresetNames();
    require(dsp.GetCurrentPresetName() == "-" ||
                std::find(names.begin(), names.end(), dsp.GetCurrentPresetName()) != names.end(),
            "the current preset is one of the plug-in's presets");
    const int selected = dsp.GetSelectedPresetNumber();
    require(selected >= 0 && static_cast<std::size_t>(selected) <= names.size(),
            "the selected preset number names a preset or none");
}

} // namespace fuzzsupport
