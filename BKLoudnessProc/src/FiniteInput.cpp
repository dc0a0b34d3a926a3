#include "FiniteInput.h"

#include "BKLoudnessProc.h"

#include <bit>
#include <cstdint>

namespace bkloudness {

namespace {

// A float's magnitude bits order as its magnitude, and every NaN's and infinity's lie above every
// finite value's: a sample is damaged exactly when its magnitude bits exceed the bound's. Compared
// as signed (the sign bit cleared), the test is the vector lanes' plain integer compare.
constexpr int32_t magnitudeMask = 0x7FFFFFFF;
constexpr int32_t largestBits = std::bit_cast<int32_t>(LoudnessLargestSample);
static_assert(largestBits > 0 && largestBits < 0x7F800000);

int32_t magnitudeBitsOf(float x) noexcept
{
    return std::bit_cast<int32_t>(x) & magnitudeMask;
}

// Whether any of the samples is damaged. A mask, a compare and an OR per sample, with no early
// exit: the loop runs whole in vector lanes (the compare's all-ones lanes ORed as they are), at a
// small fraction of what the meters spend on the same samples.
bool holdsDamaged(const float* x, int frames) noexcept
{
    uint32_t found = 0;
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC unroll 4
#endif
    for (int i = 0; i < frames; ++i)
        found |= magnitudeBitsOf(x[i]) > largestBits ? ~0u : 0u;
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
    int damaged = 0;
    for (int c = 0; c < channels_; ++c) {
        const float* x = channels[c];
        pointers_[c] = x;
        if (!holdsDamaged(x, frames))
            continue;
        float* copy = copies_[static_cast<size_t>(c)].data();
        for (int i = 0; i < frames; ++i) {
            const bool kept = magnitudeBitsOf(x[i]) <= largestBits;
            copy[i] = kept ? x[i] : 0.0f;
            damaged += kept ? 0 : 1;
        }
        pointers_[c] = copy;
    }
    return {pointers_, damaged};
}

} // namespace bkloudness
