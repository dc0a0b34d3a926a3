// The size and nesting bounds of an XML text, checked before the property tree's reader sees it.
// That reader descends one call per element, so a deeply nested text overflows the stack of
// whichever thread reads it, and it holds the whole text and a tree several times larger in
// memory. Every reader of XML from outside (the plug-in's state documents, MivoHost's files)
// checks its own bounds here first.
//
// Threads: any; nothing is shared. Allocates nothing and throws nothing.
#pragma once

#include <cstddef>
#include <string_view>

// The result of checkXmlBounds.
enum class XmlBoundsResult
{
    Within,   // no longer than the size bound and no deeper than the depth bound
    TooLong,  // more bytes than the size bound
    TooDeep,  // elements nested deeper than the depth bound
};

// Checks that text has at most maxBytes bytes and that its elements nest at most maxDepth
// levels (a lone root element is one level, a self-closing element inside it a second), as the
// property tree's XML reader will see them. Reads the text once, recursing nowhere; comments,
// processing instructions, declarations, document types, CDATA sections and quoted attribute
// values are skipped as that reader skips them. Malformed markup is not this check's to report:
// the scan ends where the reader will fail. Returns Within, TooLong or TooDeep.
XmlBoundsResult checkXmlBounds(std::string_view text, std::size_t maxBytes, int maxDepth) noexcept;
