#include "EightBitSamples.h"

#include <algorithm>
#include <cmath>

bool isEightBitFormat(int format)
{
    const int encoding = format & SF_FORMAT_SUBMASK;
    return encoding == SF_FORMAT_PCM_U8 || encoding == SF_FORMAT_PCM_S8;
}

bool EightBitSamples::write(SNDFILE* handle, const float* samples, sf_count_t count, int* scratch)
{
    for (sf_count_t index = 0; index < count; ++index)
    {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        // 24 bits of it as the middle of one of 2^24 equal parts of the open interval (-0.5, 0.5).
        const float dither = (static_cast<float>(state_ >> 8) + 0.5f) / 16777216.0f - 0.5f;
        // A NaN takes the middle step; beyond full scale takes the end.
        const float sample = std::isnan(samples[index]) ? 0.0f : samples[index];
        const long step = std::lrint(std::clamp(sample * 128.0f + dither, -128.0f, 127.0f));
        // libsndfile keeps the top 8 bits of an int written to an 8-bit file.
        scratch[index] = static_cast<int>(static_cast<std::uint32_t>(step) << 24);
    }
    return sf_write_int(handle, scratch, count) == count;
}
