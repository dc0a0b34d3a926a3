/*
 * Checks identifier-like values: MD5 digests, the UMID, the bext version and the time reference.
 * Each check builds a FirstFailure and runs its checks in order, so only the first failing check's
 * message is reported. The verdict is prefixed with the field's name. checkDigest also reads the
 * file's stored digest, to compare a generated one against it.
 */
#include "Bwf_FieldRuleBlocks.h"

#include "Bwf_File.h"
#include "Bwf_RuleChecks.h"
#include "TimeReferenceText.h"

#include <algorithm>

using namespace Bwf_RuleChecks;

namespace
{
bool allHexDigits(std::u16string_view value)
{
    return std::all_of(value.begin(), value.end(), isHexDigit);
}

bool allDigits(std::u16string_view value)
{
    return std::all_of(value.begin(), value.end(), isDigit);
}

// Two hexadecimal texts name the same digest whatever the case of their letters.
bool sameDigest(std::u16string_view a, std::u16string_view b)
{
    return Wide_Text::toUpper(a) == Wide_Text::toUpper(b);
}
} // namespace

Bwf_RuleVerdict Bwf_FieldRuleBlocks::checkDigest(const Bwf_File& file, const std::string& key,
                                                 std::u16string_view value)
{
    // 16 bytes written as 32 hexadecimal digits; empty for no digest.
    constexpr std::size_t digestDigits = 32;
    FirstFailure result;
    // The character check comes before the length check, so "xyz" reports the characters and not
    // the length.
    result.check(allHexDigits(value), "allowed characters are 0-9, a-z, A-Z");
    // Any length other than 0 or 32 fails: a 10-digit value gets the length message.
    result.check(value.empty() || value.size() == digestDigits,
                 "must be 16 byte long hexadecimal coded text (32 byte long) value");
    // The comparison needs a full 32-digit generated value and a non-empty stored one. Letter case
    // is ignored through sameDigest.
    if (key == "md5generated" && value.size() == digestDigits)
    {
        const std::u16string stored = Wide_Text::fromUtf8(file.get("MD5Stored"));
        result.check(stored.empty() || sameDigest(value, stored), "Failed verification");
    }
    // Every key other than md5stored gets the MD5Generated prefix.
    return result.verdict(key == "md5stored" ? "malformed input, MD5Stored " : "malformed input, MD5Generated ");
}

Bwf_RuleVerdict Bwf_FieldRuleBlocks::checkUmid(std::u16string_view value)
{
    // A basic UMID is 32 bytes, an extended one 64 (SMPTE 330M), as hexadecimal text.
    FirstFailure result;
    // The sizes count hexadecimal digits, two per byte: 64 digits are the 32-byte basic form and
    // 128 the extended one.
    result.check(value.empty() || value.size() == 64 || value.size() == 128, "must be 0-, 32- or 64-byte long");
    result.check(allHexDigits(value), "must contain only 0-9 and A-F (hexadecimal)");
    return result.verdict("malformed input, UMID ");
}

Bwf_RuleVerdict Bwf_FieldRuleBlocks::checkBextVersion(std::u16string_view value)
{
    FirstFailure result;
    // Only the exact texts pass, so "01" or " 1" is refused.
    result.check(value.empty() || value == u"0" || value == u"1" || value == u"2", "must be empty, 0, 1 or 2");
    return result.verdict("malformed input, BextVersion ");
}

Bwf_RuleVerdict Bwf_FieldRuleBlocks::checkTimeReference(const std::string& key, std::u16string_view value)
{
    FirstFailure result;
    // The translated key is checked as a clock time. Any other key is checked as a plain decimal
    // number.
    if (key == "timereference (translated)")
    {
        result.check(value.empty() || TimeReferenceText::endsWithTime(value), "format must be HH:MM:SS.mmm");
        return result.verdict("malformed input, TimeReference (translated) ");
    }
    // Up to 18 digits pass and 19 fail. An empty value passes both checks, since all_of is true on
    // an empty range.
    result.check(value.size() <= 18, "must be a number less than 18 digits");
    result.check(allDigits(value), "must be a number");
    return result.verdict("malformed input, TimeReference ");
}
