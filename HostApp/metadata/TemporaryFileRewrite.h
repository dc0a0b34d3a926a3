#pragma once

#include "Chunk_Global.h"
#include "Plain_File.h"

#include <cstddef>
#include <functional>
#include <string>

// How many bytes the temporary file's name adds to the name of the file it
// replaces: whoever names a file that may be rewritten leaves room for them.
inline constexpr std::size_t temporaryRewriteNameExtraBytes = sizeof(".tmp.") - 1 + Plain_File::uniqueSuffixCharacters;

// The finish of a save that cannot stay in place: a complete new file is
// written beside the original and takes its place.
//
// The temporary file is created new under a unique name in the same folder
// ("<name>.tmp.XXXXXX"), so no existing file is ever opened or emptied. It
// receives the head, the audio and the tail, the original's permission bits,
// and is synced and closed; only then, and only while the path still names the
// file that was parsed, is it renamed over the original (one atomic step: the
// original is never deleted first), and the folder is synced so that the
// rename survives a power failure. Until the rename the original is not
// touched; on any failure the temporary file is removed.
class TemporaryFileRewrite
{
public:
    // global: the tree's state after the layout, with dataPlace present and
    // the input file open on the parsed file.
    explicit TemporaryFileRewrite(Chunk_Global& global);

    // Writes and places the new file through outputFile. copyAudio copies the
    // audio from the input file into outputFile (it may throw; the temporary
    // file is then removed). Throws exception_write: "Can not create temporary
    // file", "Can not write temporary file", "File changed since it was read",
    // "Temporary file can't be renamed", or, once the new file is in place,
    // the folder-sync failure; exception_read when the input file cannot be
    // read.
    void run(const std::function<void()>& copyAudio);

private:
    void writeAndPlace(const std::function<void()>& copyAudio, unsigned permissions, const std::string& temporaryName);

    Chunk_Global& global_;
};
