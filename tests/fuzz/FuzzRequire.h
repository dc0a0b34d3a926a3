// The check a fuzz target of the plug-in makes of what must hold beyond "no crash": a broken
// property ends the process (FuzzCheck.h), and libFuzzer keeps the input that broke it.
#pragma once

#include "FuzzCheck.h"

namespace fuzzsupport {

inline void require(bool holds, const char* property)
{
    if (!holds)
    {
        fuzzCheckFailed("fuzz property broken", property);
    }
}

} // namespace fuzzsupport
