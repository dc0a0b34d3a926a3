#include "RandomSource.h"

#include "ReplaceableSource.h"

#include <chrono>
#include <unistd.h>

namespace win32
{
namespace
{
std::uint32_t entropyWord()
{
    std::uint32_t word = 0;
    if (getentropy(&word, sizeof word) == 0)
        return word;
    // getentropy fails only without kernel support; a clock reading still varies the seed.
    return static_cast<std::uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}

ReplaceableSource<std::uint32_t> randomWordSource{entropyWord};
} // namespace

std::uint32_t randomWord()
{
    return randomWordSource();
}

RandomWordSource replaceRandomWordSource(RandomWordSource source)
{
    return randomWordSource.replace(source);
}
} // namespace win32
