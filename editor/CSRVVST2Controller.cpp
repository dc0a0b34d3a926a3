#include "CSRVVST2Controller.h"

#include "CSRVAudioPlugInVST2.h"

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

void CSRVVST2Controller::sendTextMessage(const std::string& text)
{
    CSRVPlugInDSP* dsp = effect->GetDSPObject();
    if (dsp == nullptr)
    {
        return;
    }
    if (answerPresetListRequest(*dsp, text) || saveUserPresetAs(*dsp, text) || saveUserPreset(*dsp, text))
    {
        return;
    }
    // A delete goes on through the tests below: its name may hold another key.
    deleteUserPreset(*dsp, text);
    if (selectPreset(*dsp, text) || answerQuery(*dsp, text))
    {
        return;
    }
    handleInDSPObject(*dsp, text);
}

} // namespace Sorvin
