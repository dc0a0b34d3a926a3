#pragma once

#include "Chunk_Fields.h"
#include "FileIdentity.h"
#include "LaidOutBytes.h"
#include "Plain_File.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The sizes of an RF64 file's ds64 chunk (EBU Tech 3306), in bytes and frames.
struct Ds64Values
{
    static constexpr std::uint64_t unknown = ~std::uint64_t{0};

    std::uint64_t riffSize = unknown;    // size of the RF64 form after its first 8 bytes
    std::uint64_t dataSize = unknown;    // audio payload size
    std::uint64_t sampleCount = unknown; // frames of audio
};

// The fields of the fmt chunk that the engine looks at.
struct FmtValues
{
    std::uint16_t formatTag = 0; // 1 = PCM
    std::uint16_t channels = 0;
    std::uint32_t sampleRate = 0; // frames per second
    std::uint32_t byteRate = 0;   // bytes per second
    std::uint16_t blockAlign = 0; // bytes per frame
    std::uint16_t bitsPerSample = 0;
};

// Where the audio payload of the data chunk lies in the file as read.
struct DataPlace
{
    std::uint64_t payloadOffset = 0; // file offset of the first audio byte
    std::uint64_t payloadSize = 0;   // bytes, without the pad byte
};

// The state shared by all nodes of one chunk tree: the files, what parsing
// found, the field records of every chunk kind, the options and state flags.
// One per tree, created and destroyed by the root node (Riff). Used by one
// thread at a time; no locks.
class Chunk_Global
{
public:
    Chunk_Global() = default;
    Chunk_Global(const Chunk_Global&) = delete;
    Chunk_Global& operator=(const Chunk_Global&) = delete;

    // --- Files ----------------------------------------------------------------
    Plain_File inputFile;  // the file being parsed, open for reading
    Plain_File outputFile; // the writer's temporary file, or the file re-opened for writing
    // Bytes the writer has laid out before and after the audio (head and tail),
    // and which of the two it is filling now; they belong to one save.
    LaidOutBytes headBuffer;
    LaidOutBytes tailBuffer;
    bool afterData = false;
    std::string fileName; // the path as UTF-8 text, as the file handler was given it

    // --- What parsing found ---------------------------------------------------
    // The file the tree was read from, taken when parsing starts; the writer
    // refuses to save over anything else.
    std::optional<FileIdentity> identityAsRead;
    // Codes (as UTF-8 text) of the chunks kept verbatim, in reading order;
    // fillers are not listed.
    std::vector<std::string> verbatimChunkIds;
    std::uint64_t waveSizeAsRead = 0; // payload size of the WAVE form as read, in bytes
    bool waveFormRead = false;        // a WAVE form has been met
    std::optional<Ds64Values> ds64Values;
    std::optional<FmtValues> fmtValues;
    std::optional<DataPlace> dataPlace;

    // --- Field records, one per chunk kind; present once read or set ---------
    std::optional<Chunk_Fields> bextFields;
    std::optional<Chunk_Fields> infoFields;
    std::optional<Chunk_Fields> xmpFields;
    std::optional<Chunk_Fields> axmlFields;
    std::optional<Chunk_Fields> ixmlFields;
    std::optional<Chunk_Fields> md5StoredFields;
    std::optional<Chunk_Fields> md5GeneratedFields;

    // --- Options, set before parsing ------------------------------------------
    bool allowPaddingCorrection = false; // accept an odd chunk without its pad byte and rewrite it with one
    bool metadataAfterData = false;      // new bext and LIST/INFO go to the end of the form
    bool generateDataMd5 = false;        // digest the audio payload while parsing
    bool verifyMd5 = false;              // for the file handler: compare stored and computed digests
    bool replaceStoredMd5 = false;       // an empty stored digest removes the MD5 chunk

    // --- State flags ----------------------------------------------------------
    bool paddingCorrected = false; // a missing pad byte was accepted
    bool inPlaceAllowed = true;    // the writer may rewrite head and tail around the audio
    bool inPlacePossible = false;  // the last layout allowed that
    bool isRf64 = false;           // the file is in RF64 form

    // Whether status is that of the file the tree was read from, unchanged
    // since (same device, inode, size and last-write time).
    bool isFileAsRead(const FileStatus& status) const
    {
        return identityAsRead && *identityAsRead == FileIdentity::of(status);
    }
};
