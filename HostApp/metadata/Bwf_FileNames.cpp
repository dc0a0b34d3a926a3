/*
 * Maps a field name, as a caller writes it, to where it is kept: a lower-case key, the chunk
 * record that holds it, the chunk code and, for a four-character INFO name, the item code. The
 * lookup is done in full by placeOf on each call. Each of the four public accessors calls it and
 * returns one member, so they always agree for the same name. Bext names are tried first, then the
 * whole-chunk keys, then four-character ids, and the first match wins.
 */
#include "Bwf_File.h"

#include "Bwf_Field_Table.h"

#include <algorithm>

namespace
{
// Letters A to Z and a to z only: names are compared the same way in every locale.
std::string toLowerAscii(std::string text)
{
    // Only ASCII letters change, so the bytes of a multi-byte UTF-8 character pass through
    // untouched.
    for (char& character : text)
    {
        if (character >= 'A' && character <= 'Z')
        {
            character = static_cast<char>(character - 'A' + 'a');
        }
    }
    return text;
}

std::string toUpperAscii(std::string text)
{
    for (char& character : text)
    {
        if (character >= 'a' && character <= 'z')
        {
            character = static_cast<char>(character - 'a' + 'A');
        }
    }
    return text;
}

// What a name stands for: its key, the record and chunk that hold it, and
// the INFO item it names.
struct FieldPlace
{
    std::string key;
    Bwf_File::FieldRecord record = nullptr;
    ChunkCode chunkId = 0;
    ChunkCode infoId = 0;
};

bool isBextKey(const std::string& key)
{
    // Table entries are lowered before comparing, so their case in the table does not matter. The
    // key "bext" on its own names the whole chunk.
    return key == "bext" || std::any_of(Bwf_Field_Table::bextNames.begin(), Bwf_Field_Table::bextNames.end(),
                                        [&key](const char* name) { return toLowerAscii(name) == key; });
}

// Four characters that a chunk id can hold: printable ASCII.
bool isInfoId(const std::string& name)
{
    // Counts bytes, so a name with a non-ASCII character fails the printable range whether char is
    // signed or not.
    return name.size() == 4 &&
           std::all_of(name.begin(), name.end(), [](char character) { return character >= 0x20 && character <= 0x7E; });
}

FieldPlace placeOf(const std::string& name)
{
    FieldPlace place;
    place.key = toLowerAscii(name);
    // The rewrite happens before the bext test, so "History" and "CodingHistory" resolve alike.
    if (place.key == "history")
    {
        place.key = "codinghistory";
    }
    // Because this test comes first, a name found in bextNames never becomes an INFO id, even if
    // it is four printable characters.
    if (isBextKey(place.key))
    {
        place.record = &Chunk_Global::bextFields;
        place.chunkId = ChunkCodes::bext;
        return place;
    }
    struct WholeChunkKey
    {
        const char* key;
        Bwf_File::FieldRecord record;
        ChunkCode chunkId;
    };
    // The two MD5 keys share one chunk code but point to different records.
    static const WholeChunkKey wholeChunkKeys[] = {
        {"xmp", &Chunk_Global::xmpFields, ChunkCodes::xmp},
        {"axml", &Chunk_Global::axmlFields, ChunkCodes::axml},
        {"ixml", &Chunk_Global::ixmlFields, ChunkCodes::ixml},
        {"md5stored", &Chunk_Global::md5StoredFields, ChunkCodes::md5},
        {"md5generated", &Chunk_Global::md5GeneratedFields, ChunkCodes::md5},
    };
    // This match comes before the INFO test, so "AXML" goes to the axml chunk and is not taken as
    // a four-character INFO item.
    for (const WholeChunkKey& known : wholeChunkKeys)
    {
        if (place.key == known.key)
        {
            place.record = known.record;
            place.chunkId = known.chunkId;
            return place;
        }
    }
    // The original name is tested here, not the key, and it is upper-cased next: "icmt" and "ICMT"
    // both give the key "ICMT".
    if (isInfoId(name))
    {
        place.key = toUpperAscii(name);
        place.record = &Chunk_Global::infoFields;
        place.chunkId = ChunkCodes::info;
        for (const char character : place.key)
        {
            // The first character ends in the most significant byte, as in ChunkCodes: "ICMT"
            // gives 0x49434D54.
            place.infoId = place.infoId << 8 | static_cast<unsigned char>(character);
        }
    }
    // A name matching nothing keeps its lower-case key, with a null record and zero codes.
    return place;
}
} // namespace

std::string Bwf_File::fieldKey(const std::string& name)
{
    return placeOf(name).key;
}

Bwf_File::FieldRecord Bwf_File::chunkFieldsFor(const std::string& name)
{
    return placeOf(name).record;
}

ChunkCode Bwf_File::fieldChunkId(const std::string& name)
{
    return placeOf(name).chunkId;
}

ChunkCode Bwf_File::fieldInfoId(const std::string& name)
{
    return placeOf(name).infoId;
}
