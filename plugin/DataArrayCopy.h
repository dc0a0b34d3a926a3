#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

// Copies a data array (count floats at values) into buffer, whose size is its capacity: a buffer
// smaller than count is replaced by a fresh one of exactly count floats; a larger one keeps its
// size and storage, and only its first count floats are written. Answers count, or 0 with the
// buffer as it was when there is no array (null or a count of 0 or below).
inline int copyDataArrayInto(const float* values, int count, std::vector<float>& buffer)
{
    if (values == nullptr || count <= 0)
    {
        return 0;
    }
    const auto size = static_cast<std::size_t>(count);
    if (buffer.size() < size)
    {
        buffer = std::vector<float>(size);
    }
    std::copy_n(values, size, buffer.begin());
    return count;
}
