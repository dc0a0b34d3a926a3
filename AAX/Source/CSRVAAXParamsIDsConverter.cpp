#include "CSRVAAXParamsIDsConverter.h"

#include <boost/thread/lock_guard.hpp>

#include <cstring>

namespace
{
// The identifier of every index outside the table.
const char kNoIdentifier[] = "";
} // namespace

CSRVAAXParamsIDsConverter::CSRVAAXParamsIDsConverter(std::int32_t capacityCount) : capacity(capacityCount)
{
    identifiers.emplace(0, std::string());
    for (std::int32_t index = 1; index <= capacity; ++index)
    {
        identifiers.emplace(index, "par" + std::to_string(index));
    }
}

const char* CSRVAAXParamsIDsConverter::IndexToID(std::int32_t index)
{
    const boost::lock_guard<boost::mutex> lock(mutex);
    const auto found = identifiers.find(index);
    return found == identifiers.end() ? kNoIdentifier : found->second.c_str();
}

std::int32_t CSRVAAXParamsIDsConverter::IDToIndex(const char* id)
{
    const boost::lock_guard<boost::mutex> lock(mutex);
    const char* text = id == nullptr ? kNoIdentifier : id;
    for (const auto& [index, identifier] : identifiers)
    {
        if (std::strcmp(identifier.c_str(), text) == 0)
        {
            return index;
        }
    }
    return -1;
}
