/*
 * Holds one chunk's field values. Next to them it keeps, per key, the exact bytes read and the
 * value they decoded to. A value left unchanged, or set back, is then written with its original
 * bytes instead of being re-encoded as UTF-8.
 */
#include "Chunk_Fields.h"

#include "Wide_Text.h"

std::u16string Chunk_Fields::valueOf(const std::string& key) const
{
    const auto found = values_.find(key);
    // An absent key reads as empty text, the same as an empty field.
    return found == values_.end() ? std::u16string() : found->second;
}

void Chunk_Fields::setBytesAsRead(const std::string& key, std::string bytes, std::u16string value)
{
    bytesAsRead_[key] = {std::move(bytes), std::move(value)};
}

std::string Chunk_Fields::bytesToStore(const std::string& key, std::u16string_view value) const
{
    const auto found = bytesAsRead_.find(key);
    // The match is on the decoded value, so any change to it falls back to UTF-8.
    if (found != bytesAsRead_.end() && found->second.second == value)
    {
        return found->second.first;
    }
    return Wide_Text::toUtf8(value);
}

void Chunk_Fields::takeBytesAsRead(const std::string& key, const Chunk_Fields& source)
{
    const auto found = source.bytesAsRead_.find(key);
    if (found == source.bytesAsRead_.end())
    {
        // Erasing here stops stale bytes from surviving when the source holds none for this key.
        bytesAsRead_.erase(key);
        return;
    }
    bytesAsRead_[key] = found->second;
}
