#include "CSRVMivoPlugInAS.h"

#include "CSRVMivoPlugInAAX.h"

#include <algorithm>

using namespace mivoaax;

namespace
{
// Runs an operation's body; nothing it throws (memory, the measurement engines) reaches the host.
// The processor stays usable: the scratch is replaced only once its successor exists.
template <class Body>
Result guarded(Body&& body) noexcept
{
    try
    {
        body();
        return kSuccess;
    }
    catch (...)
    {
        return kErrorNullObject;
    }
}
} // namespace

IHostObject* CSRVMivoPlugInAS::Create() noexcept
{
    return createHostObject<CSRVMivoPlugInAS>();
}

CSRVMivoPlugInAAX* CSRVMivoPlugInAS::Effect() const
{
    CSRVMivoPlugInAAX* effect = dynamic_cast<CSRVMivoPlugInAAX*>(GetEffectParameters());
    return effect != nullptr && effect->GetMivoDSPObject() != nullptr ? effect : nullptr;
}

Result CSRVMivoPlugInAS::PreAnalyze(std::int32_t inputCount, std::int32_t)
{
    primingPending = true;
    return guarded([&] {
        CSRVMivoPlugInAAX* effect = Effect();
        if (effect == nullptr)
        {
            return;
        }
        effect->SetChannelsOnce(inputCount, inputCount);
        CSRVMivoPlugInDSP& dsp = *effect->GetMivoDSPObject();
        latencyFrames = dsp.GetLatency();
        // The selection's bounds are 64-bit; the low 32 bits of a longer one could read as negative.
        const std::int64_t length = std::clamp<std::int64_t>(GetSrcEnd() - GetSrcStart(), 0, kMaxAnalysisFrames);
        dsp.StartAnalysisPass(static_cast<int>(length));
    });
}

Result CSRVMivoPlugInAS::AnalyzeAudio(float* const* inputs, std::int32_t inputCount, std::int32_t* windowFrames)
{
    return guarded([&] {
        CSRVMivoPlugInAAX* effect = Effect();
        if (effect == nullptr || windowFrames == nullptr || inputs == nullptr)
        {
            return;
        }
        GrowScratch(inputCount, *windowFrames);
        effect->SetChannelsOnce(inputCount, inputCount);
        if (ProcessesChannels(*effect, inputCount))
        {
            ReadAhead(*effect, inputs, inputCount, scratchPointers.data(), *windowFrames);
        }
    });
}

Result CSRVMivoPlugInAS::PostAnalyze()
{
    return guarded([&] {
        if (CSRVMivoPlugInAAX* effect = Effect())
        {
            effect->GetMivoDSPObject()->FinishAnalysisPass();
        }
    });
}

Result CSRVMivoPlugInAS::PreRender(std::int32_t, std::int32_t, std::int32_t)
{
    primingPending = true;
    correctionStarted = false;
    return guarded([&] {
        CSRVMivoPlugInAAX* effect = Effect();
        if (effect == nullptr)
        {
            return;
        }
        CSRVMivoPlugInDSP& dsp = *effect->GetMivoDSPObject();
        BKMivoDSP& correction = *dsp.GetCorrectionDSP();
        // The correction plans its gain from the analysis of the processor made at analysis start:
        // without one (no analysis ran, or none could at this rate) the input is written through.
        if (correction.IsSampleRateSupported() && correction.GetProcessor() != nullptr)
        {
            // Through the DSP object's pass, so that a parameter change during the pass drops the
            // correction result only when the pass finishes.
            dsp.StartCorrectionPass();
            correctionStarted = true;
        }
    });
}

