#pragma once

#include "ISRVSDKController.h"

class CSRVAudioPlugInVST2;
class CSRVGuiEditor;

namespace Sorvin
{

// The editor's controller in the VST 2.4 build: values through the effect (setParameter as an
// automated change, so the host records it), texts and documents through the effect's plug-in DSP
// object, replies to the editor. Without a DSP object the counts are 0 and texts and documents go
// nowhere.
//
// This holds the value side and the plain road of a text to the DSP object's handler; the preset
// and list messages, which the controller answers itself, and the data arrays come with the
// text protocol.
// GUI thread only.
class CSRVVST2Controller : public ISRVSDKController
{
public:
    // Neither is owned; the editor owns the controller, the effect outlives both.
    CSRVVST2Controller(CSRVAudioPlugInVST2* effect, CSRVGuiEditor* editor) : effect(effect), editor(editor) {}

    double getParameter(std::int32_t index) override;
    void setParameter(std::int32_t index, double value) override;
    std::int32_t getParameterCount() override;
    std::int32_t getFirstParameterIndex() override;
    std::int32_t isConnected() override { return 1; }
    void releaseShared(std::shared_ptr<void> object) override;
    void refresh() override {}
    // The DSP object's handler, then the effect's OnEditorReply, then the reply (possibly empty)
    // to the editor's onPlugInText.
    void sendTextMessage(const std::string& text) override;
    // The DSP object applies the document's parameters; an answer with children goes to the
    // editor's onStateDocument.
    void exchangeStateDocument(PluginStateDocument& document) override;
    // Not yet offered: 0, the buffer untouched.
    std::int32_t getDataArray(std::int32_t kind, float** buffer, std::int32_t* capacity, std::int32_t count) override;
    std::int32_t passThrough(std::int32_t first, std::int32_t second, std::int32_t third) override;
    // Nothing in this build: the host learns of a change through setParameterAutomated.
    void beginEdit(std::int32_t) override {}
    void endEdit(std::int32_t) override {}

private:
    CSRVAudioPlugInVST2* effect; // not owned
    CSRVGuiEditor* editor;       // not owned; owns this controller
};

} // namespace Sorvin
