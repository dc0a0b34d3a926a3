/*
 * Forwards the editor's calls to the effect, turning each value index into a host identifier
 * through the converter. A text first tries the preset-list answer, then every preset action in
 * turn, then the query answer, and reaches the DSP object's handler only when none answered.
 */
#include "CSRVAAXController.h"

#include "ISRV_AAXParamsIDsConverter.h"

namespace Sorvin
{

double CSRVAAXController::getParameter(std::int32_t index)
{
    double value = 0.0;
    effect->GetParameterNormalizedValue(converter.IndexToID(index), &value);
    return value;
}

void CSRVAAXController::setParameter(std::int32_t index, double value)
{
    effect->SetParameterNormalizedValue(converter.IndexToID(index), value);
}

void CSRVAAXController::sendTextMessage(const std::string& text)
{
    CSRVPlugInDSP* dsp = effect->GetDSPObject();
    // With no DSP object the text is dropped.
    if (dsp == nullptr || answerPresetListRequest(*dsp, text))
    {
        return;
    }
    saveUserPresetAs(*dsp, text);
    saveUserPreset(*dsp, text);
    deleteUserPreset(*dsp, text);
    selectPreset(*dsp, text);
    if (!answerQuery(*dsp, text))
    {
        handleInDSPObject(*dsp, text);
    }
}

void CSRVAAXController::beginEdit(std::int32_t tag)
{
    if (isParameterIndex(tag))
    {
        effect->TouchParameter(converter.IndexToID(tag));
    }
}

void CSRVAAXController::endEdit(std::int32_t tag)
{
    if (isParameterIndex(tag))
    {
        effect->ReleaseParameter(converter.IndexToID(tag));
    }
}

bool CSRVAAXController::isParameterIndex(std::int32_t index)
{
    const std::int32_t first = getFirstParameterIndex();
    // Half-open range: e.g. with a first index of 1 and 24 parameters, 1 to 24 pass and 25 fails.
    return index >= first && index < first + getParameterCount();
}

} // namespace Sorvin