Result CSRVMivoPlugInAS::RenderAudio(float* const* inputs, std::int32_t inputCount, float* const* outputs,
                                     std::int32_t outputCount, std::int32_t* windowFrames)
{
    if (windowFrames == nullptr || inputs == nullptr || outputs == nullptr)
    {
        return kSuccess;
    }
    CSRVMivoPlugInAAX* effect = Effect();
    if (effect == nullptr)
    {
        CopyThrough(inputs, inputCount, outputs, outputCount, *windowFrames);
        return kSuccess;
    }
    try
    {
        GrowScratch(inputCount, *windowFrames);
        if (IsBypassed(*effect))
        {
            CopyThrough(inputs, inputCount, outputs, outputCount, *windowFrames);
            return kSuccess;
        }
        if (inputCount == outputCount)
        {
            effect->SetChannelsOnce(inputCount, inputCount);
            // Only a running correction delays the audio by the latency; anything else is written
            // through where it stands (read ahead, it would come out early by the latency).
            if (correctionStarted && ProcessesChannels(*effect, inputCount))
            {
                ReadAhead(*effect, inputs, inputCount, outputs, *windowFrames);
            }
            else
            {
                CopyThrough(inputs, inputCount, outputs, outputCount, *windowFrames);
            }
        }
        primingPending = false;
        return kSuccess;
    }
    catch (...)
    {
        // No scratch for the window: its audio goes through as it is.
        CopyThrough(inputs, inputCount, outputs, outputCount, *windowFrames);
        return kErrorNullObject;
    }
}

Result CSRVMivoPlugInAS::PostRender()
{
    const bool finish = correctionStarted;
    correctionStarted = false;
    return guarded([&] {
        CSRVMivoPlugInAAX* effect = Effect();
        if (effect != nullptr && finish)
        {
            effect->GetMivoDSPObject()->FinishCorrectionPass();
        }
    });
}

void CSRVMivoPlugInAS::GrowScratch(std::int32_t channels, std::int32_t frames)
{
    if (channels <= scratchChannels && frames <= scratchFrames)
    {
        return;
    }
    channels = std::max(channels, 0);
    frames = std::max(frames, 0);
    std::vector<std::vector<float>> grown(static_cast<std::size_t>(channels),
                                          std::vector<float>(static_cast<std::size_t>(frames), 0.0f));
    std::vector<float*> pointers;
    pointers.reserve(grown.size());
    for (std::vector<float>& buffer : grown)
    {
        pointers.push_back(buffer.data());
    }
    scratch.swap(grown);
    scratchPointers.swap(pointers);
    scratchChannels = channels;
    scratchFrames = frames;
}

bool CSRVMivoPlugInAS::ProcessesChannels(const CSRVMivoPlugInAAX& effect, std::int32_t channels) const
{
    return channels > 0 && effect.GetMivoDSPObject()->GetCorrectionDSP()->GetNumChannels() == channels;
}

bool CSRVMivoPlugInAS::IsBypassed(CSRVMivoPlugInAAX& effect) const
{
    char id[64];
    double value = 0.0;
    return effect.GetMasterBypassParameter(id, sizeof id) == kSuccess &&
           effect.GetParameterNormalizedValue(id, &value) == kSuccess && value == 1.0;
}

void CSRVMivoPlugInAS::ReadAhead(CSRVMivoPlugInAAX& effect, float* const* inputs, std::int32_t inputCount,
                                 float* const* destination, std::int32_t windowFrames)
{
    const std::int64_t location = GetLocation();
    if (primingPending && windowFrames > 0)
    {
        for (std::int32_t remaining = latencyFrames; remaining > 0; remaining -= windowFrames)
        {
            const std::int32_t frames = std::min(remaining, windowFrames);
            ReadAndProcess(effect, inputs, inputCount, location + latencyFrames - remaining, frames,
                           scratchPointers.data());
        }
    }
    ReadAndProcess(effect, inputs, inputCount, location + latencyFrames, windowFrames, destination);
    primingPending = false;
}

void CSRVMivoPlugInAS::ReadAndProcess(CSRVMivoPlugInAAX& effect, float* const* inputs, std::int32_t inputCount,
                                      std::int64_t location, std::int32_t frames, float* const* destination)
{
    if (frames <= 0)
    {
        return;
    }
    std::int32_t answered = frames;
    GetAudio(inputs, inputCount, location, &answered);
    // The buffers hold the frames asked for; a host that answers more must not make the DSP object
    // write past them.
    answered = std::clamp(answered, 0, frames);
    if (answered == 0)
    {
        return;
    }
    inputPointers.assign(inputs, inputs + inputCount);
    outputPointers.assign(destination, destination + inputCount);
    effect.ProcessOfflineBlock(inputPointers.data(), outputPointers.data(), answered);
}
