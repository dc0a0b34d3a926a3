// The text protocol between the editor and the plug-in, both ways, on the product's VST 2.4 effect
// and its editor (not opened): the input as a text the editor's controller sends to the plug-in,
// then as a text the plug-in sends to the editor. Whatever the text, the parameters stay within 0
// to 1, the zoom a usable factor and the current preset one the plug-in has; the preset lists the
// editor reads carry the same names when written out again (unless a name holds a record mark,
// which the format cannot carry), numbered from the factory count.
//
// One effect serves every input, its starting state restored before each (restoredVst2Effect).
#include "CSRVGuiEditor.h"
#include "CSRVMivoGUIEditor.h"
#include "CSRVMivoPlugInDSP.h"
#include "CSRVMivoVST2.h"
#include "EditorMessageKeys.h"
#include "FuzzPluginChecks.h"
#include "FuzzVst2Effect.h"
#include "ISRVSDKController.h"
#include "PresetListMessage.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace
{
void requireListsCarryNames(const std::string& text)
{
    using fuzzsupport::require;
    const std::vector<std::string> names = PresetListMessage::parseNames(text);
    // Leaving out an info part can join the text around it into "<CSRVPRESET>": a name holding
    // it is one the format cannot carry, and reads back as two.
    const bool carried = std::none_of(names.begin(), names.end(), [](const std::string& name) {
        return name.find(editormessage::kPresetRecord) != std::string::npos;
    });
    const std::string rewritten = PresetListMessage::build(editormessage::kSetUserPresets, names, {});
    require(!carried || PresetListMessage::parseNames(rewritten) == names,
            "a preset list written out again has the same names");
    constexpr std::int32_t kFactoryCount = 10;
    for (const auto& [name, number] : PresetListMessage::parseUserPresets(text, kFactoryCount))
    {
        require(number >= kFactoryCount && static_cast<std::size_t>(number - kFactoryCount) < names.size(),
                "user presets are numbered after the factory presets");
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);

    CSRVMivoVST2& effect = fuzzsupport::restoredVst2Effect();
    auto* editor = dynamic_cast<CSRVMivoGUIEditor*>(effect.GetOwnEditor());
    fuzzsupport::require(editor != nullptr && editor->getController() != nullptr, "the effect has its editor");

    editor->getController()->sendTextMessage(text);
    fuzzsupport::requireUsableState(*effect.GetDSPObject());

    editor->onPlugInText(text);
    requireListsCarryNames(text);
    return 0;
}
