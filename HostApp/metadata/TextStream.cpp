/*
 * Implements the appending and first-match removal of TextStream's in-memory text.
 */
#include "TextStream.h"

void TextStream::writeLine(std::string_view line)
{
    text_.append(line);
    text_.push_back('\n');
}

bool TextStream::removeFirst(std::string_view text)
{
    const std::size_t found = text_.find(text);
    if (found == std::string::npos)
    {
        return false;
    }
    // Only the matched characters go; any text around them stays.
    text_.erase(found, text.size());
    return true;
}
