// The editor's texts to the plug-in in the AAX build, through the AAX editor controller to the
// product's AAX effect (its DSP object numbers values from 1, where the VST 2.4 build numbers them
// from 0). Whatever the text, the parameters stay within 0 to 1, the zoom a usable factor and the
// current preset one the plug-in has.
//
// One effect serves every input, its starting state restored before each (restoredAaxEffect).
#include "CSRVAAXController.h"
#include "CSRVAAXParamsIDsConverter.h"
#include "CSRVGuiEditor.h"
#include "EditorTextReceiver.h"
#include "FuzzAaxEffect.h"
#include "FuzzPluginChecks.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace
{
// An editor without a window: the plug-in's replies go to the editor's text receiver.
class ReceivingEditor : public CSRVGuiEditor
{
public:
    ReceivingEditor() : CSRVGuiEditor(nullptr, kEditorValueCount, nullptr) {}
    void onPlugInText(const std::string& text) override { receiver.receive(text); }
    void updateBackground() override {}

    EditorTextReceiver receiver;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    CSRVAudioPlugInAAX& effect = fuzzsupport::restoredAaxEffect();
    // Made after the effect, so gone before it at the end of the process.
    static ReceivingEditor editor;
    static CSRVAAXParamsIDsConverter converter{CSRVAudioPlugInAAX::kCapacity};
    static Sorvin::CSRVAAXController controller{&effect, &editor, converter};

    controller.sendTextMessage(std::string(reinterpret_cast<const char*>(data), size));
    fuzzsupport::requireUsableState(*effect.GetDSPObject());
    return 0;
}
