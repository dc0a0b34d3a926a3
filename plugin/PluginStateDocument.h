#pragma once

#include <boost/property_tree/ptree.hpp>

#include <locale>
#include <string>

// The whole restorable state of a plug-in instance as a property tree (keys separated by "."),
// root element "PluginState":
//   PluginState.PluginInfo: Version, Name, Zoom, Action, CurrentPreset, PresetModified
//   PluginState.Parameters: one child "Par<id>" per parameter with Name, Value (normalised), Index
//   PluginState.DSPChunk:   Data, the DSP object's own bytes in Base64 (absent when it has none)
// It travels as XML text (state chunks, the clipboard) and as a tree to the editor.
using PluginStateDocument = boost::property_tree::ptree;

namespace StateDocumentPath
{
inline constexpr char kPluginInfo[] = "PluginState.PluginInfo";
inline constexpr char kParameters[] = "PluginState.Parameters";
inline constexpr char kDSPChunk[] = "PluginState.DSPChunk";
inline constexpr char kAction[] = "PluginState.PluginInfo.Action";
} // namespace StateDocumentPath

namespace StateDocumentKey
{
inline constexpr char kVersion[] = "Version";
inline constexpr char kName[] = "Name";
inline constexpr char kZoom[] = "Zoom";
inline constexpr char kAction[] = "Action";
inline constexpr char kCurrentPreset[] = "CurrentPreset";
inline constexpr char kPresetModified[] = "PresetModified";
inline constexpr char kValue[] = "Value";
inline constexpr char kIndex[] = "Index";
inline constexpr char kData[] = "Data";
inline constexpr char kParameterPrefix[] = "Par";
} // namespace StateDocumentKey

// The Action words: why a document was sent.
namespace StateDocumentAction
{
inline constexpr char kPluginState[] = "PluginState";       // a plain state
inline constexpr char kGUIWantsUpdate[] = "GUIWantsUpdate"; // the editor refreshes
inline constexpr char kClipboard[] = "Clipboard";           // the editor copies it to the clipboard
} // namespace StateDocumentAction

// Numbers of the document in the classic locale, whatever the global locale says: a host that
// sets a locale with a decimal comma must not turn 0.4 into "0,4" (or fail to read "0.4").
// Floats are written with nine significant digits, booleans as true and false.
template <class Value>
using ClassicTranslator =
    boost::property_tree::stream_translator<char, std::char_traits<char>, std::allocator<char>, Value>;

template <class Value>
void putClassic(PluginStateDocument& tree, const std::string& path, const Value& value)
{
    tree.put(path, value, ClassicTranslator<Value>(std::locale::classic()));
}

// Throws boost::property_tree::ptree_bad_path when path is missing and ptree_bad_data when its
// text does not convert.
template <class Value>
Value getClassic(const PluginStateDocument& tree, const std::string& path)
{
    return tree.get<Value>(path, ClassicTranslator<Value>(std::locale::classic()));
}
