#pragma once

#include <cstdint>

// Between the plug-in's value indices and the AAX parameter identifiers. Implementations are safe
// to call from any thread.
class ISRV_AAXParamsIDsConverter
{
public:
    virtual ~ISRV_AAXParamsIDsConverter() = default;

    // The identifier of index; the empty text for an index outside the table. The text stays valid
    // for the converter's life.
    virtual const char* IndexToID(std::int32_t index) = 0;
    // The index whose identifier equals id exactly (the first in index order); -1 when none does.
    // The empty text gives 0; so does a null id.
    virtual std::int32_t IDToIndex(const char* id) = 0;
};
