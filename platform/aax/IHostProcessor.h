// What the host sees of an instance's offline (AudioSuite) processor: analysis and rendering of a selected region.
#pragma once

#include "AAXResult.h"
#include "HostObject.h"
#include "IEffectParameters.h"
#include "IHostProcessorDelegate.h"

#include <cstdint>

namespace mivoaax {

// Made by the create procedure of kind ProcPtrKind::HostProcessor.
//
// One offline run over a selection [source start, source end) of a track, with the samples counted
// on the track: the host calls Initialize, InitOutputBounds, then PreAnalyze, AnalyzeAudio for each
// window of the selection from its start, PostAnalyze (the analysis may be left out), then
// PreRender, RenderAudio for each window, PostRender; SetLocation names each window's start before
// its call. The host fills a window's input buffers with the track's audio at the window; a
// processor may read other parts of the track through the delegate's GetAudio, also into those
// buffers. Everything runs on one of the host's offline threads, one call at a time, and answers
// kSuccess unless it says otherwise. No operation throws.
class IHostProcessor : public IHostObject {
public:
    // Keeps the instance's effect-parameters object (a reference is held until Uninitialize) and
    // the host's delegate; either may be null.
    virtual Result Initialize(IEffectParameters* effect, IHostProcessorDelegate* host) = 0;
    virtual Result Uninitialize() = 0;
    // The selection on the source track; answers where the output goes on the destination track.
    virtual Result InitOutputBounds(std::int64_t sourceStart, std::int64_t sourceEnd, std::int64_t* destinationStart,
                                    std::int64_t* destinationEnd) = 0;
    // The track position of the window the next AnalyzeAudio or RenderAudio call gets.
    virtual Result SetLocation(std::int64_t location) = 0;

    // Before the analysis windows: the input channel count and the largest window in frames.
    virtual Result PreAnalyze(std::int32_t inputCount, std::int32_t windowFrames) = 0;
    // One window: inputCount buffers of *windowFrames frames (in/out: the frames the processor took).
    virtual Result AnalyzeAudio(float* const* inputs, std::int32_t inputCount, std::int32_t* windowFrames) = 0;
    virtual Result PostAnalyze() = 0;
    // Before the render windows: channel counts and the largest window in frames.
    virtual Result PreRender(std::int32_t inputCount, std::int32_t outputCount, std::int32_t windowFrames) = 0;
    // One window: inputCount input and outputCount output buffers of *windowFrames frames (in/out:
    // the frames written). The host takes the outputs as the window's audio at its location.
    virtual Result RenderAudio(float* const* inputs, std::int32_t inputCount, float* const* outputs,
                               std::int32_t outputCount, std::int32_t* windowFrames) = 0;
    virtual Result PostRender() = 0;

protected:
    ~IHostProcessor() override = default;
};

} // namespace mivoaax
