#include "CSRVVST2Controller.h"

#include "CSRVAudioPlugInVST2.h"
#include "CSRVGuiEditor.h"
#include "CSRVPlugInDSP.h"
#include "EditorMessageKeys.h"
#include "SDKControllerProtocol.h"

#include <optional>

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
    using namespace editormessage;
    using namespace controllerprotocol;
    CSRVPlugInDSP* dsp = effect->GetDSPObject();
    if (dsp == nullptr)
    {
        return;
    }
    if (text == kGetFactoryPresets || text == kGetUserPresets)
    {
        editor->onPlugInText(presetListReply(*dsp, text == kGetUserPresets));
        return;
    }
    if (const std::optional<std::string> name = textAfterKey(text, kSavePresetAs))
    {
        dsp->SaveUserPreset(*name, false);
        if (CSRVDSPAlgInterface* object = dsp->GetCurrentDSP())
        {
            object->LoadPresetByName(*name);
        }
        dsp->RebuildPresetLists();
        return;
    }
    if (const std::optional<std::string> name = textAfterKey(text, kSavePreset))
    {
        dsp->SaveUserPreset(*name, true);
        dsp->RebuildPresetLists();
        return;
    }
    if (const std::optional<std::string> name = textAfterKey(text, kDeletePreset))
    {
        dsp->DeleteUserPreset(*name);
        dsp->RebuildPresetLists();
        // A delete goes on through the tests below: its name may hold another key.
    }
    if (text.find(kSetSelectedPreset) != std::string::npos)
    {
        if (const std::optional<std::int32_t> number = selectedPresetNumber(*dsp, text))
        {
            effect->SelectProgram(*number);
        }
        return;
    }
    if (text.find(kGetSelectedPreset) != std::string::npos)
    {
        editor->onPlugInText(selectedPresetReply(*dsp));
        return;
    }
    if (text.find(kGetParameterText) != std::string::npos)
    {
        if (const std::optional<std::string> reply = parameterTextReply(*dsp, text))
        {
            editor->onPlugInText(*reply);
        }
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

std::int32_t CSRVVST2Controller::getDataArray(std::int32_t kind, std::vector<float>& buffer)
{
    CSRVPlugInDSP* dsp = effect->GetDSPObject();
    return dsp != nullptr ? controllerprotocol::copyDataArray(*dsp, kind, buffer) : 0;
}

std::int32_t CSRVVST2Controller::passThrough(std::int32_t first, std::int32_t second, std::int32_t third)
{
    CSRVPlugInDSP* dsp = effect->GetDSPObject();
    return dsp != nullptr ? dsp->ReservedQuery1(first, second, third) : 0;
}

} // namespace Sorvin
