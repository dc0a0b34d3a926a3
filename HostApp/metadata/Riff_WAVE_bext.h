#pragma once

#include "Riff_Base.h"

#include <cstdint>
#include <string_view>

// The bext chunk, Broadcast Wave extension (EBU Tech 3285, versions 0 to 2):
// texts, time reference, UMID, five loudness values and the coding history,
// held in bextFields under the keys "description", "originator",
// "originatorreference", "originationdate", "originationtime",
// "timereference", "bextversion", "umid", "loudnessvalue", "loudnessrange",
// "maxtruepeaklevel", "maxmomentaryloudness", "maxshorttermloudness" and
// "codinghistory". Every value read has CR LF line ends.
class Riff_WAVE_bext : public Riff_Base
{
public:
    using Riff_Base::Riff_Base;

    // Loads the payload into bextFields: non-empty texts; the time reference when
    // not 0; the version always; the UMID from version 1 (64 or 128 digits, empty
    // when all zero); loudness values from version 2 as "-23.00", 0 counting as
    // absent, and so does 0x7FFF (the word for "not measured"); the coding
    // history after byte 602. Throws "2 bext chunks" for a
    // second chunk.
    void Read() override;

    // Rebuilds the payload from bextFields, or marks the node removed when every
    // field is empty. New chunks have 858 bytes; a chunk grows to hold its coding
    // history and never shrinks, and its size is always even (a zero byte after
    // the history counts in it). The version rises to 1 for a UMID and to 2 for
    // a loudness value. From version 2 an empty loudness value is written as
    // 0x7FFF, unless the chunk as read already held 0 or 0x7FFF there.
    void Modify() override;

    // Writes the payload from memory.
    void Write() override;

    // A loudness text in hundredths, as stored: the text's number × 100
    // rounded to the nearest integer, an exact half upwards; beyond the 16-bit
    // range it saturates; unreadable text gives 0.
    static std::int16_t loudnessHundredths(std::u16string_view text);

    static constexpr std::size_t codingHistoryOffset = 602;
    // A new chunk leaves 256 bytes for the coding history.
    static constexpr std::size_t newPayloadBytes = codingHistoryOffset + 256;
};
