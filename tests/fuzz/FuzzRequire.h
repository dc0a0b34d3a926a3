// The check a fuzz target makes of what must hold beyond "no crash": a broken property aborts the
// process, and libFuzzer keeps the input that broke it.
#pragma once

#include <cstdio>
#include <cstdlib>

namespace fuzzsupport {

inline void require(bool holds, const char* property)
{
    if (!holds)
    {
        std::fprintf(stderr, "fuzz property broken: %s\n", property);
        std::abort();
    }
}

} // namespace fuzzsupport
