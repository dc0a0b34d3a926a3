#include "TickCount.h"

#include <atomic>
#include <chrono>

namespace win32
{
namespace
{
std::atomic<TickCountSource> replacedSource{nullptr};

std::uint32_t monotonicTickCountMs()
{
    const auto sinceEpoch = std::chrono::steady_clock::now().time_since_epoch();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(sinceEpoch).count();
    return static_cast<std::uint32_t>(ms); // keeps the low 32 bits: the counter wraps
}
} // namespace

std::uint32_t tickCountMs()
{
    const TickCountSource source = replacedSource.load(std::memory_order_acquire);
    return source != nullptr ? source() : monotonicTickCountMs();
}

TickCountSource replaceTickCountSource(TickCountSource source)
{
    return replacedSource.exchange(source, std::memory_order_acq_rel);
}
} // namespace win32
