#include "Chunk_Fields.h"

std::u16string Chunk_Fields::valueOf(const std::string& key) const
{
    const auto found = values_.find(key);
    return found == values_.end() ? std::u16string() : found->second;
}
