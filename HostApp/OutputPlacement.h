// Placing a finished file at its destination under the if-file-exists policy, and moving watched
// sources into the "Processed" and "Rejected" folders.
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

// Files that a placement must not replace or take for its own result (device, inode).
using ProtectedFile = std::function<bool(dev_t device, ino_t inode)>;

// Copies source to destination by policy (kIfFileExists*: 0 overwrite, 1 "(n)" name, 2 keep the
// existing file). Failed when either status cannot be read (a missing destination excepted), the
// source is no regular file, a file exists at destination under another policy, or a step of the
// copy fails. isProtected may be empty; the source itself is always protected. When placed, the
// path the content went to is stored in *placedAt when it is not null.
PlacementOutcome placeFile(const std::string& source, const std::string& destination, std::int32_t policy,
                           const ProtectedFile& isProtected, std::string* placedAt = nullptr,
                           const HostFileCalls& calls = systemFileCalls());

// placeFile without protected files: true when placed or kept.
bool placeOutputFile(const std::string& source, const std::string& destination, std::int32_t policy,
                     const HostFileCalls& calls = systemFileCalls());

// Empty when nothing exists at path (or its status cannot be read). Otherwise the first of
// stem(1)ext, stem(2)ext, ... in path's folder at which nothing exists ("" after 100000 names).
std::string uniqueFileName(const std::string& path);

// Moves path into folder under its own name, or its first free "(n)" name; an existing file is
// never replaced. On one device this is a rename; across devices a placement with policy 1, then
// the source is removed (a failed removal is ignored: the copy is safe). True when moved and the
// folder was flushed; a flush that fails after the rename gives false with the file at its new
// name. The destination of a successful move is stored in *movedTo when it is not null.
bool moveFileInto(const std::string& path, const std::string& folder, std::string* movedTo = nullptr,
                  const HostFileCalls& calls = systemFileCalls());
