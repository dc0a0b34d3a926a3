#pragma once

#include "PluginStateDocument.h"

#include <cstddef>
#include <stdexcept>
#include <string_view>

// The one way a state document's XML text from outside (a host's chunk, the clipboard) becomes a
// tree. The property tree's XML reader descends one call per element, so a deeply nested text
// would overflow the stack of the host's thread; a state document is four levels deep and a few
// kilobytes long. Texts longer than kMaxStateDocumentBytes or nested deeper than
// kMaxStateDocumentDepth are refused before the reader sees them.

// Bytes of XML text a state document may have.
inline constexpr std::size_t kMaxStateDocumentBytes = 256 * 1024;
// Element levels a state document may have (PluginState.Parameters.Par1.Value is four).
inline constexpr int kMaxStateDocumentDepth = 16;

// A text refused before reading; what the reader throws otherwise is
// boost::property_tree::xml_parser_error. Both derive from std::runtime_error.
class StateDocumentRefused : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Throws StateDocumentRefused when text is longer than kMaxStateDocumentBytes or its elements
// nest deeper than kMaxStateDocumentDepth (checkXmlBounds).
void checkStateDocumentBounds(std::string_view text);

// checkStateDocumentBounds, then the property tree's reader with flags
// (boost::property_tree::xml_parser flags). Throws StateDocumentRefused or the reader's error.
PluginStateDocument readStateDocumentXml(std::string_view text, int flags = 0);
