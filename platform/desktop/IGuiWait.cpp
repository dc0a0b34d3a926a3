#include "IGuiWait.h"

#include <poll.h>

#include <algorithm>
#include <climits>

namespace mivodesktop {

void PlainGuiWait::waitForReadable(int fd, std::uint32_t maxWaitMs)
{
    pollfd readable{fd, POLLIN, 0};
    // A negative descriptor is ignored by poll, which then only sleeps.
    poll(&readable, 1, static_cast<int>(std::min<std::uint32_t>(maxWaitMs, INT_MAX)));
}

} // namespace mivodesktop
