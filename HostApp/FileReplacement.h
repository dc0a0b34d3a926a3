// Replacing a file's whole content so that a crash or a failure at any moment leaves either the
// old file or the new one, never a truncated mix.
//
// Threads: any thread. Two writers of one path each leave a whole file; the later rename wins.
#pragma once

#include "HostFileCalls.h"

#include <string>
#include <string_view>

// Writes bytes to a new file beside path (hidden, uniquely named, mode 0600), flushes it to the
// disk, renames it onto path and flushes the folder. The result has mode 0600 whatever mode an
// earlier file at path had. True when path now holds bytes; false when any step failed, in
// which case the file at path is untouched and the new file is removed again, or when the
// folder could not be flushed after the rename (path then holds bytes, not known to be stored).
bool replaceFileContents(const std::string& path, std::string_view bytes,
                         const HostFileCalls& calls = systemFileCalls());
