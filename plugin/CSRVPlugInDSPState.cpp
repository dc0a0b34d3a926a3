// The state side of the plug-in DSP object: writing and reading the state document, and the
// editor's text messages that touch the state.
#include "CSRVPlugInDSP.h"

#include "Base64.h"
#include "TickCount.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <exception>
#include <string_view>
#include <vector>

namespace
{
// Editor messages: each key is looked for anywhere in the text; the two that carry a number are
// expected at the start, so the number is read from just past the key.
constexpr std::string_view kStateRequestKey = "GtPlginState2GUI";
constexpr std::string_view kZoomKey = "setZoomFactrMSg";
constexpr std::string_view kSelectedPresetKey = "CSRVSetSelectedPresetNumber";
constexpr std::string_view kPresetSaveKey = "CSRVSetPresetSave";
constexpr std::string_view kPresetSaveAsKey = "CSRVSetPresetAsSaveAs";
constexpr char kUpdateParameterValues[] = "UpdateParameterValues";

bool contains(const std::string& text, std::string_view key)
{
    return text.find(key) != std::string::npos;
}

// The text from position on, leading blanks skipped; empty when the text is shorter.
std::string_view numberPart(const std::string& text, std::size_t position)
{
    if (text.size() <= position)
    {
        return {};
    }
    std::string_view rest(text);
    rest.remove_prefix(position);
    const std::size_t start = rest.find_first_not_of(" \t\r\n\f\v");
    return start == std::string_view::npos ? std::string_view() : rest.substr(start);
}

// The number at the start of text (characters after it are ignored), in the classic form
// whatever the locale; false when there is none or it does not fit.
template <class Number>
bool parseLeadingNumber(std::string_view text, Number& value)
{
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end != text.data();
}
} // namespace

void CSRVPlugInDSP::WriteStateDocument()
{
    stateDocument.clear();

    PluginStateDocument info;
    putClassic(info, StateDocumentKey::kVersion, version);
    info.put(StateDocumentKey::kName, GetName(false));
    putClassic(info, StateDocumentKey::kZoom, zoom);
    info.put(StateDocumentKey::kAction, StateDocumentAction::kPluginState);
    info.put(StateDocumentKey::kCurrentPreset, currentPresetName);
    putClassic(info, StateDocumentKey::kPresetModified, presetModified.load());
    stateDocument.put_child(StateDocumentPath::kPluginInfo, info);

    PluginStateDocument parameters;
    if (paramInfo != nullptr)
    {
        const int first = paramInfo->GetFirstParameterId();
        const int count = paramInfo->GetParameterCount();
        for (int i = 0; i < count; ++i)
        {
            const int id = first + i;
            const ParamDescriptor* descriptor = paramInfo->GetDescriptor(id);
            PluginStateDocument parameter;
            parameter.put(StateDocumentKey::kName, descriptor != nullptr ? descriptor->name : std::string());
            putClassic(parameter, StateDocumentKey::kValue, GetParameter(id));
            putClassic(parameter, StateDocumentKey::kIndex, id);
            // push_back, not put: the child's name is taken whole, never split at dots.
            parameters.push_back({StateDocumentKey::kParameterPrefix + std::to_string(id), parameter});
        }
    }

    PluginStateDocument chunk;
    int chunkSize = 0;
    const unsigned char* chunkBytes = GetDSPChunk(chunkSize);
    if (chunkBytes != nullptr && chunkSize > 0)
    {
        chunk.put(StateDocumentKey::kData, EncodeBase64(chunkBytes, static_cast<std::size_t>(chunkSize)));
    }

    stateDocument.put_child(StateDocumentPath::kParameters, parameters);
    stateDocument.put_child(StateDocumentPath::kDSPChunk, chunk);
}

void CSRVPlugInDSP::ReadStateDocument()
{
    // Each step stands alone: a missing branch or a value that does not convert ends only that
    // step. A step that fails after applying something keeps what it applied.
    const auto runStep = [](auto&& step) {
        try
        {
            step();
        }
        catch (const boost::property_tree::ptree_error&)
        {
        }
    };
    runStep([this] { ReadDSPChunk(); });
    runStep([this] { ReadPresetState(); });
    runStep([this] { ReadZoom(); });
    runStep([this] { ReadParameters(); });

    if (editorSink != nullptr)
    {
        stateDocument.put(StateDocumentPath::kAction, StateDocumentAction::kGUIWantsUpdate);
        editorSink->SendStateDocument(stateDocument, false);
    }

    stateLoaded = true;
    loadStamp = win32::tickCountMs();
}

void CSRVPlugInDSP::ReadDSPChunk()
{
    const std::string text =
        stateDocument.get<std::string>(std::string(StateDocumentPath::kDSPChunk) + "." + StateDocumentKey::kData);
    const std::vector<unsigned char> bytes = DecodeBase64(text);
    int size = 0;
    GetDSPChunk(size);
    if (size >= 0 && bytes.size() == static_cast<std::size_t>(size))
    {
        SetDSPChunk(bytes.data(), size);
    }
}

