#pragma once

// The rule switches a value is checked against before Bwf_File::set stores it
// (Bwf_File::validate). Passed by value; the checks work on a copy with the
// implications applied.
struct Bwf_Rules
{
    bool bwfRequirements = false;          // OriginationDate, OriginationTime, loudness values
    bool bwfRecommendations = false;       // separator characters in OriginationDate and OriginationTime
    bool codingHistoryRules = false;       // CodingHistory
    bool originatorReferenceRules = false; // OriginatorReference character positions
    bool infoRequirements = false;         // ICMT
    bool infoRecommendations = false;      // ICRD
    bool fadgiRecommendations = false;     // Description, Originator, OriginatorReference, dates, times, IARL

    // The switches with what each implies: the FADGI recommendations include
    // the BWF recommendations, which include the BWF requirements; the INFO
    // recommendations include the INFO requirements.
    Bwf_Rules withImplications() const
    {
        Bwf_Rules rules = *this;
        rules.bwfRecommendations = rules.bwfRecommendations || rules.fadgiRecommendations;
        rules.bwfRequirements = rules.bwfRequirements || rules.bwfRecommendations;
        rules.infoRequirements = rules.infoRequirements || rules.infoRecommendations;
        return rules;
    }

    // What the metadata transfer and the MD5 embedding check every value with.
    static Bwf_Rules requirements()
    {
        Bwf_Rules rules;
        rules.bwfRequirements = true;
        rules.infoRequirements = true;
        return rules;
    }
};
