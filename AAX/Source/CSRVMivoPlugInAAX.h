#pragma once

#include "CSRVAAXPlugEditorMessage.h"
#include "CSRVAudioPlugInAAX.h"
#include "CSRVMivoPlugInDSP.h"

#include <memory>

// The product's AAX effect: one per plug-in instance, made by the description's kind-0 create
// procedure (Create). It owns the instance's product DSP object and its message sink, defines the
// host parameters ("MasterBypassID", par1 to par8) and reports the instance's start once to the
// usage statistics; everything else is the framework's (CSRVAudioPlugInAAX).
//
// Threads: as CSRVAudioPlugInAAX says. Construction and destruction run on the host's thread; the
// destructor may post the Closedown usage hit (see CSRVMivoPlugInDSP).
class CSRVMivoPlugInAAX : public CSRVAudioPlugInAAX
{
public:
    // The kind-0 create procedure: a new effect holding the host's reference, or null when it
    // cannot be made (nothing stays allocated then).
    static mivoaax::IHostObject* Create() noexcept;

    // Makes the product DSP object and the sink, and attaches them. Throws what the DSP object's
    // constructor throws and std::bad_alloc; what was made is freed.
    CSRVMivoPlugInAAX();

    CSRVMivoPlugInDSP* GetMivoDSPObject() const { return mivoDSP.get(); }

    // Whether the host's transport plays (when it answers) to the DSP object, then the framework's
    // block. Real-time thread.
    void ProcessBlock(float** inputs, float** outputs, std::int32_t frames) noexcept override;

protected:
    // For an effect that watches its sink: makeSink makes it in place of the default one.
    using SinkMaker = std::unique_ptr<CSRVAAXPlugEditorMessage> (*)(CSRVAudioPlugInAAX& effect);
    explicit CSRVMivoPlugInAAX(SinkMaker makeSink);

    // Frees the DSP object first (it may still send through the sink and post the Closedown hit),
    // then the sink.
    ~CSRVMivoPlugInAAX() override;

    // The Master Bypass, one float parameter per parameter of the DSP object, the host's sample rate
    // (48000 Hz without an answer) and channel count (one without an answer), then the start-up
    // report. kSuccess.
    mivoaax::Result EffectInit() override;

private:
    // Once per DSP object: enables its Closedown hit and queues the Startup hit on its usage
    // client (sample rate, block size, input channels, live instances).
    void ReportStartup();

    std::unique_ptr<CSRVMivoPlugInDSP> mivoDSP;
    std::unique_ptr<CSRVAAXPlugEditorMessage> sink;
};
