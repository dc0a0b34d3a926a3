// The library's road to the host's assertion service.
#pragma once

#include "IHostServices.h"

#include <cstdint>

namespace mivoaax {

// The host's services from start-up until shutdown; null outside that time or when the host
// offers none. Any thread.
void setHostServices(IHostServices* services) noexcept;
IHostServices* hostServices() noexcept;

// Reports `condition` (the text of a check that failed) with the caller's file and line and flag 1
// to the host's assertion service; dropped when there is none. Never stops the caller. Any thread.
// The builtins give the caller's place as default arguments; clang 14, which builds the fuzz
// targets, has no std::source_location.
void reportAssertion(const char* condition, const char* file = __builtin_FILE(),
                     std::int32_t line = __builtin_LINE()) noexcept;

} // namespace mivoaax
