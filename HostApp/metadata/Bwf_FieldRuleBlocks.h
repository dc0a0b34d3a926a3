#pragma once

#include "Bwf_FieldRules.h"

#include <cstddef>
#include <string>
#include <string_view>

class Bwf_File;

// The rule blocks that checkFieldRules picks by key, one function per field
// or family of fields. Each takes the value with CR LF line ends and the rules
// with their implications applied, and gives the block's verdict. Pure apart
// from reading the file a block compares with.
namespace Bwf_FieldRuleBlocks
{
// "md5stored" and "md5generated": hexadecimal digits, 0 or 32 of them; a
// generated digest must also match the stored one of file.
Bwf_RuleVerdict checkDigest(const Bwf_File& file, const std::string& key, std::u16string_view value);
Bwf_RuleVerdict checkUmid(std::u16string_view value);
Bwf_RuleVerdict checkBextVersion(std::u16string_view value);
// "timereference" (samples) and "timereference (translated)" (a time of day).
Bwf_RuleVerdict checkTimeReference(const std::string& key, std::u16string_view value);

// The bext text fields; storedBytes is how many bytes the field takes to hold
// value, which its width limits.
Bwf_RuleVerdict checkDescription(std::u16string_view value, std::size_t storedBytes, const Bwf_Rules& rules);
Bwf_RuleVerdict checkOriginator(std::u16string_view value, std::size_t storedBytes, const Bwf_Rules& rules);
Bwf_RuleVerdict checkOriginatorReference(std::u16string_view value, std::size_t storedBytes, const Bwf_Rules& rules);

Bwf_RuleVerdict checkOriginationDate(std::u16string_view value, std::size_t storedBytes, const Bwf_Rules& rules);
Bwf_RuleVerdict checkOriginationTime(std::u16string_view value, std::size_t storedBytes, const Bwf_Rules& rules);

// The five loudness values; key is the lower-case key, which the messages name.
Bwf_RuleVerdict checkLoudness(const std::string& key, std::u16string_view value, const Bwf_Rules& rules);

Bwf_RuleVerdict checkCodingHistory(std::u16string_view value, const Bwf_Rules& rules);

// LIST/INFO items: IARL against the bext Originator of file, ICMT on a line
// of its own, ICRD as a date.
Bwf_RuleVerdict checkArchivalLocation(const Bwf_File& file, std::u16string_view value, const Bwf_Rules& rules);
Bwf_RuleVerdict checkComment(std::u16string_view value, const Bwf_Rules& rules);
Bwf_RuleVerdict checkCreationDate(std::u16string_view value, const Bwf_Rules& rules);
} // namespace Bwf_FieldRuleBlocks
