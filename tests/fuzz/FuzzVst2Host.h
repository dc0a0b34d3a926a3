// The VST 2.4 host of the fuzz targets: a callback that answers 0 to everything (no time info, no
// capabilities, no automation recording).
#pragma once

#include "AEffect.h"

namespace fuzzsupport {

inline VstIntPtr silentHost(AEffect*, VstInt32, VstInt32, VstIntPtr, void*, float)
{
    return 0;
}

} // namespace fuzzsupport
