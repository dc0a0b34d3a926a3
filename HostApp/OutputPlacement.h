// Placing a finished file at its destination under the if-file-exists policy; moving watched
// sources (SourceMoves.h) copies through it across devices.
//
// A placement never leaves a partial file under the destination's name: the content is copied to
// a new hidden file in the destination folder, flushed to the disk, and renamed into place. Only
// policy 0 (overwrite) replaces a file; every other placement renames without replacing
// (RENAME_NOREPLACE), so a file that appears at the name meanwhile is kept and the next "(n)"
// name is taken (policy 1) or the new result is dropped (policy 2). A destination that is the
// source itself, or a file the caller protects, is never replaced or kept in the source's stead:
// the placement takes the "(n)" name whatever the policy.
//
// Paths are UTF-8 byte strings. The placed file has the source's permission bits.
//
// Threads: any thread; concurrent placements into one folder each get their own name.
#pragma once

#include "HostFileCalls.h"

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

// How a placement ended.
enum class PlacementOutcome
{
    Failed,        // not placed; the source is untouched and no new file is left, except when the
                   // folder could not be flushed after the rename: the copy is at its name then,
                   // but not known to survive a power failure
    Placed,        // the source's content is at the destination or at its "(n)" name
    KeptExisting,  // policy 2: a file already held the name and was kept; nothing copied
};

// A "(n)" name takes the number before the name's extension. kExtensionOfName: the extension as
// std::filesystem splits the name (".wav" of "Mix.L.wav", none of "Notes" or ".profile"). A name
// whose maker knows its extension gives its length in bytes instead: an output of a source
// without one has none, though its loudness values hold dots ("Notes_INT-24.0_LRA2.3").
inline constexpr std::size_t kExtensionOfName = static_cast<std::size_t>(-1);

// Files that a placement must not replace or take for its own result (device, inode).
using ProtectedFile = std::function<bool(dev_t device, ino_t inode)>;

// Copies source to destination by policy (kIfFileExists*: 0 overwrite, 1 "(n)" name, 2 keep the
// existing file). Failed when either status cannot be read (a missing destination excepted), the
// source is no regular file, a file exists at destination under another policy, or a step of the
// copy fails. isProtected may be empty; the source itself is always protected. When placed, the
// path the content went to is stored in *placedAt when it is not null. A "(n)" name goes before
// the last extensionBytes bytes of destination's name (kExtensionOfName: before its extension).
// When Failed, *failure (when not null) gets why, with the path concerned ("a folder has the
// output's name: /path", "No space left on device: /path"); errno is not to be read for it.
PlacementOutcome placeFile(const std::string& source, const std::string& destination, std::int32_t policy,
                           const ProtectedFile& isProtected, std::string* placedAt = nullptr,
                           const HostFileCalls& calls = systemFileCalls(),
                           std::size_t extensionBytes = kExtensionOfName, std::string* failure = nullptr);

// placeFile from a descriptor open for reading: the content placed is that of the file it reads
// (from its start), whatever has the file's name by now. The descriptor is not closed. keepTimes:
// the placed file also has the source's access and modification times (a move, as mv keeps them).
PlacementOutcome placeOpenFile(int sourceFd, const std::string& destination, std::int32_t policy,
                               const ProtectedFile& isProtected, std::string* placedAt = nullptr,
                               const HostFileCalls& calls = systemFileCalls(),
                               std::size_t extensionBytes = kExtensionOfName, std::string* failure = nullptr,
                               bool keepTimes = false);

// placeFile without protected files: true when placed or kept.
bool placeOutputFile(const std::string& source, const std::string& destination, std::int32_t policy,
                     const HostFileCalls& calls = systemFileCalls());

// Empty when nothing exists at path (or its status cannot be read). Otherwise the first of
// stem(1)ext, stem(2)ext, ... in path's folder at which nothing exists ("" after 100000 names).
std::string uniqueFileName(const std::string& path);

// The first "(n)" name of path with n >= from at which nothing exists, in *name, and its n; 0 when
// none is free up to 100000. A name that cannot take "(n)" within its folder's name limit
// (fileNameLimitBytes) has its stem shortened at a character boundary to fit. The number goes
// before the last extensionBytes bytes of the name (kExtensionOfName: before its extension).
std::int32_t nextFreeNumber(const std::string& path, std::int32_t from, std::string& name,
                            std::size_t extensionBytes = kExtensionOfName);
