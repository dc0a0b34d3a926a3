#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class CSRVPlugInDSP;

// What every format's editor controller answers the same way from the plug-in DSP object: the
// preset lists, the selected preset and parameter texts, the range checks on numbers and the copy
// of a data array. Each controller adds its own format's calls (program selection, the host's
// parameter updates) around them.
//
// GUI thread, like the controllers.
namespace Sorvin::controllerprotocol
{

// The factory (user false) or user (user true) PresetListMessage of the DSP object's lists, with
// the owning object's kind as each record's info text.
std::string presetListReply(CSRVPlugInDSP& dsp, bool user);

// "CSRVSetSelectedPresetNumber" + the DSP object's selected preset number.
std::string selectedPresetReply(CSRVPlugInDSP& dsp);

// The number of a select message: the decimal number after the first "CSRVSetSelectedPresetNumber"
// (white space skipped; 0 when no number follows), when it names one of the DSP object's presets
// (factory then user, from 0); none for a number beyond int32 or of no preset.
std::optional<std::int32_t> selectedPresetNumber(CSRVPlugInDSP& dsp, const std::string& text);

// For a text that starts with "CSRVGetParameterTextMessage" followed by the index of a parameter:
// "CSRVSetParameterTextMessage" + the parameter's text with its name and unit. None for any other
// form.
std::optional<std::string> parameterTextReply(CSRVPlugInDSP& dsp, const std::string& text);

// The text after the first key in text, or none when text does not contain key.
std::optional<std::string> textAfterKey(const std::string& text, std::string_view key);

// Copies the DSP object's array of kind into buffer as ISRVSDKController::getDataArray says.
std::int32_t copyDataArray(CSRVPlugInDSP& dsp, std::int32_t kind, std::vector<float>& buffer);

} // namespace Sorvin::controllerprotocol
