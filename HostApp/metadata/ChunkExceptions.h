#pragma once

#include "ChunkCodes.h"

#include <exception>
#include <string>

// The failures of the chunk engine. Each is thrown by value inside one parse or
// one write and caught by the file handler around it, which reports what() to
// the user; the texts are part of what the user reads.

// A failed or short read of the input file: "error during reading".
class exception_read : public std::exception
{
public:
    const char* what() const noexcept override;
};

// A chunk payload that cannot be held in memory. what() is the text given;
// chunkCode() names the chunk being read, for the report.
class exception_read_chunk : public std::exception
{
public:
    explicit exception_read_chunk(std::string text, ChunkCode chunkCode = 0);
    const char* what() const noexcept override;
    ChunkCode chunkCode() const { return chunkCode_; }

private:
    std::string text_;
    ChunkCode chunkCode_;
};

// A file that breaks the format: "invalid Wave: " followed by the detail given
// ("truncated", "2 bext chunks", ...).
class exception_valid : public std::exception
{
public:
    explicit exception_valid(const std::string& detail);
    const char* what() const noexcept override;
    const std::string& detail() const { return detail_; }

private:
    std::string detail_;
    std::string text_;
};

// A failed write: the text given, or "error during writing" when none is given.
class exception_write : public std::exception
{
public:
    exception_write() = default;
    explicit exception_write(std::string text);
    const char* what() const noexcept override;

private:
    std::string text_;
};

// The text of the exception_write that refuses to save over a file other than
// the one read, or over the same file changed since.
inline constexpr char fileChangedSinceReadText[] = "File changed since it was read";
