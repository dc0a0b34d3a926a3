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
#include "CSRVMivoPlugInAAX.h"
#include "EditorTextReceiver.h"
#include "FuzzPluginChecks.h"
#include "FuzzPluginSupport.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace
{
// The product's effect as a host holds it, released here instead of through the host's reference.
class FuzzedEffect : public CSRVMivoPlugInAAX
{
public:
    ~FuzzedEffect() override = default;
};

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
    FuzzedEffect effect;
    ReceivingEditor editor;
    CSRVAAXParamsIDsConverter converter{CSRVAudioPlugInAAX::kCapacity};
    Sorvin::CSRVAAXController controller{&effect, &editor, converter};
    std::vector<unsigned char> startingState;
};

std::unique_ptr<EditorAndPlugIn> pair;

std::vector<unsigned char> stateChunk(FuzzedEffect& effect)
{
    std::uint32_t size = 0;
    effect.GetChunkSize(CSRVAudioPlugInAAX::kStateChunkId, &size);
    std::vector<unsigned char> bytes(size);
    mivoaax::ChunkRecord record;
    record.sizeInBytes = static_cast<std::int32_t>(size);
    record.data = bytes.data();
    fuzzsupport::require(effect.GetChunk(CSRVAudioPlugInAAX::kStateChunkId, &record) == mivoaax::kSuccess,
                         "the state chunk is written");
    bytes.resize(static_cast<std::size_t>(record.sizeInBytes));
    return bytes;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzsupport::sealEnvironment();
    pair = std::make_unique<EditorAndPlugIn>();
    pair->startingState = stateChunk(pair->effect);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    mivoaax::ChunkRecord start;
    start.sizeInBytes = static_cast<std::int32_t>(pair->startingState.size());
    start.data = pair->startingState.data();
    fuzzsupport::require(pair->effect.SetChunk(CSRVAudioPlugInAAX::kStateChunkId, &start) == mivoaax::kSuccess,
                         "the starting state is restored");

    pair->controller.sendTextMessage(std::string(reinterpret_cast<const char*>(data), size));
    fuzzsupport::requireUsableState(*pair->effect.GetDSPObject());
    return 0;
}
