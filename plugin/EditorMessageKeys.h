#pragma once

#include <string_view>

// The keys of the text protocol between the editor and the plug-in, shared by the editor's
// controllers, the editor and the plug-in's message sinks. A message is a key followed directly by
// its payload, as UTF-8 bytes without framing. Keys are found by a case-sensitive search anywhere
// in the text, except the two list requests, which must be the whole text; numbers are decimal.
// Changing any of them breaks the pairing of an editor with a plug-in of another build.
namespace editormessage
{

// ---- Editor to plug-in, answered by the controller ----

// The whole text asks for the factory / user PresetListMessage.
inline constexpr std::string_view kGetFactoryPresets = "CSRVGetFactoryPresetsMessage";
inline constexpr std::string_view kGetUserPresets = "CSRVGetUserPresetsMessage";
// + preset name: save the settings as a new user preset and load it.
inline constexpr std::string_view kSavePresetAs = "CSRVSetPresetAsSaveAs";
// + preset name: save the settings into the current preset.
inline constexpr std::string_view kSavePreset = "CSRVSetPresetSave";
// + preset name: delete that user preset.
inline constexpr std::string_view kDeletePreset = "CSRVSetPresetDelete";
// + decimal preset number: load that preset. Also the reply to kGetSelectedPreset.
inline constexpr std::string_view kSetSelectedPreset = "CSRVSetSelectedPresetNumber";
// Asks for the selected preset number.
inline constexpr std::string_view kGetSelectedPreset = "CSRVGetSelectedPresetNumber";
// At the start of the text, + decimal parameter index: asks for that parameter's text.
inline constexpr std::string_view kGetParameterText = "CSRVGetParameterTextMessage";
// The reply: + the parameter's name, ": ", value and unit.
inline constexpr std::string_view kSetParameterText = "CSRVSetParameterTextMessage";

// ---- PresetListMessage ----

// Reply keys, then one record per preset: kPresetRecord, kPresetInfoStart, the info text,
// kPresetInfoEnd, the name.
inline constexpr std::string_view kSetFactoryPresets = "CSRVSetFactoryPresetsMessage";
inline constexpr std::string_view kSetUserPresets = "CSRVSetUserPresetsMessage";
inline constexpr std::string_view kPresetRecord = "<CSRVPRESET>";
inline constexpr std::string_view kPresetInfoStart = "<CSRVPRESETINFO>";
inline constexpr std::string_view kPresetInfoEnd = "</CSRVPRESETINFO>";

// ---- Plug-in to editor, through the message sink ----

// Marks a text as meant for the editor; every other text of the sink goes to the binding.
inline constexpr std::string_view kEditorText = "DSP2GUIString";
// The codes after kEditorText: the analysis pass finished, the correction pass finished, the
// values of the chosen preset were changed.
inline constexpr std::string_view kAnalysisDone = "GAD";
inline constexpr std::string_view kCorrectionDone = "GPD";
inline constexpr std::string_view kPresetChanged = "DPN";

// ---- Editor to plug-in: the usage statistics ----
// + decimal parameter index: the user begins to change that parameter.
inline constexpr std::string_view kParameterChange = "PaChMs";
// A general usage message, followed by one of the two codes below.
inline constexpr std::string_view kGeneralMessage = "GAGenMes";
// The about box was shown.
inline constexpr std::string_view kAboutShown = "AbSp";
// + preset name: the user loaded that preset from the menu.
inline constexpr std::string_view kPresetLoad = "PrLoad";
} // namespace editormessage
