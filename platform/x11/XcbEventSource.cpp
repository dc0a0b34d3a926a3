#include "XcbEventSource.h"

#include <poll.h>

#include <algorithm>
#include <climits>
#include <vector>

namespace mivokit {

bool waitForEvents(std::span<XcbEventSource* const> sources, std::uint32_t maxWaitMs)
{
    std::uint32_t timeoutMs = maxWaitMs;
    std::vector<pollfd> fds;
    fds.reserve(sources.size());
    for (XcbEventSource* source : sources) {
        if (source->hasQueuedEvents()) {
            return true;
        }
        if (const std::optional<std::uint32_t> untilTimer = source->getMsUntilNextTimer()) {
            timeoutMs = std::min(timeoutMs, *untilTimer);
        }
        if (const int fd = source->getFd(); fd >= 0) {
            fds.push_back({fd, POLLIN, 0});
        }
    }
    const int timeout = static_cast<int>(std::min<std::uint32_t>(timeoutMs, INT_MAX));
    // A signal ends the wait early (nothing readable); the caller's loop simply pumps and waits again.
    return poll(fds.data(), fds.size(), timeout) > 0;
}

} // namespace mivokit
