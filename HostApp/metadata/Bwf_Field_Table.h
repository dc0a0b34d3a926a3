#pragma once

#include <array>
#include <cstddef>
#include <span>

// The display names of the fields a Bwf_File shows, in three rows: the XML
// chunks and the stored digest, the Broadcast-extension (bext) fields, and the
// LIST/INFO items. Saving walks all three rows; listing and the metadata
// transfer use rows 1 and 2. A name's key is its lower-case form (INFO ids:
// upper case), see Bwf_File::fieldKey.
struct Bwf_Field_Table
{
    static constexpr std::size_t xmlAndMd5Row = 0;
    static constexpr std::size_t bextRow = 1;
    static constexpr std::size_t infoRow = 2;
    static constexpr std::size_t rowCount = 3;

    static constexpr std::array<const char*, 4> xmlAndMd5Names = {"XMP", "aXML", "iXML", "MD5Stored"};
    static constexpr std::array<const char*, 15> bextNames = {
        "Description",          "Originator",           "OriginatorReference",
        "OriginationDate",      "OriginationTime",      "TimeReference (translated)",
        "TimeReference",        "BextVersion",          "UMID",
        "LoudnessValue",        "LoudnessRange",        "MaxTruePeakLevel",
        "MaxMomentaryLoudness", "MaxShortTermLoudness", "CodingHistory",
    };
    static constexpr std::array<const char*, 17> infoNames = {
        "IARL", "IART", "ICMS", "ICMT", "ICOP", "ICRD", "IENG", "IGNR", "IKEY",
        "IMED", "INAM", "IPRD", "ISBJ", "ISFT", "ISRC", "ISRF", "ITCH",
    };

    // The names of row index (0 to 2); an empty row for any other index.
    static constexpr std::span<const char* const> row(std::size_t index)
    {
        switch (index)
        {
        case xmlAndMd5Row:
            return xmlAndMd5Names;
        case bextRow:
            return bextNames;
        case infoRow:
            return infoNames;
        default:
            return {};
        }
    }
};
