// The library's road to the host's assertion service.
#pragma once

#include "IHostServices.h"

#include <cstdint>

namespace mivoaax {

// Where a call was written, taken at the call through default arguments: the file as the compiler
// was given it, and the line. (std::source_location needs a compiler built-in that clang 14, which
// builds the fuzz targets, lacks.)
struct CallSite
{
    const char* file;
    std::uint32_t line;

    // The site of the call that takes here() as a default argument.
    static constexpr CallSite here(const char* file = __builtin_FILE(), std::uint32_t line = __builtin_LINE()) noexcept
    {
        return {file, line};
    }
};

// The host's services from start-up until shutdown; null outside that time or when the host
// offers none. Any thread.
void setHostServices(IHostServices* services) noexcept;
IHostServices* hostServices() noexcept;

// Reports `condition` (the text of a check that failed) with the caller's file and line and flag 1
// to the host's assertion service; dropped when there is none. Never stops the caller. Any thread.
void reportAssertion(const char* condition, CallSite where = CallSite::here()) noexcept;

} // namespace mivoaax
