#pragma once

#include "CSRVSDKControllerBase.h"

class CSRVAudioPlugInVST2;

namespace Sorvin
{

// The editor's controller in the VST 2.4 build: values through the effect (setParameter as an
// automated change, so the host records it), texts and documents through the effect's plug-in DSP
// object, every reply to the editor before the call returns. The controller answers the preset
// messages itself; everything else goes to the DSP object's handler. What it shares with the AAX
// controller is CSRVSDKControllerBase.
//
// GUI thread only; takes no lock (the DSP object locks where it reads its measurement engines).
class CSRVVST2Controller : public CSRVSDKControllerBase<CSRVAudioPlugInVST2>
{
public:
    // Neither is owned; the editor owns the controller, the effect outlives both.
    CSRVVST2Controller(CSRVAudioPlugInVST2* effect, CSRVGuiEditor* editor) : CSRVSDKControllerBase(effect, editor) {}

    double getParameter(std::int32_t index) override;
    void setParameter(std::int32_t index, double value) override;
    // Tests the text in this order; the first match acts and ends the call unless said otherwise:
    // 1. exactly "CSRVGetFactoryPresetsMessage": the factory PresetListMessage to the editor;
    // 2. exactly "CSRVGetUserPresetsMessage": the user PresetListMessage to the editor;
    // 3. contains "CSRVSetPresetAsSaveAs" + name: the DSP object saves a new user preset of that
    //    name, its algorithm object loads it, the preset lists are rebuilt;
    // 4. contains "CSRVSetPresetSave" + name: the current preset is saved over, lists rebuilt;
    // 5. contains "CSRVSetPresetDelete" + name: that user preset is deleted, lists rebuilt; then
    //    the tests go on;
    // 6. contains "CSRVSetSelectedPresetNumber" + number (white space skipped; no number: 0): the
    //    effect selects that preset (SelectProgram). A number of no preset, or beyond int32,
    //    changes nothing;
    // 7. contains "CSRVGetSelectedPresetNumber": "CSRVSetSelectedPresetNumber" + the DSP object's
    //    selected preset number to the editor;
    // 8. contains "CSRVGetParameterTextMessage": when the text starts with it followed by the
    //    index of a parameter, "CSRVSetParameterTextMessage" + that parameter's name, value and
    //    unit to the editor; any other form gets no reply;
    // 9. the DSP object's handler, then the effect's OnEditorReply, then the handler's reply
    //    (empty for every text the product knows) to the editor.
    // A preset name is everything after its key.
    void sendTextMessage(const std::string& text) override;
    // Nothing in this build: the host learns of a change through setParameterAutomated.
    void beginEdit(std::int32_t) override {}
    void endEdit(std::int32_t) override {}
};

} // namespace Sorvin
