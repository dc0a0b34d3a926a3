#pragma once

#include "CSRVAudioPlugInAAX.h"
#include "CSRVSDKControllerBase.h"

class ISRV_AAXParamsIDsConverter;

namespace Sorvin
{

// The editor's controller in the AAX build: values through the effect's host parameters (the
// identifier of an index is the editor's converter's "par<index>"), edits wrapped in the host's
// touch and release, texts and documents through the effect's plug-in DSP object, every reply to
// the editor before the call returns. What it shares with the VST 2.4 controller is
// CSRVSDKControllerBase.
//
// GUI thread only. The converter's table is read-only, so its look-ups take no lock.
class CSRVAAXController : public CSRVSDKControllerBase<CSRVAudioPlugInAAX>
{
public:
    // None is owned; the editor owns the controller, the effect and the converter outlive it.
    CSRVAAXController(CSRVAudioPlugInAAX* effect, CSRVGuiEditor* editor, ISRV_AAXParamsIDsConverter& converter)
        : CSRVSDKControllerBase(effect, editor), converter(converter)
    {
    }

    // The effect's GetParameterNormalizedValue of the index's identifier (the host's value for a
    // parameter, the DSP object's for a status value); 0 when it answers nothing.
    double getParameter(std::int32_t index) override;
    // The effect's SetParameterNormalizedValue of the index's identifier.
    void setParameter(std::int32_t index, double value) override;
    // Tests the text in this order:
    // 1. exactly "CSRVGetFactoryPresetsMessage" / "CSRVGetUserPresetsMessage": that
    //    PresetListMessage to the editor, and the call ends;
    // 2. each of these, independently and in this order, acts when the text contains its key:
    //    "CSRVSetPresetAsSaveAs" + name (a new user preset, loaded by the algorithm object, lists
    //    rebuilt), "CSRVSetPresetSave" + name (saved over, lists rebuilt), "CSRVSetPresetDelete" +
    //    name (deleted, lists rebuilt), "CSRVSetSelectedPresetNumber" + number (the effect's
    //    SelectProgram, which pushes every parameter to the host; a number of no preset changes
    //    nothing);
    // 3. then exactly one of: "CSRVGetSelectedPresetNumber": the selected number to the editor;
    //    else "CSRVGetParameterTextMessage": the parameter's text to the editor; else the DSP
    //    object's handler, the effect's OnEditorReply and the handler's reply to the editor. So the
    //    four messages of step 2 also reach the DSP object's handler (a select there sets the
    //    current preset name and clears the modified flag).
    void sendTextMessage(const std::string& text) override;
    // The host's touch / release of the parameter, for a parameter index only: the editor's
    // command tags and status values are no host parameters.
    void beginEdit(std::int32_t tag) override;
    void endEdit(std::int32_t tag) override;

private:
    bool isParameterIndex(std::int32_t index);

    ISRV_AAXParamsIDsConverter& converter;
};

} // namespace Sorvin
