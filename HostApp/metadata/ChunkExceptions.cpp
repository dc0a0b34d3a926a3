/*
 * Gives the texts the chunk-engine exceptions report through what(). Each returned pointer points
 * into a string the exception owns, so it stays valid while the exception lives. exception_write
 * falls back to a fixed text when built without one.
 */
#include "ChunkExceptions.h"

#include <utility>

const char* exception_read::what() const noexcept
{
    return "error during reading";
}

exception_read_chunk::exception_read_chunk(std::string text, ChunkCode chunkCode)
    : text_(std::move(text))
    , chunkCode_(chunkCode)
{
}

const char* exception_read_chunk::what() const noexcept
{
    return text_.c_str();
}

exception_valid::exception_valid(const std::string& detail)
    : detail_(detail)
    , text_("invalid Wave: " + detail)
{
}

const char* exception_valid::what() const noexcept
{
    return text_.c_str();
}

exception_write::exception_write(std::string text)
    : text_(std::move(text))
{
}

const char* exception_write::what() const noexcept
{
    return text_.empty() ? "error during writing" : text_.c_str();
}
