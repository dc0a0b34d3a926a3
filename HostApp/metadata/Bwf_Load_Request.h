#pragma once

#include "Bwf_File.h"

#include <map>
#include <memory>
#include <string>

// What loadChunkFile does to one file after opening it, and the handler it
// opened the file with. A new request holds no handler, no field values, empty
// paths and every flag off: the file is only opened.
struct Bwf_Load_Request
{
    // The handler loadChunkFile made; destroyed with the request.
    std::unique_ptr<Bwf_File> file;

    // When not empty, the file is opened through this path in place of the one
    // loadChunkFile is given, which still names it (the sidecar paths):
    // the same file reached another way, such as an open descriptor's
    // /proc/self/fd link once the name may stand for another file.
    std::string openPath; // UTF-8

    // Values to set after loading, in key order (display names or keys).
    std::map<std::string, std::string> fieldValues;
    // Clear every bext and LIST/INFO field; only when fieldValues is empty.
    bool removeCore = false;

    // For each XML chunk: clear it, or load it from the file next to the WAV
    // file ("<path>.XMP.xml", "<path>.aXML.xml", "<path>.iXML.xml"), or from a
    // file of its own (a non-empty path wins over the sidecar, the sidecar
    // over the removal).
    bool removeXmp = false;
    bool xmpSidecar = false;
    std::string xmpPath; // UTF-8
    bool removeAxml = false;
    bool axmlSidecar = false;
    std::string axmlPath;
    bool removeIxml = false;
    bool ixmlSidecar = false;
    std::string ixmlPath;

    // Compute the MD5 digest of the audio while opening ("MD5Generated"); it
    // reads the whole audio payload.
    bool generateDataMd5 = false;
};

// Opens the WAV file at path (UTF-8) with a new handler, which replaces the
// request's earlier one: every option off but generateDataMd5 as asked, bext
// version 0 by default. Then sets the request's field values (or removes the
// core fields) and applies its XML imports and removals, each checked against
// the BWF and INFO requirements; their results are not reported here.
// Returns false when the file does not exist, does not open (the handler stays
// in the request with the reason in its streams) or holds no RIFF or RF64 WAVE
// form, whatever its name ends with; true otherwise.
// Nothing is written to the file.
bool loadChunkFile(const std::string& path, Bwf_Load_Request& request);
