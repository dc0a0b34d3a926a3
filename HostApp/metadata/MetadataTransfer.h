#pragma once

#include "Bwf_Loudness_Fields.h"
#include "FileIdentity.h"

#include <cstdint>
#include <optional>
#include <string>

// The file whose metadata a transfer copies.
struct MetadataSource
{
    // Names the source (UTF-8). Its content decides whether it is a WAV file, whatever the name
    // ends with.
    std::string path;
    // When not empty, the source is opened through this path: the same file reached another way,
    // such as the /proc/self/fd link of a descriptor kept open since the file was processed, once
    // path may name another file.
    std::string openPath;
    // When set, the file opened must be this one as it was (device, inode, size, last write);
    // another file, or this one changed, gives no metadata.
    std::optional<FileIdentity> identity;
};

// Gives a processed WAV file the metadata of the file it was made from, and
// with loudness.update the measured loudness, then saves it.
//
// Both files are loaded with loadChunkFile. The output receives the source's
// bext and LIST/INFO fields (an empty one clears the output's) in the bytes the
// source holds them in (text that is not UTF-8 stays so), then the five
// loudness values written as "%4.2f" in the C locale (which makes the bext
// version 2; a value that cannot be stored, not finite or out of range, is
// written as "not measured", never left with the source's), then the source's
// XML chunks, its stored MD5 digest only where it describes the output's audio
// (else the output gets a digest of its own audio), and the source's chunks of
// kinds the engine does not know except PEAK and levl
// (Bwf_File::copyChunksFrom). Every value is checked against the BWF and INFO
// requirements; a refused one is skipped.
//
// Paths are UTF-8. Returns true when the output holds the metadata: saved and
// read back as set, or holding it already. Returns false when either file does
// not load (missing, not opened, not parsed, no RIFF or RF64 WAVE form, whatever
// its name ends with) or both paths
// name the same file (nothing is written), and when the save fails or the
// written file does not read back with the values set (a failed save leaves
// the output as it was, or as its last successful write left it). The source
// is only read. When it returns false and failure is given, *failure holds one
// line that says why: for a file that does not load, which one and its cause
// (the system's reason when it cannot be opened, else the handler's).
//
// Runs on the caller's thread; shares nothing between calls.
bool transferMetadata(const std::string& sourcePath, const std::string& destinationPath,
                      const Bwf_Loudness_Fields& loudness, std::string* failure = nullptr);

// The same from source as MetadataSource describes it. When the file opened is not
// source.identity, nothing is written and *failure says "the source changed since it was
// processed".
bool transferMetadata(const MetadataSource& source, const std::string& destinationPath,
                      const Bwf_Loudness_Fields& loudness, std::string* failure = nullptr);

// At most how many bytes transferMetadata(sourcePath, ...) adds to an output
// file, for a free-space check before it runs: the source's chunks that the
// transfer copies, each with its header and pad byte (bext and LIST/INFO three
// times over, as text read as Windows-1252 may take up to three bytes a
// character in UTF-8), a bext of its own size for the loudness values, an MD5
// chunk, a ds64 chunk and the spare filler the writer leaves in front of the
// audio. 0 when the source does not load (the transfer then writes nothing).
// A save that cannot stay in place also needs room for a whole new copy of
// the output while it writes it, beside the old one; that is not counted.
std::uint64_t metadataGrowthBytes(const std::string& sourcePath);
