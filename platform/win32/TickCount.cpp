/*
 * Serves the tick count through a ReplaceableSource whose standard function reads the steady
 * clock, so a replacement set by tests answers tickCountMs() until it is removed.
 */
#include "TickCount.h"

#include "ReplaceableSource.h"

#include <chrono>

namespace win32
{
namespace
{
std::uint32_t monotonicTickCountMs()
{
    const auto sinceEpoch = std::chrono::steady_clock::now().time_since_epoch();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(sinceEpoch).count();
    return static_cast<std::uint32_t>(ms); // keeps the low 32 bits: the counter wraps
}

ReplaceableSource<std::uint32_t> tickCountSource{monotonicTickCountMs};
} // namespace

std::uint32_t tickCountMs()
{
    return tickCountSource();
}

TickCountSource replaceTickCountSource(TickCountSource source)
{
    return tickCountSource.replace(source);
}
} // namespace win32
