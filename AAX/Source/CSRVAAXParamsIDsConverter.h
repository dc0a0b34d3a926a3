#pragma once

#include "ISRV_AAXParamsIDsConverter.h"

#include <boost/thread/mutex.hpp>

#include <cstdint>
#include <map>
#include <string>

// The AAX identifiers of the value indices: index 0 has the empty identifier, indices 1 to
// capacity "par<index>" (par1 to par24 with the plug-in's capacity of 24). The table is made by the
// constructor and never changes. The effect and the editor each own one.
//
// Every look-up holds the converter's mutex: the effect, the editor and its controller call it from
// the host's threads (never from the real-time thread).
class CSRVAAXParamsIDsConverter : public ISRV_AAXParamsIDsConverter
{
public:
    // A capacity below 0 makes the table of index 0 alone. May throw std::bad_alloc.
    explicit CSRVAAXParamsIDsConverter(std::int32_t capacity);

    const char* IndexToID(std::int32_t index) override;
    std::int32_t IDToIndex(const char* id) override;

    std::int32_t GetCapacity() const { return capacity; }

private:
    boost::mutex mutex;
    std::int32_t capacity;
    std::map<std::int32_t, std::string> identifiers; // by index; read-only after construction
};
