// Programmes that the limiter must hold under its threshold when driven far deeper than 12 dB.
#pragma once

#include "EdgeProgrammes.h"
#include "TestSignals.h"

#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>

namespace bktest {

// Programmes whose limited output rose over the threshold when driven deeper than 12 dB: a
// full-scale tone alternating with full-band noise (the noise's lobes under-read by the detector,
// the gain sweeping between them), and 21 kHz bursts in pink noise (lobes of the noise beside the
// bursts under-read by the detector far more than the bursts that hold the true peak).
inline Programme toneAlternatingWithNoise(int rate)
{
    Programme p(rate, 1);
    std::mt19937 random(1);
    std::normal_distribution<double> gauss(0.0, dbToAmplitude(-16.0));
    for (int round = 0; round < 2; ++round) {
        p.sine(997.0, 1.0, 0.0);
        for (int i = 0; i < rate; ++i)
            p.channels()[0].push_back(static_cast<float>(gauss(random)));
    }
    return p;
}

inline Programme highBurstsInPinkNoise(int rate)
{
    Programme p(rate, 1);
    p.pinkNoise(4.0, -26.0, 7);
    const auto period = static_cast<int64_t>(0.27 * rate);
    const auto length = static_cast<int64_t>(0.024 * rate);
    const auto ramp = static_cast<int64_t>(0.005 * rate);
    auto& x = p.channels()[0];
    for (int64_t start = period / 4; start + length < p.frames(); start += period)
        for (int64_t i = 0; i < length; ++i)
            x[static_cast<size_t>(start + i)] += static_cast<float>(dbToAmplitude(-10.0) * rampedEnvelope(i, length, ramp)
                                                                    * std::sin(2.0 * std::numbers::pi * 21000.0 * static_cast<double>(start + i) / rate));
    return p;
}

// Pink noise driven hard into a soft saturation (tanh, 18 dB above its knee): full-band, with
// energy up to the Nyquist frequency.
inline Programme saturatedPinkNoise(int rate)
{
    Programme p(rate, 1);
    p.pinkNoise(0.5, -6.0, 23);
    for (float& x : p.channels()[0])
        x = static_cast<float>(std::tanh(8.0 * x) / std::tanh(8.0));
    return p;
}

} // namespace bktest
