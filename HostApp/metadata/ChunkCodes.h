#pragma once

#include <cstdint>

// Four-character codes of RIFF chunks as unsigned 32-bit numbers, first
// character in the most significant byte: "RIFF" is 0x52494646. They are read
// from and written to a file in that byte order (first character first).
using ChunkCode = std::uint32_t;

constexpr ChunkCode fourCharacterCode(const char (&text)[5])
{
    return static_cast<ChunkCode>(static_cast<unsigned char>(text[0])) << 24 |
           static_cast<ChunkCode>(static_cast<unsigned char>(text[1])) << 16 |
           static_cast<ChunkCode>(static_cast<unsigned char>(text[2])) << 8 |
           static_cast<ChunkCode>(static_cast<unsigned char>(text[3]));
}

namespace ChunkCodes
{
// Containers and form types.
constexpr ChunkCode riff = fourCharacterCode("RIFF");
constexpr ChunkCode rf64 = fourCharacterCode("RF64");
constexpr ChunkCode list = fourCharacterCode("LIST");
constexpr ChunkCode wave = fourCharacterCode("WAVE");
constexpr ChunkCode info = fourCharacterCode("INFO");

// Chunks inside the WAVE form.
constexpr ChunkCode fmt = fourCharacterCode("fmt ");
constexpr ChunkCode data = fourCharacterCode("data");
constexpr ChunkCode ds64 = fourCharacterCode("ds64");
constexpr ChunkCode bext = fourCharacterCode("bext");
constexpr ChunkCode axml = fourCharacterCode("axml");
constexpr ChunkCode axmlUpperCase = fourCharacterCode("aXML"); // written by some programs; read as axml
constexpr ChunkCode ixml = fourCharacterCode("iXML");
constexpr ChunkCode xmp = fourCharacterCode("_PMX");
constexpr ChunkCode md5 = fourCharacterCode("MD5 ");
constexpr ChunkCode fllr = fourCharacterCode("FLLR"); // the filler the writer lays out
constexpr ChunkCode peak = fourCharacterCode("PEAK"); // peak levels of the samples, written by libsndfile
constexpr ChunkCode levl = fourCharacterCode("levl"); // peak envelope of the samples (EBU Tech 3285-3)
} // namespace ChunkCodes

// Whether code names a filler chunk, which only reserves room: FILR, FLLR,
// JUNK, JUNQ, "PAD " and the same five in lower case. Fillers are never kept:
// the writer lays out fresh ones where it needs them.
constexpr bool isFillerCode(ChunkCode code)
{
    constexpr ChunkCode fillers[] = {
        fourCharacterCode("FILR"), fourCharacterCode("FLLR"), fourCharacterCode("JUNK"), fourCharacterCode("JUNQ"),
        fourCharacterCode("PAD "), fourCharacterCode("filr"), fourCharacterCode("fllr"), fourCharacterCode("junk"),
        fourCharacterCode("junq"), fourCharacterCode("pad "),
    };
    for (const ChunkCode filler : fillers)
    {
        if (code == filler)
        {
            return true;
        }
    }
    return false;
}
