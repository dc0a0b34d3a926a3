// The library's road to the host's assertion service.
#pragma once

#include "IHostServices.h"

#include <source_location>

namespace mivoaax {

// The host's services from start-up until shutdown; null outside that time or when the host
// offers none. Any thread.
void setHostServices(IHostServices* services) noexcept;
IHostServices* hostServices() noexcept;

// Reports `condition` (the text of a check that failed) with the caller's file and line and flag 1
// to the host's assertion service; dropped when there is none. Never stops the caller. Any thread.
void reportAssertion(const char* condition,
                     std::source_location where = std::source_location::current()) noexcept;

} // namespace mivoaax
