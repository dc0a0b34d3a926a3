#pragma once

#include "ModeRecord.h"

#include <map>
#include <string>
#include <vector>

// Maps mode names to constant mode records. The records are static data that
// the table does not own. The algorithm that brings its modes fills the table
// with Add; the algorithm manager looks modes up by name.
//
// Not thread-safe; filled before the manager uses it and only read afterwards.
class ModeTable
{
public:
    // Enters (or replaces) the record under name. A null record is kept as an
    // entry that Find refuses.
    void Add(const std::string& name, const ModeRecord* record);

    // The record of that name; throws the text "DEFFB9A3" when no entry has the
    // name or its record is null.
    const ModeRecord& Find(const std::string& name) const;

    // Appends every mode name in ascending byte order.
    void ListNames(std::vector<std::string>& names) const;

private:
    std::map<std::string, const ModeRecord*> records_; // byte-wise ascending by name
};
