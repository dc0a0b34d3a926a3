#pragma once

#include "ISRV_AAXParamsIDsConverter.h"

#include <cstdint>
#include <string>
#include <vector>

// The AAX identifiers of the value indices: index 0 has the empty identifier, indices 1 to
// capacity "par<index>" (par1 to par24 with the plug-in's capacity of 24). The table is made by the
// constructor and never changes. The effect and the editor each own one.
//
// Threads: the table is read-only once built, so look-ups take no lock and allocate nothing; the
// effect calls them on the real-time thread when it pushes status values, the editor and its
// controller on the host's threads.
class CSRVAAXParamsIDsConverter : public ISRV_AAXParamsIDsConverter
{
public:
    // A capacity below 0 makes the table of index 0 alone. May throw std::bad_alloc.
    explicit CSRVAAXParamsIDsConverter(std::int32_t capacity);

    const char* IndexToID(std::int32_t index) noexcept override;
    std::int32_t IDToIndex(const char* id) noexcept override;

    std::int32_t GetCapacity() const { return capacity; }

private:
    std::int32_t capacity;
    std::vector<std::string> identifiers; // at position index; read-only after construction
};
