// The editor's texts to the plug-in in the AAX build, through the AAX editor controller to the
// product's AAX effect (its DSP object numbers values from 1, where the VST 2.4 build numbers them
// from 0). Whatever the text, the parameters stay within 0 to 1, the zoom a usable factor and the
// current preset one the plug-in has.
//
// Making the effect takes most of a second, so one effect serves every input: before each, its
// starting state is restored through the state chunk it wrote when it was new.
#include "CSRVAAXController.h"
#include "CSRVAAXParamsIDsConverter.h"
#include "CSRVGuiEditor.h"
#include "EditorTextReceiver.h"
#include "FuzzAaxEffect.h"
#include "FuzzPluginChecks.h"
#include "FuzzPluginSupport.h"

#include <cstddef>
#include <cstdint>
#include <memory>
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

struct EditorAndPlugIn
{
    fuzzsupport::OwnedAaxEffect effect;
    ReceivingEditor editor;
    CSRVAAXParamsIDsConverter converter{CSRVAudioPlugInAAX::kCapacity};
    Sorvin::CSRVAAXController controller{&effect, &editor, converter};
    std::string startingState;
};

std::unique_ptr<EditorAndPlugIn> pair;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzsupport::sealEnvironment();
    pair = std::make_unique<EditorAndPlugIn>();
    pair->startingState = fuzzsupport::takeStateChunk(pair->effect);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzsupport::require(fuzzsupport::setStateChunk(pair->effect, pair->startingState) == mivoaax::kSuccess,
                         "the starting state is restored");

    pair->controller.sendTextMessage(std::string(reinterpret_cast<const char*>(data), size));
    fuzzsupport::requireUsableState(*pair->effect.GetDSPObject());
    return 0;
}
