// Recognises stretches where a channel is one steady sinusoid, whose true peak the samples give
// directly.
#pragma once

namespace bkloudness {

// The fit of one block of samples to a single sinusoid A cos(w k + phi): samples of such a tone
// obey x[k-1] + x[k+1] = 2 cos(w) x[k] exactly, and its amplitude follows from any three
// neighbouring samples as A^2 = x[k]^2 + ((x[k+1] - x[k-1]) / (2 sin w))^2.
struct ToneFit {
    bool steady = false;        // the block obeys the recurrence within the tolerance below
    double cosine = 0.0;        // cos(w), least-squares estimate over the block
    double peakSquared = 0.0;   // the largest A^2 at any sample of the block (steady blocks only)
    // Share of the block's energy close to the Nyquist frequency: the samples with every other
    // one negated (which moves the Nyquist frequency to DC) pass two 16-sample moving sums; the
    // energy of the result over 256^2 times the block's energy. A component at 0.49 of the rate
    // counts 0.85 of its energy, at 0.48 0.50, at 0.47 0.19, at 0.46 0.04, at 0.45 0.003.
    double highShare = 0.0;
    double energy = 0.0;        // sum of the block's squared samples
};

// Fits samples x[0] .. x[count - 1] (count <= 64); reads x[-30] .. x[count] as well.
//
// A block counts as steady when the recurrence's residual, relative to the size of the tone's
// first difference (4 sin^2 w times the block's energy), stays below 1e-8 in energy. That bound
// keeps anything that is not the tone (a DC offset, a second component, noise) below about 1e-4
// of the amplitude times 1 / sin w in the fitted amplitude, 0.01 dB for the tones admitted here:
// only frequencies with sin^2 w >= 0.0035 (from 0.0095 to 0.4905 of the sample rate) count, since
// towards DC (and the Nyquist frequency) the recurrence no longer tells a tone from an offset (or
// a component alternating at the Nyquist frequency): at the limits an offset of 0.2 % of the
// amplitude can pass, 0.02 dB.
ToneFit fitTone(const float* x, int count) noexcept;

// Fits two blocks at once, side by side in vector lanes where the target has them: fits[0] is
// exactly fitTone(first, count), fits[1] fitTone(second, count).
void fitTones(const float* first, const float* second, int count, ToneFit fits[2]) noexcept;

// Fits four blocks at once: fits[b] is exactly fitTone(blocks[b], count).
void fitFourTones(const float* const* blocks, int count, ToneFit fits[4]) noexcept;

} // namespace bkloudness
