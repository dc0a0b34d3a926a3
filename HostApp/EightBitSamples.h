// Writing float samples to an 8-bit output so that it holds the loudness they have.
#pragma once

#include <sndfile.h>

#include <cstdint>

// Whether format (a libsndfile format word) stores its samples as 8-bit integers (PCM_U8 in WAV,
// PCM_S8 in AIFF).
bool isEightBitFormat(int format);

// The samples of one 8-bit output, in the order they are written.
//
// libsndfile scales floats by 127 when it writes 8-bit samples and divides by 128 when it reads
// them (as every other reader does): written as floats, an output reads back 0.07 dB quieter than
// the samples its pass measured and named it by. And at 8 bits the rounding error of a corrected
// quiet source follows the signal (a sample of 2.25 steps always loses its quarter), which takes
// about another 0.05 dB away. So each sample is scaled by 128, offset by a rectangular dither of
// less than half a step either way (the rounding error is then independent of the signal, and a
// sample already on a step stays on it), rounded, clipped to -128..127, and written as an
// integer, which libsndfile stores unscaled. The dither comes from a fixed seed: the same samples
// give the same file.
// One thread at a time.
class EightBitSamples {
public:
    // Writes count samples; scratch holds at least count ints. True when every one was written.
    bool write(SNDFILE* handle, const float* samples, sf_count_t count, int* scratch);

private:
    // xorshift32: any non-zero start.
    std::uint32_t state_ = 0x2545F491u;
};
