#include "AAXMivo_Render.h"

#include "CSRVAudioPlugInAAX.h"

#include <array>
#include <cmath>
#include <cstdint>

namespace aaxmivo {

namespace {

// The larger of peak and the largest absolute sample of samples. Four samples per pass, each
// against its own running maximum, then the tail one by one. A NaN sample never wins a comparison
// and so leaves the peak as it was.
float raisePeak(const float* samples, std::int32_t frames, float peak) noexcept
{
    float m0 = peak;
    float m1 = peak;
    float m2 = peak;
    float m3 = peak;
    std::int32_t i = 0;
    for (; i + 4 <= frames; i += 4) {
        const float a0 = std::fabs(samples[i]);
        const float a1 = std::fabs(samples[i + 1]);
        const float a2 = std::fabs(samples[i + 2]);
        const float a3 = std::fabs(samples[i + 3]);
        if (a0 > m0) m0 = a0;
        if (a1 > m1) m1 = a1;
        if (a2 > m2) m2 = a2;
        if (a3 > m3) m3 = a3;
    }
    for (; i < frames; ++i) {
        const float a = std::fabs(samples[i]);
        if (a > m0) m0 = a;
    }
    const float m01 = m1 > m0 ? m1 : m0;
    const float m23 = m3 > m2 ? m3 : m2;
    return m23 > m01 ? m23 : m01;
}

// out = in, four samples per pass. Also right when the host renders in place (in == out).
void copySamples(const float* in, float* out, std::int32_t frames) noexcept
{
    std::int32_t i = 0;
    for (; i + 4 <= frames; i += 4) {
        out[i] = in[i];
        out[i + 1] = in[i + 1];
        out[i + 2] = in[i + 2];
        out[i + 3] = in[i + 3];
    }
    for (; i < frames; ++i) {
        out[i] = in[i];
    }
}

void raiseTap(float* tap, const float* samples, std::int32_t frames) noexcept
{
    *tap = raisePeak(samples, frames, *tap);
}

template <int Channels>
void renderRecord(const mivoaax::AAXContext& context) noexcept
{
    const std::int32_t frames = *context.bufferLengthInFrames > 0 ? *context.bufferLengthInFrames : 0;
    // The effect takes non-const channel pointers: local copies, so the host's arrays stay as given.
    std::array<float*, Channels> in;
    std::array<float*, Channels> out;
    for (int c = 0; c < Channels; ++c) {
        in[c] = context.inputs[c];
        out[c] = context.outputs[c];
    }
    float* const* taps = context.meterTaps;

    CSRVAudioPlugInAAX* effect = static_cast<CSRVAudioPlugInAAX*>(*context.effectAddress);
    if (*context.masterBypass != 0 || effect == nullptr) {
        for (int c = 0; c < Channels; ++c) {
            copySamples(in[c], out[c], frames);
            const float peak = raisePeak(in[c], frames, *taps[c]);
            *taps[c] = peak;
            if (peak > *taps[Channels + c]) {
                *taps[Channels + c] = peak;
            }
        }
        return;
    }

    for (int c = 0; c < Channels; ++c) {
        raiseTap(taps[c], in[c], frames);
    }
    effect->SetChannelsOnce(Channels, Channels);
    effect->ProcessBlock(in.data(), out.data(), frames);
    for (int c = 0; c < Channels; ++c) {
        raiseTap(taps[Channels + c], out[c], frames);
    }
}

template <int Channels>
void render(mivoaax::AAXContext* const* first, mivoaax::AAXContext* const* last) noexcept
{
    for (mivoaax::AAXContext* const* record = first; record != last; ++record) {
        renderRecord<Channels>(**record);
    }
}

} // namespace

void RenderMono(mivoaax::AAXContext* const* first, mivoaax::AAXContext* const* last)
{
    render<1>(first, last);
}

void RenderStereo(mivoaax::AAXContext* const* first, mivoaax::AAXContext* const* last)
{
    render<2>(first, last);
}

void Render5_1(mivoaax::AAXContext* const* first, mivoaax::AAXContext* const* last)
{
    render<6>(first, last);
}

} // namespace aaxmivo
