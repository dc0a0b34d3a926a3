#include "HostObject.h"

namespace mivoaax {

namespace {
std::atomic<std::int32_t> liveObjects{0};
} // namespace

std::int32_t liveHostObjectCount() noexcept
{
    return liveObjects.load(std::memory_order_acquire);
}

namespace detail {

void hostObjectCreated() noexcept
{
    liveObjects.fetch_add(1, std::memory_order_relaxed);
}

void hostObjectDestroyed() noexcept
{
    // release: an unload decided on a count of 0 sees the object's destruction complete.
    liveObjects.fetch_sub(1, std::memory_order_release);
}

} // namespace detail

} // namespace mivoaax
