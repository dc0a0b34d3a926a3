/*
 * Reads one INFO item's text into the shared infoFields and rebuilds its payload from that text,
 * with Write emitting the held payload.
 */
#include "Riff_WAVE_INFO_xxxx.h"

#include "ChunkExceptions.h"

void Riff_WAVE_INFO_xxxx::Read()
{
    if (isFillerCode(code_))
    {
        return;
    }
    // The field set is created here too, so an item can be read even when no list created it
    // first.
    Chunk_Fields& fields = owner_->infoFields ? *owner_->infoFields : owner_->infoFields.emplace();
    const std::string key = codeText(code_);
    if (fields.contains(key))
    {
        throw exception_valid("2 " + key + " chunks");
    }
    readPayload();
    // Many Windows programs store their code page rather than UTF-8.
    const std::string_view bytes = payloadBytesToZero();
    bool utf8 = true;
    std::u16string value = Wide_Text::fromUtf8OrWindows1252(bytes, &utf8);
    if (!utf8)
    {
        fields.setBytesAsRead(key, std::string(bytes), value);
    }
    fields[key] = std::move(value);
}

void Riff_WAVE_INFO_xxxx::Modify()
{
    const std::optional<Chunk_Fields>& fields = owner_->infoFields;
    const std::string key = fieldKey(code_);
    // With no field set the empty string goes in, which removes the item.
    storeBytesPayloadOrRemove(fields ? fields->bytesToStore(key, fields->valueOf(key)) : std::string());
}

std::string Riff_WAVE_INFO_xxxx::fieldKey(ChunkCode code)
{
    return Wide_Text::toUtf8(Wide_Text::toUpper(Wide_Text::fromCode(code)));
}

void Riff_WAVE_INFO_xxxx::Write()
{
    writePayloadFromMemory();
}
