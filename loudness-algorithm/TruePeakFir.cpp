/*
 * Runs a per-channel polyphase FIR peak estimator: the constructor sizes one zeroed history row
 * per channel, TruePeakFirReset clears the rows, and each TruePeakFirStep call pushes one frame
 * into every row's ring, then takes the four phase outputs against the taps.
 */
#include "TruePeakFir.h"

#include <algorithm>
#include <cmath>

// Entries 16 to 31 mirror entries 15 to 0.
const double kTruePeakFirTaps[kTruePeakFirTapCount] = {
    -0.002521876594575917, -0.007274272497113772, -0.01024776644983393, -0.006349975977582544,
    0.009478050675898932,  0.03332998791341271,   0.04721445142016252,  0.02703718711731886,
    -0.03669804799091616,  -0.1189236275441434,   -0.1592658090656866,  -0.08920659055475152,
    0.1241118636289884,    0.4445740019700588,    0.7698216084028248,   0.9749208155459396,
    0.9749208155459396,    0.7698216084028248,    0.4445740019700588,   0.1241118636289884,
    -0.08920659055475152,  -0.1592658090656866,   -0.1189236275441434,  -0.03669804799091616,
    0.02703718711731886,   0.04721445142016252,   0.03332998791341271,  0.009478050675898932,
    -0.006349975977582544, -0.01024776644983393,  -0.007274272497113772, -0.002521876594575917,
};

TruePeakFir::TruePeakFir(std::int32_t channels)
    : channelCount(channels), history(static_cast<std::size_t>(channels) * kTruePeakFirHistoryLength, 0.0)
{
}

void TruePeakFirReset(TruePeakFir& fir) noexcept
{
    std::fill(fir.history.begin(), fir.history.end(), 0.0);
    fir.position = 0;
}

double TruePeakFirStep(TruePeakFir& fir, const double* inputs, double* peaks) noexcept
{
    const std::int32_t length = fir.historyLength;
    // Moves the ring backwards, one position shared by every channel: from position 0 with length
    // 8 the new position is (0 - 1 + 8) % 8 = 7; adding length keeps the operand of %
    // non-negative.
    const std::int32_t position = (fir.position - 1 + length) % length;
    fir.position = position;
    double overall = 0.0;
    for (std::int32_t c = 0; c < fir.channelCount; ++c)
    {
        double* row = fir.history.data() + static_cast<std::size_t>(c) * length;
        row[position] = inputs[c];
        // Unroll the ring once: recent[m] is the input m frames ago.
        double recent[kTruePeakFirHistoryLength];
        // With position 6, this copies row[6] and row[7], then the wrapped row[0..5], so recent
        // runs from newest to oldest.
        std::copy(row + position, row + length, recent);
        std::copy(row, row + position, recent + (length - position));
        // Starts from the caller's value, so the peak only rises; overall starts at 0.0 and takes
        // each channel's final peak.
        double peak = peaks[c];
        for (std::int32_t j = 0; j < fir.phaseCount; ++j)
        {
            double v = 0.0;
            for (std::int32_t m = 0; m < length; ++m)
                v += fir.taps[fir.phaseCount * m + j] * recent[m];
            peak = std::max(peak, std::fabs(v));
        }
        peaks[c] = peak;
        overall = std::max(overall, peak);
    }
    return overall;
}
