#pragma once

#include "Bwf_Rules.h"

#include <string>
#include <string_view>

class Bwf_File;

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
// other fields hold). Pure apart from reading file.
Bwf_RuleVerdict checkFieldRules(const Bwf_File& file, const std::string& key, std::u16string_view value,
                                const Bwf_Rules& rules);
