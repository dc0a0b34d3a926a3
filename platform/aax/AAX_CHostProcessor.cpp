/*
 * Keeps one reference on the effect-parameters object and a plain pointer to the host delegate
 * between Initialize and Uninitialize, and records the selection and current location the host
 * sets. It answers the analysis and render passes with defaults that do nothing, except
 * RenderAudio, which copies inputs to outputs through CopyThrough.
 */
#include "AAX_CHostProcessor.h"

#include <algorithm>
#include <cstring>

namespace mivoaax {

AAX_CHostProcessor::~AAX_CHostProcessor()
{
    // Gives up the effect reference when Uninitialize was never called.
    Uninitialize();
}

Result AAX_CHostProcessor::Initialize(IEffectParameters* effect, IHostProcessorDelegate* host)
{
    // AddRef comes before Uninitialize, so initialising again with the object already held does
    // not release its last reference before it is kept again.
    if (effect != nullptr) {
        effect->AddRef();
    }
    Uninitialize();
    effect_ = effect;
    host_ = host;
    return kSuccess;
}

Result AAX_CHostProcessor::Uninitialize()
{
    if (effect_ != nullptr) {
        effect_->Release();
        effect_ = nullptr;
    }
    host_ = nullptr;
    return kSuccess;
}

Result AAX_CHostProcessor::InitOutputBounds(std::int64_t sourceStart, std::int64_t sourceEnd,
                                            std::int64_t* destinationStart, std::int64_t* destinationEnd)
{
    sourceStart_ = sourceStart;
    sourceEnd_ = sourceEnd;
    if (destinationStart != nullptr) {
        *destinationStart = sourceStart;
    }
    if (destinationEnd != nullptr) {
        *destinationEnd = sourceEnd;
    }
    return kSuccess;
}

Result AAX_CHostProcessor::SetLocation(std::int64_t location)
{
    location_ = location;
    return kSuccess;
}

Result AAX_CHostProcessor::PreAnalyze(std::int32_t, std::int32_t)
{
    return kSuccess;
}

Result AAX_CHostProcessor::AnalyzeAudio(float* const*, std::int32_t, std::int32_t*)
{
    return kSuccess;
}

Result AAX_CHostProcessor::PostAnalyze()
{
    return kSuccess;
}

Result AAX_CHostProcessor::PreRender(std::int32_t, std::int32_t, std::int32_t)
{
    return kSuccess;
}

Result AAX_CHostProcessor::RenderAudio(float* const* inputs, std::int32_t inputCount, float* const* outputs,
                                       std::int32_t outputCount, std::int32_t* windowFrames)
{
    if (windowFrames != nullptr) {
        // *windowFrames is read, not changed: the whole window the host asked for is written.
        CopyThrough(inputs, inputCount, outputs, outputCount, *windowFrames);
    }
    return kSuccess;
}

Result AAX_CHostProcessor::PostRender()
{
    return kSuccess;
}

void AAX_CHostProcessor::CopyThrough(const float* const* inputs, std::int32_t inputCount, float* const* outputs,
                                     std::int32_t outputCount, std::int32_t frames) noexcept
{
    if (frames <= 0 || outputs == nullptr) {
        return;
    }
    const auto bytes = static_cast<std::size_t>(frames) * sizeof(float);
    // Without inputs, every output is zeroed. Example: 1 input and 2 outputs copies channel 0 and
    // zeroes channel 1.
    const std::int32_t copied = inputs == nullptr ? 0 : std::clamp(inputCount, 0, outputCount);
    for (std::int32_t c = 0; c < outputCount; ++c) {
        if (c < copied) {
            // memmove allows an output buffer that is the same as, or overlaps, its input.
            std::memmove(outputs[c], inputs[c], bytes);
        } else {
            std::memset(outputs[c], 0, bytes);
        }
    }
}

Result AAX_CHostProcessor::GetAudio(float* const* buffers, std::int32_t count, std::int64_t location,
                                    std::int32_t* frames)
{
    if (host_ == nullptr) {
        return kErrorNullObject;
    }
    return host_->GetAudio(buffers, count, location, frames);
}

} // namespace mivoaax
