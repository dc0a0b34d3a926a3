/*
 * Builds a fixed table with each identifier at its index, then answers look-ups by position or by
 * a linear string comparison.
 */
#include "CSRVAAXParamsIDsConverter.h"

#include <algorithm>
#include <cstring>

namespace
{
// The identifier of every index outside the table.
const char kNoIdentifier[] = "";
} // namespace

CSRVAAXParamsIDsConverter::CSRVAAXParamsIDsConverter(std::int32_t capacityCount) : capacity(capacityCount)
{
    // One slot more than the capacity, for index 0. A negative capacity reserves only that slot,
    // and the loop below adds nothing.
    identifiers.reserve(static_cast<std::size_t>(std::max(capacity, 0)) + 1);
    identifiers.emplace_back();
    for (std::int32_t index = 1; index <= capacity; ++index)
    {
        identifiers.push_back("par" + std::to_string(index));
    }
}

const char* CSRVAAXParamsIDsConverter::IndexToID(std::int32_t index) noexcept
{
    // Negative and too-large indices both give kNoIdentifier; e.g. with capacity 24 the table
    // holds indices 0 to 24.
    if (index < 0 || static_cast<std::size_t>(index) >= identifiers.size())
    {
        return kNoIdentifier;
    }
    return identifiers[static_cast<std::size_t>(index)].c_str();
}

std::int32_t CSRVAAXParamsIDsConverter::IDToIndex(const char* id) noexcept
{
    // A null id is compared as kNoIdentifier rather than dereferenced.
    const char* text = id == nullptr ? kNoIdentifier : id;
    for (std::size_t index = 0; index < identifiers.size(); ++index)
    {
        if (std::strcmp(identifiers[index].c_str(), text) == 0)
        {
            return static_cast<std::int32_t>(index);
        }
    }
    // An identifier with no entry, e.g. "par25" with capacity 24, gives -1.
    return -1;
}
