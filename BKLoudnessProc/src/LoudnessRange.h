// Loudness range (LRA) of EBU Tech 3342.
#pragma once

#include "LoudnessHistogram.h"

#include <cstdint>

namespace bkloudness {

// Distribution of short-term (3 s) loudness values taken every 100 ms, gated at -70 LUFS and at
// 20 LU below the loudness of the absolute-gated values; the range is the distance between the
// 10th and the 95th percentile of the gated values.
class LoudnessRange {
public:
    static constexpr double relativeGateLu = -20.0;
    static constexpr double lowPercentile = 0.10;
    static constexpr double highPercentile = 0.95;

    struct Result {
        double rangeLu;     // 0 when no value passes both gates
        double lowLufs;     // -inf when no value passes both gates
        double highLufs;    // -inf when no value passes both gates
        uint64_t values;    // values above both gates
    };

    void prepare() { histogram_.prepare(); }
    void reset() noexcept { histogram_.reset(); }

    // Adds one short-term value of the given mean-square power.
    void addShortTerm(double power) noexcept { histogram_.add(power); }

    Result result() const noexcept;

private:
    LoudnessHistogram histogram_;
};

} // namespace bkloudness
