#include "Riff_WAVE_INFO_xxxx.h"

#include "ChunkExceptions.h"

void Riff_WAVE_INFO_xxxx::Read()
{
    if (isFillerCode(code_))
    {
        return;
    }
    Chunk_Fields& fields = owner_->infoFields ? *owner_->infoFields : owner_->infoFields.emplace();
    const std::string key = codeText(code_);
    if (fields.contains(key))
    {
        throw exception_valid("2 " + key + " chunks");
    }
    readPayload();
    fields[key] = payloadText();
}

void Riff_WAVE_INFO_xxxx::Modify()
{
    const std::optional<Chunk_Fields>& fields = owner_->infoFields;
    storeTextPayloadOrRemove(fields ? fields->valueOf(fieldKey(code_)) : std::u16string());
}

std::string Riff_WAVE_INFO_xxxx::fieldKey(ChunkCode code)
{
    return Wide_Text::toUtf8(Wide_Text::toUpper(Wide_Text::fromCode(code)));
}

void Riff_WAVE_INFO_xxxx::Write()
{
    writePayloadFromMemory();
}
