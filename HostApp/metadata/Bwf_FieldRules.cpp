/*
 * Routes one field's value to its rule block by exact, case-sensitive comparison of the key, and
 * returns that block's verdict. Only the five width-limited bext text fields need a byte count.
 * storedByteCount supplies it, either from the record the value will be stored with or from the
 * value's UTF-8 form. Blocks that compare with other fields receive file, and a key that matches
 * no branch is accepted.
 */
#include "Bwf_FieldRules.h"

#include "Bwf_FieldRuleBlocks.h"
#include "Bwf_File.h"
#include "Chunk_Fields.h"
#include "Wide_Text.h"

using namespace Bwf_FieldRuleBlocks;

namespace
{
// How many bytes a bext text field takes to hold value: those it was read from
// while it is the value read, which may be fewer than its UTF-8 form (text read
// as Windows-1252, lone line ends read as CR LF).
std::size_t storedByteCount(const std::string& key, std::u16string_view value, const Chunk_Fields* bytesAsRead)
{
    // Example: "café" counts 5 bytes as UTF-8 but 4 when bytesAsRead holds it as Windows-1252
    // text, so a field copied at exactly its width still fits.
    return bytesAsRead != nullptr ? bytesAsRead->bytesToStore(key, value).size() : Wide_Text::toUtf8(value).size();
}
} // namespace

Bwf_RuleVerdict checkFieldRules(const Bwf_File& file, const std::string& key, std::u16string_view value,
                                const Chunk_Fields* bytesAsRead, const Bwf_Rules& rules)
{
    // Keys are lower-case for the bext and MD5 fields and upper-case ids for INFO items, so a
    // display name such as "Description" matches nothing and is accepted.
    if (key == "md5stored" || key == "md5generated")
    {
        return checkDigest(file, key, value);
    }
    if (key == "description")
    {
        return checkDescription(value, storedByteCount(key, value, bytesAsRead), rules);
    }
    if (key == "originator")
    {
        return checkOriginator(value, storedByteCount(key, value, bytesAsRead), rules);
    }
    if (key == "originatorreference")
    {
        return checkOriginatorReference(value, storedByteCount(key, value, bytesAsRead), rules);
    }
    if (key == "originationdate")
    {
        return checkOriginationDate(value, storedByteCount(key, value, bytesAsRead), rules);
    }
    if (key == "originationtime")
    {
        return checkOriginationTime(value, storedByteCount(key, value, bytesAsRead), rules);
    }
    // Both time reference keys share one block, which tells them apart by key and takes no rules.
    if (key == "timereference" || key == "timereference (translated)")
    {
        return checkTimeReference(key, value);
    }
    if (key == "bextversion")
    {
        return checkBextVersion(value);
    }
    if (key == "umid")
    {
        return checkUmid(value);
    }
    if (key == "loudnessvalue" || key == "loudnessrange" || key == "maxtruepeaklevel" ||
        key == "maxmomentaryloudness" || key == "maxshorttermloudness")
    {
        return checkLoudness(key, value, rules);
    }
    if (key == "codinghistory")
    {
        return checkCodingHistory(value, rules);
    }
    if (key == "IARL")
    {
        return checkArchivalLocation(file, value, rules);
    }
    if (key == "ICMT")
    {
        return checkComment(value, rules);
    }
    if (key == "ICRD")
    {
        return checkCreationDate(value, rules);
    }
    // A default verdict has both texts empty, so accepted() is true.
    return {};
}