void CSRVPlugInDSP::ReadPresetState()
{
    const PluginStateDocument& info = stateDocument.get_child(StateDocumentPath::kPluginInfo);
    currentPresetName = info.get<std::string>(StateDocumentKey::kCurrentPreset);
    presetModified = getClassic<bool>(info, StateDocumentKey::kPresetModified);
}

void CSRVPlugInDSP::ReadZoom()
{
    const PluginStateDocument& info = stateDocument.get_child(StateDocumentPath::kPluginInfo);
    const auto value = getClassic<float>(info, StateDocumentKey::kZoom);
    // A zoom factor scales the editor: only a finite one above 0 can.
    if (std::isfinite(value) && value > 0.0f)
    {
        zoom = value;
    }
}

void CSRVPlugInDSP::ReadParameters()
{
    // A copy: what applying a value sets off must not pull the children from under this loop.
    const PluginStateDocument parameters = stateDocument.get_child(StateDocumentPath::kParameters);
    // The values restore the document's state; they do not modify its preset (its own
    // PresetModified was read in the step before).
    const StateValuesReading reading(*this);
    const long long first = GetFirstParameterIndex();
    const long long last = first + GetParameterCount() - 1;
    for (const auto& [childName, child] : parameters)
    {
        const auto value = getClassic<float>(child, StateDocumentKey::kValue);
        const auto index = getClassic<int>(child, StateDocumentKey::kIndex);
        if (std::isnan(value))
        {
            return;
        }
        // The document comes from outside: an index beyond the parameters would set a status
        // value or have the editor mark a value it does not have.
        if (index < first || index > last)
        {
            continue;
        }
        const float clamped = std::clamp(value, 0.0f, 1.0f);
        SetParameterValue(index, clamped);
        if (editorSink != nullptr)
        {
            editorSink->ParameterChanged(index, clamped);
        }
    }
    if (editorSink != nullptr)
    {
        editorSink->SendText(kUpdateParameterValues);
    }
}

void CSRVPlugInDSP::SetStateDocument(const PluginStateDocument& tree)
{
    // Only a document of another product is refused; one without a name is taken.
    const auto incomingName =
        tree.get_optional<std::string>(std::string(StateDocumentPath::kPluginInfo) + "." + StateDocumentKey::kName);
    if (incomingName && *incomingName != GetName(false))
    {
        return;
    }
    stateDocument = tree;
    ReadStateDocument();
}

void CSRVPlugInDSP::GetStateDocument(PluginStateDocument& tree)
{
    WriteStateDocument();
    tree = stateDocument;
}

PluginStateDocument CSRVPlugInDSP::ApplyParametersTree(const PluginStateDocument& tree)
{
    if (tree.get_child_optional(StateDocumentPath::kParameters))
    {
        stateDocument = tree;
        ReadStateDocument();
    }
    return PluginStateDocument();
}

bool CSRVPlugInDSP::FilterStateDocument(PluginStateDocument&, bool)
{
    return false;
}

void CSRVPlugInDSP::SendStateToEditor(const std::string& action)
{
    if (editorSink == nullptr)
    {
        return;
    }
    WriteStateDocument();
    stateDocument.put(StateDocumentPath::kAction, action);
    editorSink->SendStateDocument(stateDocument, false);
}

std::string CSRVPlugInDSP::HandleEditorMessage(const std::string& text)
{
    if (contains(text, kStateRequestKey))
    {
        std::string action;
        if (contains(text, StateDocumentAction::kClipboard))
        {
            action = StateDocumentAction::kClipboard;
        }
        else if (contains(text, StateDocumentAction::kGUIWantsUpdate))
        {
            action = StateDocumentAction::kGUIWantsUpdate;
        }
        SendStateToEditor(action);
    }

    if (contains(text, kZoomKey))
    {
        float value = 0.0f;
        // Only a finite factor above 0 can scale the editor.
        if (parseLeadingNumber(numberPart(text, kZoomKey.size()), value) && std::isfinite(value) && value > 0.0f)
        {
            zoom = value;
        }
    }

    if (contains(text, kSelectedPresetKey))
    {
        int number = 0;
        if (currentDSP != nullptr && parseLeadingNumber(numberPart(text, kSelectedPresetKey.size()), number))
        {
            if (const CSRVAudioPreset* preset = currentDSP->GetPreset(number))
            {
                currentPresetName = preset->name;
            }
        }
        presetModified = false;
    }

    if (contains(text, kPresetSaveKey))
    {
        presetModified = false;
    }

    if (contains(text, kPresetSaveAsKey))
    {
        if (currentDSP != nullptr && currentDSP->GetCurrentPreset() != nullptr)
        {
            currentPresetName = currentDSP->GetCurrentPreset()->name;
        }
        presetModified = false;
    }

    return std::string();
}
