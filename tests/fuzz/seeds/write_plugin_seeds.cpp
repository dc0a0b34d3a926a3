// Writes the seed corpora of the fuzz targets of the plug-in's readers (but the AAX effect's, see
// write_aax_seeds.cpp) from what the plug-in, its editor and the DSP framework write themselves:
// state chunks of the product's VST 2.4 effect in a few states, the loudness modes' value streams,
// Base64 texts of state bytes, drop lists of a few paths, and the editor protocol's messages (the
// AAX build's editor target shares that corpus through a link):
//   build/test/tests/fuzz/seeds/fuzz-seeds-plugin tests/fuzz/corpus
// The files are named by what they hold; a test checks that the committed corpus is what this
// writes.
#include "Base64.h"
#include "BinaryStateChunk.h"
#include "CSRVMivoPlugInDSP.h"
#include "CSRVMivoVST2.h"
#include "EditorMessageKeys.h"
#include "FuzzVst2Effect.h"
#include "LoudnessModes.h"
#include "PresetListMessage.h"
#include "ProductParameters.h"
#include "SDKControllerProtocol.h"
#include "SeedFolder.h"

#include <cstddef>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace
{
std::string bytesOf(const void* data, std::size_t size)
{
    return std::string(static_cast<const char*>(data), size);
}

// The product's VST 2.4 effect in the states the state seeds show: fresh, a factory preset loaded,
// and that preset modified.
template <class Visit>
void forEachVst2State(Visit visit)
{
    const auto effect = std::make_unique<CSRVMivoVST2>(&fuzzsupport::silentHost);
    visit("fresh", *effect);
    effect->setProgram(3);
    visit("preset3", *effect);
    effect->setParameterAutomated(ParamTarget, 0.25f);
    effect->setParameterAutomated(ParamTruePeakProfile, 1.0f);
    visit("preset3-modified", *effect);
}

void writeStateDocumentSeeds(const SeedFolder& seeds)
{
    forEachVst2State([&](const std::string& name, CSRVMivoVST2& effect) {
        seeds.write(name + ".xml", fuzzsupport::frameworkChunk(effect));
    });
}

void writeBinaryChunkSeeds(const SeedFolder& seeds)
{
    forEachVst2State([&](const std::string& name, CSRVMivoVST2& effect) {
        void* data = nullptr;
        const VstInt32 size = effect.getChunk(&data, false);
        seeds.write(name + ".bin", bytesOf(data, static_cast<std::size_t>(size)));
    });
}

void writeBase64Seeds(const SeedFolder& seeds)
{
    const auto dsp = std::make_unique<CSRVMivoPlugInDSP>();
    int size = 0;
    const unsigned char* bytes = dsp->GetDSPChunk(size);
    seeds.write("dsp-chunk.txt", EncodeBase64(bytes, static_cast<std::size_t>(size)));
    const std::vector<float> values(kProductParameterCount, 0.5f);
    const std::vector<char> chunk = BinaryStateChunk::write(values, {bytes, static_cast<std::size_t>(size)});
    seeds.write("binary-chunk.txt", EncodeBase64(reinterpret_cast<const unsigned char*>(chunk.data()), chunk.size()));
    std::string everyByte;
    for (int value = 0; value < 256; ++value)
    {
        everyByte += static_cast<char>(value);
    }
    seeds.write("every-byte.txt", EncodeBase64(reinterpret_cast<const unsigned char*>(everyByte.data()), everyByte.size()));
}

// One stream of each kind the modes store: text and number values of each shape they have.
void writeValueStreamSeeds(const SeedFolder& seeds)
{
    std::set<std::string> kinds;
    const ModeRecord& record = LoudnessModeRecord(0);
    const auto add = [&](const unsigned char* stream, int streamBytes) {
        // Type code and dimension count, the first 16 bytes, name the kind.
        const std::string kind = bytesOf(stream, 16);
        if (kinds.insert(kind).second)
        {
            seeds.write("mode0-" + std::to_string(kinds.size()) + ".bin", bytesOf(stream, static_cast<std::size_t>(streamBytes)));
        }
    };
    for (int index = 0; index < record.settingCount; ++index)
    {
        add(record.settings[index].stream, record.settings[index].streamBytes);
    }
    for (int index = 0; index < record.propertyCount; ++index)
    {
        add(record.properties[index].stream, record.properties[index].streamBytes);
    }
}

void writeUriListSeeds(const SeedFolder& seeds)
{
    seeds.write("one-file.txt", "file:///tmp/mix.wav\r\n");
    seeds.write("two-files-comment.txt",
                "# dropped\r\nfile:///home/user/a%20b.wav\r\nfile://localhost/tmp/Gr%C3%BC%C3%9Fe.wav\r\n");
    seeds.write("skipped-and-bare-lf.txt", "http://example.org/x.wav\nfile://studio2/y.wav\nfile:/tmp/z.wav#t");
}

void writeEditorMessageSeeds(const SeedFolder& seeds)
{
    using namespace editormessage;
    const auto dsp = std::make_unique<CSRVMivoPlugInDSP>();
    const std::pair<const char*, std::string> messages[] = {
        {"get-factory.txt", std::string(kGetFactoryPresets)},
        {"get-selected.txt", std::string(kGetSelectedPreset)},
        {"select.txt", std::string(kSetSelectedPreset) + "4"},
        {"parameter-text.txt", std::string(kGetParameterText) + "2"},
        {"save-as.txt", std::string(kSavePresetAs) + "My preset"},
        {"delete.txt", std::string(kDeletePreset) + "My preset"},
        {"state-request.txt", "GtPlginState2GUIClipboard"},
        {"zoom.txt", "setZoomFactrMSg1.5"},
        {"parameter-change.txt", std::string(kParameterChange) + "3"},
        {"preset-loaded.txt", std::string(kGeneralMessage) + std::string(kPresetLoad) + "Film"},
        {"analysis-done.txt", std::string(kEditorText) + std::string(kAnalysisDone)},
        {"factory-list.txt", Sorvin::controllerprotocol::presetListReply(*dsp, false)},
        {"user-list.txt", PresetListMessage::build(kSetUserPresets, {"Mine", "Yours"}, {"Mv6n", "Mv6n"})},
        {"selected-reply.txt", Sorvin::controllerprotocol::selectedPresetReply(*dsp)},
    };
    for (const auto& [name, text] : messages)
    {
        seeds.write(name, text);
    }
}

} // namespace

int main(int argc, char** argv)
{
    return runSeedWriter(argc, argv, [](const std::filesystem::path& corpus) {
        fuzzsupport::sealEnvironment();
        writeStateDocumentSeeds(SeedFolder(corpus, "state_document"));
        writeBinaryChunkSeeds(SeedFolder(corpus, "binary_state_chunk"));
        writeBase64Seeds(SeedFolder(corpus, "base64"));
        writeValueStreamSeeds(SeedFolder(corpus, "value_stream"));
        writeUriListSeeds(SeedFolder(corpus, "uri_list"));
        writeEditorMessageSeeds(SeedFolder(corpus, "editor_message"));
    });
}
