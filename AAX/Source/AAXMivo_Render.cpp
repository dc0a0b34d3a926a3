#include "AAXMivo_Render.h"

#include <algorithm>
#include <cstdint>

namespace aaxmivo {

namespace {

template <int Channels>
void passThrough(mivoaax::AAXContext* const* first, mivoaax::AAXContext* const* last) noexcept
{
    for (mivoaax::AAXContext* const* record = first; record != last; ++record) {
        const mivoaax::AAXContext& context = **record;
        const std::int32_t frames = *context.bufferLengthInFrames;
        if (frames <= 0) {
            continue;
        }
        for (int channel = 0; channel < Channels; ++channel) {
            const float* in = context.inputs[channel];
            float* out = context.outputs[channel];
            // A host may render in place: the input buffer is then the output buffer.
            if (in != out) {
                std::copy_n(in, frames, out);
            }
        }
    }
}

} // namespace

void RenderMono(mivoaax::AAXContext* const* first, mivoaax::AAXContext* const* last)
{
    passThrough<1>(first, last);
}

void RenderStereo(mivoaax::AAXContext* const* first, mivoaax::AAXContext* const* last)
{
    passThrough<2>(first, last);
}

void Render5_1(mivoaax::AAXContext* const* first, mivoaax::AAXContext* const* last)
{
    passThrough<6>(first, last);
}

} // namespace aaxmivo
