#include "Bwf_FieldRules.h"

#include "Bwf_File.h"

Bwf_RuleVerdict checkFieldRules(const Bwf_File&, const std::string&, std::u16string_view, const Bwf_Rules&)
{
    // No key has a rule block of its own: every value is accepted.
    return {};
}
