/*
 * Builds the product's AAX effect. The DSP object and its editor sink are made in the constructor
 * and handed to the framework, and are detached before either is freed. EffectInit registers the
 * parameters and the host format, then makes a one-time startup report.
 */
#include "CSRVMivoPlugInAAX.h"

using namespace mivoaax;

namespace
{
std::unique_ptr<CSRVAAXPlugEditorMessage> makeEditorSink(CSRVAudioPlugInAAX& effect)
{
    return std::make_unique<CSRVAAXPlugEditorMessage>(effect);
}
} // namespace

IHostObject* CSRVMivoPlugInAAX::Create() noexcept
{
    return createHostObject<CSRVMivoPlugInAAX>();
}

CSRVMivoPlugInAAX::CSRVMivoPlugInAAX() : CSRVMivoPlugInAAX(makeEditorSink)
{
}

// The sink is built after the DSP object, following member order, and makeSink receives this
// effect while it is still being constructed.
CSRVMivoPlugInAAX::CSRVMivoPlugInAAX(SinkMaker makeSink)
    : mivoDSP(std::make_unique<CSRVMivoPlugInDSP>()),
      sink(makeSink(*this))
{
    AttachDSPObject(mivoDSP.get(), sink.get());
}

CSRVMivoPlugInAAX::~CSRVMivoPlugInAAX()
{
    // Detaching first leaves the framework holding no pointer to the objects freed next.
    AttachDSPObject(nullptr, nullptr);
    mivoDSP.reset();
    sink.reset();
}

void CSRVMivoPlugInAAX::ProcessBlock(float** inputs, float** outputs, std::int32_t frames) noexcept
{
    // The transport state reaches the DSP object before the framework processes the block.
    PassTransportPlaying();
    CSRVAudioPlugInAAX::ProcessBlock(inputs, outputs, frames);
}

Result CSRVMivoPlugInAAX::EffectInit()
{
    AddMasterBypassParameter();
    AddParameterFloats();
    ApplyHostSampleRate();
    ApplyHostChannels();
    ReportStartup();
    return kSuccess;
}

void CSRVMivoPlugInAAX::ReportStartup()
{
    // An enabled Closedown marks the report as done, so a repeated EffectInit reports nothing.
    if (mivoDSP->IsClosedownEnabled())
    {
        return;
    }
    mivoDSP->EnableClosedown();
    if (GAPlugInStuff4BK* client = mivoDSP->GetUsageClient())
    {
        client->buildPlugInInfoText(MakePlugInInfoRecord(CSRVMivoPlugInDSP::GetInstanceCount()));
    }
}
