#pragma once

#include "AAX_CHostProcessor.h"

#include <cstdint>
#include <vector>

class CSRVMivoPlugInAAX;

// The product's AudioSuite processor: one per offline instance, made by the description's kind-3
// create procedure (Create). It maps the host's two offline passes over a selection onto the
// product's analysis and correction passes, processing through the instance's effect (the same
// path as the real-time render procedures), and compensates the correction's latency by reading
// the source ahead.
//
// Latency L: the product DSP object's (29, 31 and 61 frames at 44100, 48000 and 96000 Hz, else 0).
// Reading ahead: the window written at location x is the DSP object's output for the input read
// at x + L (through the host's GetAudio into the host's input buffers). The first window fed in a
// pass first feeds the L frames from its own location and discards their output (priming); the
// analysis thus reads L frames past the selection's end. Bypassed windows are not fed and leave
// priming as it was: after bypassed windows at the start of a pass the first window fed primes,
// after windows fed earlier in the pass it does not prime again.
// GetAudio answers are clamped to the frames asked for. The blocks are the effect's offline blocks:
// the passes see them whether or not the host's transport plays.
//
// The DSP object is fed only with windows whose input count is its channel count (fixed by the
// instance's first SetChannelsOnce): it reads that many buffers. A render pass corrects only when
// an analysis pass made the processor it plans from (not at a rate the passes do not run at);
// otherwise, and for a window the DSP object cannot take, the input is written through, in place.
// With Master Bypass at 1.0 a render window is the inputs copied through (min(inputs, outputs)
// channels, further outputs cleared).
//
// Threads: the host's offline thread, one operation at a time (IHostProcessor). Every operation
// answers kSuccess, or kErrorNullObject when memory ran out or the DSP object threw on the way
// (nothing is thrown to the host; a render window then gets its input written through).
class CSRVMivoPlugInAS : public mivoaax::AAX_CHostProcessor
{
public:
    // The kind-3 create procedure: a new processor holding the host's reference, or null.
    static mivoaax::IHostObject* Create() noexcept;

    CSRVMivoPlugInAS() = default;

    // Arms priming, fixes the channel layout (SetChannelsOnce(n, n)), takes the latency and starts
    // the analysis pass over the selection (its length clamped to 0 .. 2^31 - 1 frames).
    mivoaax::Result PreAnalyze(std::int32_t inputCount, std::int32_t windowFrames) override;
    // Reads ahead into the scratch; the Master Bypass does not apply.
    mivoaax::Result AnalyzeAudio(float* const* inputs, std::int32_t inputCount, std::int32_t* windowFrames) override;
    // Fetches the analysis results (the DSP object tells the editor).
    mivoaax::Result PostAnalyze() override;
    // Arms priming and starts the correction pass on the processor of the last analysis.
    mivoaax::Result PreRender(std::int32_t inputCount, std::int32_t outputCount, std::int32_t windowFrames) override;
    // Bypass; else, with equal input and output counts, reading ahead into the outputs during a
    // correction, the input written through otherwise; with unequal counts the outputs stay as
    // the host gave them.
    mivoaax::Result RenderAudio(float* const* inputs, std::int32_t inputCount, float* const* outputs,
                                std::int32_t outputCount, std::int32_t* windowFrames) override;
    // Fetches the correction results of a correction PreRender started.
    mivoaax::Result PostRender() override;

    // Largest selection length the analysis pass is told: the DSP object counts frames in 32 bits.
    static constexpr std::int64_t kMaxAnalysisFrames = 0x7FFFFFFF;

protected:
    ~CSRVMivoPlugInAS() override = default;

private:
    // The instance's effect, when it is the product's.
    CSRVMivoPlugInAAX* Effect() const;
    // Grows the scratch to channels buffers of exactly frames frames, zeroed, when it has fewer
    // channels or shorter buffers (a new allocation, made before the old one goes).
    void GrowScratch(std::int32_t channels, std::int32_t frames);
    // Whether the DSP object processes exactly channels channels: it reads that many buffers.
    bool ProcessesChannels(const CSRVMivoPlugInAAX& effect, std::int32_t channels) const;
    // Priming (when pending), then the window read from location + L and processed into
    // destination; priming is no longer pending.
    void ReadAhead(CSRVMivoPlugInAAX& effect, float* const* inputs, std::int32_t inputCount, float* const* destination,
                   std::int32_t windowFrames);
    // GetAudio of frames frames at location into the inputs, then the effect's offline block of
    // the frames the host answered (at most frames) into destination.
    void ReadAndProcess(CSRVMivoPlugInAAX& effect, float* const* inputs, std::int32_t inputCount, std::int64_t location,
                        std::int32_t frames, float* const* destination);
    bool IsBypassed(CSRVMivoPlugInAAX& effect) const;

    std::vector<std::vector<float>> scratch; // scratchChannels buffers of scratchFrames frames
    std::vector<float*> scratchPointers;
    std::vector<float*> inputPointers;        // the host's input buffers, for the DSP object
    std::vector<float*> outputPointers;       // the host's output buffers, likewise
    std::int32_t scratchChannels = 0;
    std::int32_t scratchFrames = 0;
    bool primingPending = false;
    std::int32_t latencyFrames = 0;           // L of the current pass
    bool correctionStarted = false;           // PreRender started a correction pass
};
