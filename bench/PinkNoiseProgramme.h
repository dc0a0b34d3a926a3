#pragma once

// The programme the loudness benchmarks measure, and libebur128 set up to
// measure it beside them.

#include <ebur128.h>

#include <cstddef>
#include <random>
#include <vector>

// Seeded pink noise, independent per channel, near -23 LUFS: a stand-in for
// programme material whose peaks, unlike a sine's, keep arriving at new
// heights. Planar, and interleaved for libebur128.
struct PinkNoiseProgramme
{
    int sampleRateHz;
    std::vector<std::vector<float>> planar;
    std::vector<float> interleaved;

    PinkNoiseProgramme(int rate, int channels, int seconds) : sampleRateHz(rate)
    {
        const std::size_t frames = static_cast<std::size_t>(rate) * static_cast<std::size_t>(seconds);
        std::mt19937 random(2024);
        std::normal_distribution<double> gauss(0.0, 1.0);
        planar.assign(static_cast<std::size_t>(channels), std::vector<float>(frames));
        for (auto& channel : planar)
        {
            double b0 = 0.0, b1 = 0.0, b2 = 0.0;
            for (float& sample : channel)
            {
                const double white = gauss(random);
                b0 = 0.99765 * b0 + white * 0.0990460;
                b1 = 0.96300 * b1 + white * 0.2965164;
                b2 = 0.57000 * b2 + white * 1.0526913;
                sample = static_cast<float>(0.02 * (b0 + b1 + b2 + white * 0.1848));
            }
        }
        interleaved.resize(frames * planar.size());
        for (std::size_t i = 0; i < frames; ++i)
            for (std::size_t c = 0; c < planar.size(); ++c)
                interleaved[i * planar.size() + c] = planar[c][i];
    }

    int frames() const { return static_cast<int>(planar.front().size()); }
    int channels() const { return static_cast<int>(planar.size()); }
};

// A libebur128 meter of integrated loudness, loudness range and true peak;
// six channels are L R C LFE Ls Rs, the LFE left out as BS.1770 says.
inline ebur128_state* openLibebur128(unsigned channels, unsigned long sampleRateHz)
{
    ebur128_state* meter =
        ebur128_init(channels, sampleRateHz, EBUR128_MODE_I | EBUR128_MODE_LRA | EBUR128_MODE_TRUE_PEAK);
    if (channels == 6)
    {
        const int map[6] = {EBUR128_LEFT,   EBUR128_RIGHT,         EBUR128_CENTER,
                            EBUR128_UNUSED, EBUR128_LEFT_SURROUND, EBUR128_RIGHT_SURROUND};
        for (unsigned c = 0; c < 6; ++c)
            ebur128_set_channel(meter, c, map[c]);
    }
    return meter;
}

// Reads what the meter measured (integrated loudness, loudness range, every
// channel's true peak) and destroys it; returns their sum, for a benchmark to keep.
inline double readAndCloseLibebur128(ebur128_state* meter)
{
    double integrated = 0.0, range = 0.0, peak = 0.0;
    ebur128_loudness_global(meter, &integrated);
    ebur128_loudness_range(meter, &range);
    for (unsigned c = 0; c < meter->channels; ++c)
        ebur128_true_peak(meter, c, &peak);
    ebur128_destroy(&meter);
    return integrated + range + peak;
}
