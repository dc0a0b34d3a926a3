// The file list of a drop: a "text/uri-list" as drag sources on Linux hand it over.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mivodesktop {

// The local file paths of a "text/uri-list": one URI a line, lines ended by CRLF (a bare LF, and a
// last line without an end, are taken too), lines starting with '#' are comments. NUL bytes at the
// very end of the list (a C string's terminator some sources send along) are no part of it.
//
// A URI gives a path when it is "file://" with an empty host or "localhost" (or "file:" directly
// followed by the path), case-insensitive in scheme and host; its path is percent-decoded into
// bytes, which stay as they are: a Linux file name need not be UTF-8. Every path is absolute.
// Other URIs (http, another host's file, a relative reference) are skipped.
//
// Nothing (the whole list refused) when a file URI is malformed: a '%' not followed by two hex
// digits, or a NUL byte in its path, raw or escaped, which no path can hold.
std::optional<std::vector<std::string>> parseUriList(std::string_view list);

} // namespace mivodesktop
