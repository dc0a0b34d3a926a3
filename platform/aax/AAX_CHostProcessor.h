// The library's base of an instance's offline (AudioSuite) processor: analysis and rendering of a selected region.
#pragma once

#include "HostObject.h"
#include "IHostProcessor.h"

#include <cstdint>

namespace mivoaax {

// Keeps what the host hands over (the effect-parameters object, the delegate, the selection and
// the current location) and answers every operation with a default: the analysis does nothing, and
// RenderAudio writes its inputs through (CopyThrough). The product derives its own class and
// overrides the six pass operations.
//
// Reference counted, and counted while it lives. Threads as IHostProcessor says.
class AAX_CHostProcessor : public HostObject<IHostProcessor> {
public:
    // A second Initialize gives up what the first kept.
    Result Initialize(IEffectParameters* effect, IHostProcessorDelegate* host) override;
    Result Uninitialize() override;
    // Keeps the selection; the output goes to the same bounds.
    Result InitOutputBounds(std::int64_t sourceStart, std::int64_t sourceEnd, std::int64_t* destinationStart,
                            std::int64_t* destinationEnd) override;
    Result SetLocation(std::int64_t location) override;

    Result PreAnalyze(std::int32_t inputCount, std::int32_t windowFrames) override;
    Result AnalyzeAudio(float* const* inputs, std::int32_t inputCount, std::int32_t* windowFrames) override;
    Result PostAnalyze() override;
    Result PreRender(std::int32_t inputCount, std::int32_t outputCount, std::int32_t windowFrames) override;
    // CopyThrough of the window.
    Result RenderAudio(float* const* inputs, std::int32_t inputCount, float* const* outputs, std::int32_t outputCount,
                       std::int32_t* windowFrames) override;
    Result PostRender() override;

    // The first min(inputCount, outputCount) inputs to the outputs of the same index, and zeros in
    // any further output: frames samples each (nothing for frames <= 0).
    static void CopyThrough(const float* const* inputs, std::int32_t inputCount, float* const* outputs,
                            std::int32_t outputCount, std::int32_t frames) noexcept;

protected:
    ~AAX_CHostProcessor() override;

    // The host's audio through its delegate (see IHostProcessorDelegate::GetAudio);
    // kErrorNullObject without one.
    Result GetAudio(float* const* buffers, std::int32_t count, std::int64_t location, std::int32_t* frames);
    // The instance's effect-parameters object from Initialize to Uninitialize, or null.
    IEffectParameters* GetEffectParameters() const { return effect_; }
    std::int64_t GetSrcStart() const { return sourceStart_; }
    std::int64_t GetSrcEnd() const { return sourceEnd_; }
    std::int64_t GetLocation() const { return location_; }

private:
    IEffectParameters* effect_ = nullptr; // one reference held
    IHostProcessorDelegate* host_ = nullptr;
    std::int64_t sourceStart_ = 0; // selection on the track, samples
    std::int64_t sourceEnd_ = 0;   // one past its last sample
    std::int64_t location_ = 0;    // start of the current window, samples
};

} // namespace mivoaax
