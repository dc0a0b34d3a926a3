#pragma once

#include "CSRVDSPAlgInterface.h"
#include "CSRVGuiEditor.h"
#include "CSRVPlugInDSP.h"
#include "EditorMessageKeys.h"
#include "ISRVSDKController.h"
#include "SDKControllerProtocol.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Sorvin
{

// What the editor's controllers of every plug-in format do alike, through the format's effect
// (Effect::GetDSPObject, the instance's plug-in DSP object, may be null): the counts, the state
// document, the data arrays and the pass-through go to the DSP object; the steps of the text
// dispatcher that both formats share are here for their dispatchers to call. Without a DSP object
// the counts are 0, documents and texts go nowhere and there are no data arrays.
//
// GUI thread only; takes no lock (the DSP object locks where it reads its measurement engines).
template <class Effect>
class CSRVSDKControllerBase : public ISRVSDKController
{
public:
    // Neither is owned; the editor owns the controller, the effect outlives both.
    CSRVSDKControllerBase(Effect* effect, CSRVGuiEditor* editor) : effect(effect), editor(editor) {}

    std::int32_t getParameterCount() override
    {
        CSRVPlugInDSP* dsp = effect->GetDSPObject();
        return dsp != nullptr ? dsp->GetParameterCount() : 0;
    }
    std::int32_t getFirstParameterIndex() override
    {
        CSRVPlugInDSP* dsp = effect->GetDSPObject();
        return dsp != nullptr ? dsp->GetFirstParameterIndex() : 0;
    }
    std::int32_t isConnected() override { return 1; }
    void releaseShared(std::shared_ptr<void> object) override { object.reset(); }
    void refresh() override {}
    // The DSP object applies the document's parameters; an answer with children goes to the
    // editor's onStateDocument.
    void exchangeStateDocument(PluginStateDocument& document) override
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
    // The DSP object's array (BKMivoDSP::GetDataArray in the product), copied as the interface
    // says. An array of no floats (a count of 0 or below) counts as none.
    std::int32_t getDataArray(std::int32_t kind, std::vector<float>& buffer) override
    {
        CSRVPlugInDSP* dsp = effect->GetDSPObject();
        return dsp != nullptr ? controllerprotocol::copyDataArray(*dsp, kind, buffer) : 0;
    }
    std::int32_t passThrough(std::int32_t first, std::int32_t second, std::int32_t third) override
    {
        CSRVPlugInDSP* dsp = effect->GetDSPObject();
        return dsp != nullptr ? dsp->ReservedQuery1(first, second, third) : 0;
    }

protected:
    // Exactly "CSRVGetFactoryPresetsMessage" or "CSRVGetUserPresetsMessage": that PresetListMessage
    // to the editor, and true. false for any other text.
    bool answerPresetListRequest(CSRVPlugInDSP& dsp, const std::string& text)
    {
        using namespace editormessage;
        if (text != kGetFactoryPresets && text != kGetUserPresets)
        {
            return false;
        }
        editor->onPlugInText(controllerprotocol::presetListReply(dsp, text == kGetUserPresets));
        return true;
    }
    // "CSRVSetPresetAsSaveAs" + name: a new user preset of that name, loaded by the algorithm
    // object, the lists rebuilt. true when the text holds the key.
    bool saveUserPresetAs(CSRVPlugInDSP& dsp, const std::string& text)
    {
        const std::optional<std::string> name = controllerprotocol::textAfterKey(text, editormessage::kSavePresetAs);
        if (!name)
        {
            return false;
        }
        dsp.SaveUserPreset(*name, false);
        if (CSRVDSPAlgInterface* object = dsp.GetCurrentDSP())
        {
            object->LoadPresetByName(*name);
        }
        dsp.RebuildPresetLists();
        return true;
    }
    // "CSRVSetPresetSave" + name: the current preset saved over, the lists rebuilt.
    bool saveUserPreset(CSRVPlugInDSP& dsp, const std::string& text)
    {
        const std::optional<std::string> name = controllerprotocol::textAfterKey(text, editormessage::kSavePreset);
        if (!name)
        {
            return false;
        }
        dsp.SaveUserPreset(*name, true);
        dsp.RebuildPresetLists();
        return true;
    }
    // "CSRVSetPresetDelete" + name: that user preset deleted, the lists rebuilt.
    bool deleteUserPreset(CSRVPlugInDSP& dsp, const std::string& text)
    {
        const std::optional<std::string> name = controllerprotocol::textAfterKey(text, editormessage::kDeletePreset);
        if (!name)
        {
            return false;
        }
        dsp.DeleteUserPreset(*name);
        dsp.RebuildPresetLists();
        return true;
    }
    // "CSRVSetSelectedPresetNumber" + number: the effect selects that preset (SelectProgram) when
    // the number names one. true when the text holds the key.
    bool selectPreset(CSRVPlugInDSP& dsp, const std::string& text)
    {
        if (text.find(editormessage::kSetSelectedPreset) == std::string::npos)
        {
            return false;
        }
        if (const std::optional<std::int32_t> number = controllerprotocol::selectedPresetNumber(dsp, text))
        {
            effect->SelectProgram(*number);
        }
        return true;
    }
    // "CSRVGetSelectedPresetNumber": the selected preset number to the editor; else
    // "CSRVGetParameterTextMessage": the parameter's text to the editor (a malformed request gets
    // no reply); else false.
    bool answerQuery(CSRVPlugInDSP& dsp, const std::string& text)
    {
        if (text.find(editormessage::kGetSelectedPreset) != std::string::npos)
        {
            editor->onPlugInText(controllerprotocol::selectedPresetReply(dsp));
            return true;
        }
        if (text.find(editormessage::kGetParameterText) != std::string::npos)
        {
            if (const std::optional<std::string> reply = controllerprotocol::parameterTextReply(dsp, text))
            {
                editor->onPlugInText(*reply);
            }
            return true;
        }
        return false;
    }
    // The DSP object's handler, the effect's OnEditorReply, then the handler's reply (possibly
    // empty) to the editor.
    void handleInDSPObject(CSRVPlugInDSP& dsp, const std::string& text)
    {
        const std::string reply = dsp.HandleEditorMessage(text);
        effect->OnEditorReply();
        editor->onPlugInText(reply);
    }

    Effect* effect;        // not owned
    CSRVGuiEditor* editor; // not owned; owns this controller
};

} // namespace Sorvin
