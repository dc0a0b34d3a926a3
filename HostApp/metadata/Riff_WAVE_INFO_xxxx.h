#pragma once

#include "Riff_Base.h"

// One item of a LIST/INFO chunk: a text under the item's id (IART, INAM ...),
// stored in infoFields under the id's characters.
class Riff_WAVE_INFO_xxxx : public Riff_Base
{
public:
    using Riff_Base::Riff_Base;

    // Stores the payload, cut at its first zero byte and decoded from UTF-8.
    // A filler item is skipped unread and gets no value. Throws "2 <id> chunks"
    // for a second item of the same id.
    void Read() override;

    // The payload becomes the UTF-8 bytes of the value under the id (upper
    // case), without a terminating zero; an empty value removes the item.
    void Modify() override;

    // Writes the payload from memory.
    void Write() override;

    // The key under which the file handler sets the value of an item: the
    // code's characters in upper case.
    static std::string fieldKey(ChunkCode code);
};
