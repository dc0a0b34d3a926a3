#include "CSRVVST2Controller.h"

#include "CSRVAudioPlugInVST2.h"
#include "CSRVGuiEditor.h"
#include "CSRVPlugInDSP.h"

namespace Sorvin
{

double CSRVVST2Controller::getParameter(std::int32_t index)
{
    return effect->getParameter(index);
}

void CSRVVST2Controller::setParameter(std::int32_t index, double value)
{
    effect->setParameterAutomated(index, static_cast<float>(value));
}

std::int32_t CSRVVST2Controller::getParameterCount()
{
    CSRVPlugInDSP* dsp = effect->GetDSPObject();
    return dsp != nullptr ? dsp->GetParameterCount() : 0;
}

std::int32_t CSRVVST2Controller::getFirstParameterIndex()
{
    CSRVPlugInDSP* dsp = effect->GetDSPObject();
    return dsp != nullptr ? dsp->GetFirstParameterIndex() : 0;
}

void CSRVVST2Controller::releaseShared(std::shared_ptr<void> object)
{
    object.reset();
}

void CSRVVST2Controller::sendTextMessage(const std::string& text)
{
    CSRVPlugInDSP* dsp = effect->GetDSPObject();
    if (dsp == nullptr)
    {
        return;
    }
    const std::string reply = dsp->HandleEditorMessage(text);
    effect->OnEditorReply();
    editor->onPlugInText(reply);
}

void CSRVVST2Controller::exchangeStateDocument(PluginStateDocument& document)
{
    CSRVPlugInDSP* dsp = effect->GetDSPObject();
    if (dsp == nullptr)
    {
        return;
    }
    const PluginStateDocument answer = dsp->ApplyParametersTree(document);
    if (!answer.empty())
    {
        editor->onStateDocument(answer);
    }
}

std::int32_t CSRVVST2Controller::getDataArray(std::int32_t, float**, std::int32_t*, std::int32_t)
{
    return 0;
}

std::int32_t CSRVVST2Controller::passThrough(std::int32_t first, std::int32_t second, std::int32_t third)
{
    CSRVPlugInDSP* dsp = effect->GetDSPObject();
    return dsp != nullptr ? dsp->ReservedQuery1(first, second, third) : 0;
}

} // namespace Sorvin
