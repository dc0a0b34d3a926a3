#include "RandomSource.h"

#include <atomic>
#include <chrono>
#include <unistd.h>

namespace win32
{
namespace
{
std::atomic<RandomWordSource> replacedSource{nullptr};

std::uint32_t entropyWord()
{
    std::uint32_t word = 0;
    if (getentropy(&word, sizeof word) == 0)
        return word;
    // getentropy fails only without kernel support; a clock reading still varies the seed.
    return static_cast<std::uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}
} // namespace

std::uint32_t randomWord()
{
    const RandomWordSource source = replacedSource.load(std::memory_order_acquire);
    return source != nullptr ? source() : entropyWord();
}

RandomWordSource replaceRandomWordSource(RandomWordSource source)
{
    return replacedSource.exchange(source, std::memory_order_acq_rel);
}
} // namespace win32
