#pragma once

#include "Bwf_Rules.h"

#include <string>
#include <string_view>

class Bwf_File;
class Chunk_Fields;

// What the rule block of one field says about a value.
struct Bwf_RuleVerdict
{
    // The refusal for validationText: "malformed input, <field> " and the
    // message. Empty when the block accepts the value.
    std::string refusal;
    // A refusal that the block reports as a line of its own in errorLog
    // (after the file name and ": ") while validationText stays empty.
    std::string errorLine;

    bool accepted() const { return refusal.empty() && errorLine.empty(); }
};

// Runs the rule block of key on value: at most one block per key; a key
// without one accepts every value. value has CR LF line ends; rules have their
// implications applied. file answers what a block compares with (the values
// other fields hold). bytesAsRead is the record whose bytes as read value will
// be stored with (Chunk_Fields::bytesToStore), or null for its UTF-8 form: a
// bext text field's width counts the bytes stored. Pure apart from reading
// file and bytesAsRead.
Bwf_RuleVerdict checkFieldRules(const Bwf_File& file, const std::string& key, std::u16string_view value,
                                const Chunk_Fields* bytesAsRead, const Bwf_Rules& rules);
