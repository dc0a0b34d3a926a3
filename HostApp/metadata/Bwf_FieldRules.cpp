#include "Bwf_FieldRules.h"

#include "Bwf_FieldRuleBlocks.h"
#include "Bwf_File.h"

using namespace Bwf_FieldRuleBlocks;

Bwf_RuleVerdict checkFieldRules(const Bwf_File& file, const std::string& key, std::u16string_view value,
                                const Bwf_Rules& rules)
{
    if (key == "md5stored" || key == "md5generated")
    {
        return checkDigest(file, key, value);
    }
    if (key == "description")
    {
        return checkDescription(value, rules);
    }
    if (key == "originator")
    {
        return checkOriginator(value, rules);
    }
    if (key == "originatorreference")
    {
        return checkOriginatorReference(value, rules);
    }
    if (key == "originationdate")
    {
        return checkOriginationDate(value, rules);
    }
    if (key == "originationtime")
    {
        return checkOriginationTime(value, rules);
    }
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
    return {};
}
