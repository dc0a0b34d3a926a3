// The XML files of MivoHost (settings and retry counters) as property trees.
//
// Threads: any thread; nothing here is shared between calls.
#pragma once

#include "HostFileCalls.h"

#include <boost/property_tree/ptree.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

using XmlTree = boost::property_tree::ptree;

// The property tree's XML reader descends one call per element, and holds the whole text and a
// tree several times its size in memory, so files beyond these bounds are refused before it
// reads them: a settings file nested a few thousand elements deep would otherwise crash every
// start of the program, a counter file the watch-folder thread.
//
// Bytes a file may have. A settings file holds three folders of at most PATH_MAX (4096) bytes,
// each at most six times as long with its characters escaped ("&quot;"), about 74 KiB in all,
// and the plug-in's state of a few dozen bytes; a counter file of 1 MiB holds some five thousand
// entries of a hundred-byte name.
inline constexpr std::size_t kMaxXmlFileBytes = 1024 * 1024;
// Element levels a file may have: a settings file has two (SettingsXML.Type), a counter file four
// (SettingsXML.Counters.File1.FileName).
inline constexpr int kMaxXmlFileDepth = 16;

// Reads and parses the regular file at path into tree. True on success; false when the file
// cannot be opened or read, is not a regular file, is longer than kMaxXmlFileBytes, nests its
// elements deeper than kMaxXmlFileDepth, or does not parse, in which case tree is left as it
// was. Element texts are kept as they stand (no blanks trimmed).
bool readXmlFile(XmlTree& tree, const std::string& path, const HostFileCalls& calls = systemFileCalls());

// Writes tree as XML (declaration with encoding "utf-8", two blanks of indent per level) in
// place of the file at path, through replaceFileContents: mode 0600, and the previous file
// stays whole when anything fails. True when the file was written.
bool writeXmlFile(const XmlTree& tree, const std::string& path, const HostFileCalls& calls = systemFileCalls());

// The text at path as a decimal 32-bit integer (optional sign, blanks around it allowed), or
// nothing when the element is missing or its text is not such a number. Independent of the
// locale.
std::optional<std::int32_t> readXmlInt32(const XmlTree& tree, const std::string& path);

// The text at path as a boolean: "true" or "1", "false" or "0" (blanks around it allowed), or
// nothing when the element is missing or holds anything else.
std::optional<bool> readXmlBool(const XmlTree& tree, const std::string& path);

// The text of a number as it is written into the files: decimal, in the C locale.
std::string xmlNumberText(std::int32_t value);
