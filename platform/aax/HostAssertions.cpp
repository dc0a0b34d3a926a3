/*
 * Keeps the host's services in one atomic pointer that any thread may set or read, and forwards a
 * failed check to them whenever a pointer is set.
 */
#include "HostAssertions.h"

#include <atomic>

namespace mivoaax {

namespace {
std::atomic<IHostServices*> services{nullptr};
} // namespace

void setHostServices(IHostServices* hostServices) noexcept
{
    services.store(hostServices, std::memory_order_release);
}

IHostServices* hostServices() noexcept
{
    return services.load(std::memory_order_acquire);
}

void reportAssertion(const char* condition, CallSite where) noexcept
{
    if (IHostServices* host = hostServices()) {
        // The library goes on whatever the host answers.
        host->HandleAssertion(where.file, static_cast<std::int32_t>(where.line), condition, 1);
    }
}

} // namespace mivoaax
