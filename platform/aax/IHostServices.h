// The services a host offers the whole library (not one instance), handed over at start-up.
#pragma once

#include "AAXResult.h"

#include <cstdint>

namespace mivoaax {

// Implemented by the host; may be called from any thread while the library is started.
class IHostServices {
public:
    // A failed check inside the library: its source file, line and the condition that failed, as
    // text. `flags` is 1 for the checks of the description. The library goes on after the call.
    virtual Result HandleAssertion(const char* file, std::int32_t line, const char* condition,
                                   std::int32_t flags) = 0;

protected:
    ~IHostServices() = default;
};

} // namespace mivoaax
