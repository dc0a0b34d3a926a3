#include "FiniteInput.h"

#include <cstdint>
#include <cstring>

namespace bkloudness {

namespace {

// A float is NaN or infinite exactly when its exponent bits are all set.
constexpr uint32_t exponentBits = 0x7F800000u;

uint32_t bitsOf(float x) noexcept
{
    uint32_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    return bits;
}

// Whether any of the samples is not a number. A mask, a compare and an OR per sample, with no early
// exit: the loop runs whole in vector lanes (the compare's all-ones lanes ORed as they are), at a
// small fraction of what the meters spend on the same samples.
bool holdsNonFinite(const float* x, int frames) noexcept
{
    uint32_t found = 0;
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC unroll 4
#endif
    for (int i = 0; i < frames; ++i)
        found |= (bitsOf(x[i]) & exponentBits) == exponentBits ? ~0u : 0u;
    return found != 0;
}

} // namespace

void FiniteInput::prepare(int channels, int maxFrames)
{
    channels_ = channels;
    copies_.assign(static_cast<size_t>(channels), std::vector<float>(static_cast<size_t>(maxFrames), 0.0f));
}

FiniteInput::Read FiniteInput::read(const float* const* channels, int frames) noexcept
{
    int nonFinite = 0;
    for (int c = 0; c < channels_; ++c) {
        const float* x = channels[c];
        pointers_[c] = x;
        if (!holdsNonFinite(x, frames))
            continue;
        float* copy = copies_[static_cast<size_t>(c)].data();
        for (int i = 0; i < frames; ++i) {
            const bool finite = (bitsOf(x[i]) & exponentBits) != exponentBits;
            copy[i] = finite ? x[i] : 0.0f;
            nonFinite += finite ? 0 : 1;
        }
        pointers_[c] = copy;
    }
    return {pointers_, nonFinite};
}

} // namespace bkloudness
