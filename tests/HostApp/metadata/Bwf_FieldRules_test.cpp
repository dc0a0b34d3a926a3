// The rule blocks that check a field's value before it is stored: one row per
// value with the exact refusal, and what set does with a refused value.

#include "BwfFileFixture.h"
#include "NamedTestCase.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
// Builds a rule set with exactly one block switched on, so one helper serves every flag. The other
// flags stay as a default Bwf_Rules has them, which the table treats as no rules at all (none).
Bwf_Rules only(bool Bwf_Rules::*rule)
{
    Bwf_Rules rules;
    // Set through the member pointer, so only(&Bwf_Rules::fadgiRecommendations) gives FADGI alone.
    rules.*rule = true;
    return rules;
}

// Under none, only checks of what a field can hold apply, such as the byte limits marked "(format
// limitation)", number forms and UMID lengths. Dates and Originators in any layout pass.
const Bwf_Rules none;
// Each set here switches on a single block, so a row shows what that block adds on top of the
// checks made under none.
const Bwf_Rules bwf = only(&Bwf_Rules::bwfRequirements);
// bwfRecommended refuses -100.00 as a loudness, as bwf does, while none lets it pass, so this
// block brings the requirements' loudness form with it. For dates it adds the separator check and
// refuses 2024/01/01, which bwf alone accepts.
const Bwf_Rules bwfRecommended = only(&Bwf_Rules::bwfRecommendations);
// fadgi checks the Originator layout "CC, Name" and allows shortened dates and times such as 2024,
// 2024-02 or 12, which bwf refuses in their own rows.
const Bwf_Rules fadgi = only(&Bwf_Rules::fadgiRecommendations);
// reference checks an OriginatorReference character by character against the layout that
// originatorReference builds below.
const Bwf_Rules reference = only(&Bwf_Rules::originatorReferenceRules);
// history checks CodingHistory item by item and line by line; without it any text passes.
const Bwf_Rules history = only(&Bwf_Rules::codingHistoryRules);
// infoRequired refuses a line break in ICMT, logged as an error line while validationText stays
// empty, but lets any ICRD text pass.
const Bwf_Rules infoRequired = only(&Bwf_Rules::infoRequirements);
// infoRecommended refuses the line break too (a \r in its row). It adds the ICRD form YYYY,
// YYYY-MM or YYYY-MM-DD, under which 2024-02-31 passes and anything after the day is allowed.
const Bwf_Rules infoRecommended = only(&Bwf_Rules::infoRecommendations);

// Needs both blocks: with reference alone, an empty OriginatorReference fails at its first
// character. Only with fadgi added does it get the "must not be empty" refusal.
Bwf_Rules fadgiWithReference()
{
    Bwf_Rules rules = fadgi;
    // Added to a copy of fadgi, which stays a single-block set for the other rows.
    rules.originatorReferenceRules = true;
    return rules;
}

// The digest the fixture stores in its MD5 chunk (as get shows it) and a
// different one.
const std::string storedDigest = "00112233445566778899AABBCCDDEEFF";
// Each of its 16 bytes differs from the stored digest's, so MD5Generated must refuse it.
const std::string otherDigest = "FFEEDDCCBBAA99887766554433221100";

// A file with an Originator in its bext chunk, a LIST/INFO chunk and a stored digest.
WavFixtureBuilder archivedFile()
{
    // This Originator is what the IARL rows compare with under FADGI.
    BextFields bext = bextWithDescription("Take");
    bext.originator = "US, Sound Archive";
    // The INAM item gives the file a LIST/INFO chunk for the INFO rows.
    WavFixtureBuilder fixture = bwfFixture(bext, {{"INAM", "Title"}});
    // md5ChunkPayload writes the digest last byte first, FF first and 00 last here, so get shows
    // storedDigest. The lower-case row shows that the comparison ignores letter case.
    fixture.chunk("MD5 ", md5ChunkPayload(storedDigest));
    return fixture;
}

// A file with an INFO chunk whose bext chunk has no Originator.
WavFixtureBuilder noOriginator()
{
    // bextWithDescription sets no Originator, so an empty IARL meets "must not be empty" instead
    // of "must equal originator".
    return bwfFixture(bextWithDescription("Take"), {{"INAM", "Title"}});
}

// One byte per character, so count is also the byte length.
std::string repeated(char character, std::size_t count)
{
    return std::string(count, character);
}

// text count times over (a character of several UTF-8 bytes).
std::string repeated(const std::string& text, std::size_t count)
{
    // The limits count bytes: 128 two-byte sequences make 256 and pass for Description, while 129
    // make 258 and fail. Eleven three-byte ones make 33 and fail the Originator's 32.
    std::string result;
    for (std::size_t i = 0; i < count; ++i)
    {
        // Whole sequences are appended, so the byte length is always count times the length of
        // text.
        result += text;
    }
    return result;
}

// A valid OriginatorReference with the time of day HHMMSS at characters 18 to 23.
std::string originatorReference(const std::string& time)
{
    // 5 + 12 characters come before time, which therefore fills characters 18 to 23. The 9 digits
    // after it fill characters 24 to 32, the field's maximum length.
    return "USABC" + std::string("SERIAL000001") + time + "123456789";
}

// One row of the table: the field and value handed to validate, the rule set, and what is expected
// back.
struct RuleCase
{
    const char* name;
    // field is the name that validate and set take, such as "Description", "IARL" or
    // "TimeReference (translated)".
    const char* field;
    // value is passed as is, with raw bytes, line ends and empty text included.
    std::string value;
    // Passed as given; rows combine blocks only through fadgiWithReference.
    Bwf_Rules rules;
    std::string refusal;   // validationText; empty when the value passes
    std::string errorLine = {}; // a line of its own in errorLog (ICMT), validationText staying empty
    // Most rows use archivedFile; a row passes another builder when it needs a different file, as
    // the IARL row without an Originator does.
    std::function<WavFixtureBuilder()> fixture = archivedFile;
};

// Combines BwfFileTest's folder and openFixture with one RuleCase parameter per row.
class FieldRule : public BwfFileTest, public testing::WithParamInterface<RuleCase>
{
};

// Each row runs on a fresh fixture object with its own folder, so rows share no state.
TEST_P(FieldRule, AcceptsOrRefusesWithItsMessage)
{
    const RuleCase& testCase = GetParam();
    Bwf_File file;
    // The fixture is opened without options; the rules come only from the row.
    openFixture(file, testCase.fixture());
    // Cleared so the comparison below sees only what validate writes.
    file.errorLog.clear();

    // validate should answer true only when the row expects neither a refusal nor an error line; a
    // passing value leaves both streams empty.
    const bool accepted = testCase.refusal.empty() && testCase.errorLine.empty();
    // validate only checks the value, and nothing in this test calls set.
    EXPECT_EQ(file.validate(testCase.field, testCase.value, testCase.rules), accepted);
    // validationText holds the refusal alone, without the "<path>: " prefix that errorLog adds.
    EXPECT_EQ(file.validationText.text(), testCase.refusal);
    // Both kinds of message reach errorLog as one "<path>: text" line ended by a line end; the
    // ICMT rows put theirs only there.
    const std::string logged = !testCase.refusal.empty() ? testCase.refusal : testCase.errorLine;
    // An accepted value must leave the log completely empty.
    EXPECT_EQ(file.errorLog.text(), logged.empty() ? "" : line(logged) + "\n");
}

// Ends every OriginatorReference layout refusal; the refusal for an empty value under FADGI
// carries the FADGI suffix instead.
const std::string originatorReferenceRule = " (BWF OriginatorReference recommandations)";

// Rows run field by field, most at a boundary and one step past it. 255 characters plus a \n are
// refused, so the line end counts as two toward 256. 2024-02-31 passes, because the day is not
// checked against the month. "USABC" fails at characters 18 and 19, past its end. 327.67 and
// -327.68 pass as a loudness, the ends of a signed 16-bit count of hundredths (32767 and -32768).
// Under history, F= may be left empty, but a comma inside T= text is refused. 63 hexadecimal
// digits fail on UMID length; adding a G fails on the digits.
INSTANTIATE_TEST_SUITE_P(
    BwfRules, FieldRule,
    testing::Values(
        // Description
        RuleCase{"Description256Passes", "Description", repeated('d', 256), none, ""},
        RuleCase{"Description257Fails", "Description", repeated('d', 257), none,
                 "malformed input, Description length is maximum 256 characters (format limitation)"},
        RuleCase{"DescriptionLineEndCountsTwo", "Description", repeated('d', 255) + "\n", none,
                 "malformed input, Description length is maximum 256 characters (format limitation)"},
        // The bext fields hold UTF-8 bytes: a character beyond ASCII takes two to four of them.
        RuleCase{"Description128TwoByteCharactersPass", "Description", repeated("\xC3\xA9", 128), none, ""},
        RuleCase{"Description129TwoByteCharactersFail", "Description", repeated("\xC3\xA9", 129), none,
                 "malformed input, Description length is maximum 256 characters (format limitation)"},
        RuleCase{"Description64FourByteCharactersPass", "Description", repeated("\xF0\x9F\x8E\xB5", 64), none, ""},
        RuleCase{"Description65FourByteCharactersFail", "Description", repeated("\xF0\x9F\x8E\xB5", 65), none,
                 "malformed input, Description length is maximum 256 characters (format limitation)"},
        RuleCase{"Originator11ThreeByteCharactersFail", "Originator", repeated("\xE2\x82\xAC", 11), none,
                 "malformed input, Originator length is maximum 32 characters (format limitation)"},
        RuleCase{"ReferenceTwoByteCharactersFail", "OriginatorReference", repeated('r', 31) + "\xC3\xA9", none,
                 "malformed input, OriginatorReference length is maximum 32 characters (format limitation)"},
        RuleCase{"DateTwoByteCharactersFail", "OriginationDate", repeated("\xC3\xA9", 6), none,
                 "malformed input, OriginationDate length is maximum 10 characters (format limitation)"},
        RuleCase{"TimeTwoByteCharactersFail", "OriginationTime", repeated("\xC3\xA9", 5), none,
                 "malformed input, OriginationTime length is maximum 8 characters (format limitation)"},
        RuleCase{"DescriptionEmptyUnderFadgi", "Description", "", fadgi,
                 "malformed input, Description must not be empty (FADGI recommandations)"},
        // Originator
        RuleCase{"OriginatorFadgiPasses", "Originator", "US, Name", fadgi, ""},
        RuleCase{"OriginatorWithoutSpace", "Originator", "US,Name", fadgi,
                 "malformed input, Originator 4th character must be a space (FADGI recommandations)"},
        RuleCase{"OriginatorCountryAndCommaOnly", "Originator", "US,", fadgi,
                 "malformed input, Originator length is minimum 5 characters (FADGI recommandations)"},
        RuleCase{"OriginatorLowerCaseCountry", "Originator", "us, Name", fadgi,
                 "malformed input, Originator 1st character must be between 'A' and 'Z' (FADGI recommandations)"},
        RuleCase{"OriginatorDigitInCountry", "Originator", "U1, Name", fadgi,
                 "malformed input, Originator 2nd character must be between 'A' and 'Z' (FADGI recommandations)"},
        RuleCase{"OriginatorWithoutComma", "Originator", "USA Name", fadgi,
                 "malformed input, Originator 3rd character must be a comma (FADGI recommandations)"},
        RuleCase{"OriginatorEmptyUnderFadgi", "Originator", "", fadgi,
                 "malformed input, Originator must not be empty (FADGI recommandations)"},
        RuleCase{"Originator33Characters", "Originator", repeated('o', 33), none,
                 "malformed input, Originator length is maximum 32 characters (format limitation)"},
        RuleCase{"OriginatorFreeWithoutFadgi", "Originator", "anyone", none, ""},
        // OriginatorReference
        RuleCase{"ReferenceLastSecondOfTheDayPasses", "OriginatorReference", originatorReference("235959"),
                 reference, ""},
        RuleCase{"ReferenceHour24", "OriginatorReference", originatorReference("245959"), reference,
                 "malformed input, OriginatorReference 18th and 19th character (OriginationTime) must be between "
                 "'00' and '23'" +
                     originatorReferenceRule},
        RuleCase{"ReferenceMinute60", "OriginatorReference", originatorReference("236059"), reference,
                 "malformed input, OriginatorReference 20th and 21st character (OriginationTime) must be between "
                 "'00' and '59'" +
                     originatorReferenceRule},
        RuleCase{"ReferenceSecond60", "OriginatorReference", originatorReference("235960"), reference,
                 "malformed input, OriginatorReference 22nd and 23rd character (OriginationTime) must be between "
                 "'00' and '59'" +
                     originatorReferenceRule},
        RuleCase{"ReferenceLowerCaseCountry", "OriginatorReference", "u" + originatorReference("120000").substr(1),
                 reference,
                 "malformed input, OriginatorReference 1st character (Country code) must be between 'A' and 'Z'" +
                     originatorReferenceRule},
        RuleCase{"ReferenceOrganisationCode", "OriginatorReference", "USAB-" + originatorReference("120000").substr(5),
                 reference,
                 "malformed input, OriginatorReference 5th character (Organisation code) must be between '0' and "
                 "'9' or 'A' and 'Z'" +
                     originatorReferenceRule},
        RuleCase{"ReferenceLetterInRandomNumber", "OriginatorReference",
                 originatorReference("120000").substr(0, 30) + "x9", reference,
                 "malformed input, OriginatorReference 31st character (Random Number) must be between '0' and '9'" +
                     originatorReferenceRule},
        RuleCase{"ReferenceShortFailsBeyondItsEnd", "OriginatorReference", "USABC", reference,
                 "malformed input, OriginatorReference 18th and 19th character (OriginationTime) must be between "
                 "'00' and '23'" +
                     originatorReferenceRule},
        RuleCase{"ReferenceEmptyFailsAtTheFirstCharacter", "OriginatorReference", "", reference,
                 "malformed input, OriginatorReference 1st character (Country code) must be between 'A' and 'Z'" +
                     originatorReferenceRule},
        RuleCase{"ReferenceEmptyUnderFadgi", "OriginatorReference", "", fadgiWithReference(),
                 "malformed input, OriginatorReference must not be empty (FADGI recommandations)"},
        RuleCase{"ReferenceFreeWithoutItsRules", "OriginatorReference", "anything", none, ""},
        // OriginationDate
        RuleCase{"DateDayNotComparedWithTheMonth", "OriginationDate", "2024-02-31", bwf, ""},
        RuleCase{"DateMonth13", "OriginationDate", "2024-13-01", bwf,
                 "malformed input, OriginationDate 6th and 7th characters (Month) must be between '01' and '12' "
                 "(BWF requirements)"},
        RuleCase{"DateDay32", "OriginationDate", "2024-01-32", bwf,
                 "malformed input, OriginationDate 9th and 10th characters (Day) must be between '01' and '31' "
                 "(BWF requirements)"},
        RuleCase{"DateDay00", "OriginationDate", "2024-01-00", bwf,
                 "malformed input, OriginationDate 9th and 10th characters (Day) must be between '01' and '31' "
                 "(BWF requirements)"},
        RuleCase{"DateLetterInYear", "OriginationDate", "2O24-01-01", bwf,
                 "malformed input, OriginationDate 1st to 4th characters (Year) must be between '0000' and '9999' "
                 "(BWF requirements)"},
        RuleCase{"DateYearAndMonthOnly", "OriginationDate", "2024-01", bwf,
                 "malformed input, OriginationDate must be YYYY-MM-DD (BWF requirements)"},
        RuleCase{"DateAnySeparatorUnderRequirements", "OriginationDate", "2024/01/01", bwf, ""},
        RuleCase{"DateSlashUnderRecommendations", "OriginationDate", "2024/01/01", bwfRecommended,
                 "malformed input, OriginationDate 5th character must be '-', '_', ':', ' ', or '.' "
                 "(BWF recommandation)"},
        RuleCase{"DateSecondSlashUnderRecommendations", "OriginationDate", "2024.01/01", bwfRecommended,
                 "malformed input, OriginationDate 8th character must be '-', '_', ':', ' ', or '.' "
                 "(BWF recommendations)"},
        RuleCase{"DateEmptyUnderRequirements", "OriginationDate", "", bwf, ""},
        RuleCase{"DateFreeWithoutRules", "OriginationDate", "yesterday", none, ""},
        RuleCase{"Date11Characters", "OriginationDate", "2024-01-011", none,
                 "malformed input, OriginationDate length is maximum 10 characters (format limitation)"},
        RuleCase{"DateYearAloneUnderFadgi", "OriginationDate", "2024", fadgi, ""},
        RuleCase{"DateYearAndMonthUnderFadgi", "OriginationDate", "2024-02", fadgi, ""},
        RuleCase{"DateUnderscoreUnderFadgi", "OriginationDate", "2024_02", fadgi,
                 "malformed input, OriginationDate 5th character must be '-' (FADGI recommandations)"},
        RuleCase{"DateDotBeforeTheDayUnderFadgi", "OriginationDate", "2024-02.01", fadgi,
                 "malformed input, OriginationDate 8th character must be '-' (FADGI recommandations)"},
        RuleCase{"DateSixCharactersUnderFadgi", "OriginationDate", "2024-1", fadgi,
                 "malformed input, OriginationDate must be YYYY, YYYY-MM, or YYYY-MM-DD (FADGI recommandations)"},
        RuleCase{"DateEmptyUnderFadgi", "OriginationDate", "", fadgi,
                 "malformed input, OriginationDate must not be empty (FADGI recommandations)"},
        // OriginationTime
        RuleCase{"TimeLastSecondOfTheDay", "OriginationTime", "23:59:59", bwf, ""},
        RuleCase{"TimeHour24", "OriginationTime", "24:00:00", bwf,
                 "malformed input, OriginationTime 1st and 2nd characters (Hours) must be between '00' and '23'"},
        RuleCase{"TimeMinute60", "OriginationTime", "12:60:00", bwf,
                 "malformed input, OriginationTime 4th and 5th characters (Minutes) must be between '00' and '59'"},
        RuleCase{"TimeSecond60", "OriginationTime", "12:00:60", bwf,
                 "malformed input, OriginationTime 7th and 8th characters (Seconds) must be between '00' and '59'"},
        RuleCase{"TimeHoursAndMinutesOnly", "OriginationTime", "12:30", bwf,
                 "malformed input, OriginationTime must be HH:MM:SS"},
        RuleCase{"TimeDashesUnderRecommendations", "OriginationTime", "12-30-00", bwfRecommended, ""},
        RuleCase{"TimeSlashUnderRecommendations", "OriginationTime", "12/30/00", bwfRecommended,
                 "malformed input, OriginationTime 3rd character must be '-', '_', ':', ' ', or '.' "
                 "(BWF recommendations)"},
        RuleCase{"TimeSecondSlashUnderRecommendations", "OriginationTime", "12:30/00", bwfRecommended,
                 "malformed input, OriginationTime 6th character must be '-', '_', ':', ' ', or '.' "
                 "(BWF recommendations)"},
        RuleCase{"Time9Characters", "OriginationTime", "12:30:000", none,
                 "malformed input, OriginationTime length is maximum 8 characters (format limitation)"},
        RuleCase{"TimeHoursAloneUnderFadgi", "OriginationTime", "12", fadgi, ""},
        RuleCase{"TimeDashUnderFadgi", "OriginationTime", "12-30", fadgi,
                 "malformed input, OriginationTime 3rd character must be ':' (FADGI recommandations)"},
        RuleCase{"TimeThreeCharactersUnderFadgi", "OriginationTime", "123", fadgi,
                 "malformed input, OriginationTime must be HH, HH:MM, or HH:MM:SS (FADGI recommandations)"},
        RuleCase{"TimeSeconds60UnderFadgi", "OriginationTime", "12:30:60", fadgi,
                 "malformed input, OriginationTime 7th and 8th characters (Seconds) must be between '00' and '59' "
                 "(FADGI recommandations)"},
        RuleCase{"TimeEmptyUnderFadgi", "OriginationTime", "", fadgi, ""},
        // Time reference
        RuleCase{"TimeReference18Digits", "TimeReference", repeated('9', 18), none, ""},
        RuleCase{"TimeReference19Digits", "TimeReference", repeated('9', 19), none,
                 "malformed input, TimeReference must be a number less than 18 digits"},
        RuleCase{"TimeReferenceNotANumber", "TimeReference", "12a", none,
                 "malformed input, TimeReference must be a number"},
        RuleCase{"TranslatedTimeReference", "TimeReference (translated)", "01:00:00.000", none, ""},
        RuleCase{"TranslatedTimeReferenceTooShort", "TimeReference (translated)", "1:00:00.000", none,
                 "malformed input, TimeReference (translated) format must be HH:MM:SS.mmm"},
        RuleCase{"TranslatedTimeReferenceMinute60", "TimeReference (translated)", "01:60:00.000", none,
                 "malformed input, TimeReference (translated) format must be HH:MM:SS.mmm"},
        // BextVersion, UMID, digests
        RuleCase{"BextVersion2", "BextVersion", "2", none, ""},
        RuleCase{"BextVersion3", "BextVersion", "3", none, "malformed input, BextVersion must be empty, 0, 1 or 2"},
        RuleCase{"Umid63Characters", "UMID", repeated('A', 63), none,
                 "malformed input, UMID must be 0-, 32- or 64-byte long"},
        RuleCase{"UmidNotHexadecimal", "UMID", repeated('A', 63) + "G", none,
                 "malformed input, UMID must contain only 0-9 and A-F (hexadecimal)"},
        RuleCase{"ExtendedUmid", "UMID", repeated('b', 128), none, ""},
        RuleCase{"StoredDigestNotHexadecimal", "MD5Stored", "xyz", none,
                 "malformed input, MD5Stored allowed characters are 0-9, a-z, A-Z"},
        RuleCase{"StoredDigest31Digits", "MD5Stored", repeated('A', 31), none,
                 "malformed input, MD5Stored must be 16 byte long hexadecimal coded text (32 byte long) value"},
        RuleCase{"GeneratedDigestDiffersFromTheStoredOne", "MD5Generated", otherDigest, none,
                 "malformed input, MD5Generated Failed verification"},
        RuleCase{"GeneratedDigestInLowerCaseMatches", "MD5Generated", "00112233445566778899aabbccddeeff", none, ""},
        // Loudness values
        RuleCase{"LoudnessValueTwoDigits", "LoudnessValue", "-23.00", bwf, ""},
        RuleCase{"NegativeLoudnessRange", "LoudnessRange", "-1.00", bwf,
                 "malformed input, loudnessrange must be XX.XX or -XX.XX"},
        RuleCase{"LoudnessValueThreeDigits", "LoudnessValue", "-100.00", bwf,
                 "malformed input, loudnessvalue must be XX.XX or -XX.XX"},
        RuleCase{"LoudnessValueDecimalComma", "LoudnessValue", "-23,46", bwf,
                 "malformed input, loudnessvalue must be XX.XX or -XX.XX"},
        RuleCase{"LoudnessValueTrailingLetter", "LoudnessValue", "-2x", bwf,
                 "malformed input, loudnessvalue must be XX.XX or -XX.XX"},
        RuleCase{"LoudnessValueExponent", "MaxTruePeakLevel", "1e1", bwf,
                 "malformed input, maxtruepeaklevel must be XX.XX or -XX.XX"},
        RuleCase{"LoudnessValuePointWithoutDecimals", "MaxMomentaryLoudness", "-23.", bwf,
                 "malformed input, maxmomentaryloudness must be XX.XX or -XX.XX"},
        RuleCase{"LoudnessValueThreeDecimals", "MaxShortTermLoudness", "-23.001", none,
                 "malformed input, maxshorttermloudness must be XXX.XX or -XXX.XX"},
        RuleCase{"LoudnessValueOneDecimal", "LoudnessValue", "-9.5", bwf, ""},
        RuleCase{"LoudnessValueRecommendationsImplyRequirements", "LoudnessValue", "-100.00", bwfRecommended,
                 "malformed input, loudnessvalue must be XX.XX or -XX.XX"},
        RuleCase{"LoudnessValueThreeDigitsWithoutRequirements", "LoudnessValue", "-100.00", none, ""},
        RuleCase{"LoudnessValueLargestWord", "LoudnessValue", "327.67", none, ""},
        RuleCase{"LoudnessValueSmallestWord", "LoudnessValue", "-327.68", none, ""},
        RuleCase{"LoudnessValueBeyondTheLargestWord", "LoudnessValue", "327.68", none,
                 "malformed input, loudnessvalue must be -327.67 or 327.68"},
        RuleCase{"LoudnessValueFarBeyondTheWord", "LoudnessValue", "400", none,
                 "malformed input, loudnessvalue must be between -655.35 and 327.68"},
        RuleCase{"LoudnessValueDecimalCommaWithoutRequirements", "LoudnessValue", "-23,46", none,
                 "malformed input, loudnessvalue must be XXX.XX or -XXX.XX"},
        RuleCase{"NegativeLoudnessRangeWithoutRequirements", "LoudnessRange", "-1.00", none,
                 "malformed input, loudnessrange must be positive value"},
        RuleCase{"LoudnessRangeBeyondTheLargestWord", "LoudnessRange", "327.68", none,
                 "malformed input, loudnessrange must be 0 or 327.68"},
        RuleCase{"LoudnessRangeFarBeyondTheWord", "LoudnessRange", "999.99", none,
                 "malformed input, loudnessrange must be between 0 and 327.68"},
        RuleCase{"LoudnessValueEmpty", "LoudnessValue", "", bwf, ""},
        // CodingHistory
        RuleCase{"HistoryWithLeftOutBitRate", "CodingHistory", "A=PCM,F=48000,W=24\r\n", history, ""},
        RuleCase{"HistoryCommaInsideFreeText", "CodingHistory",
                 "A=ANALOGUE,M=stereo,T=tape\nA=PCM,F=,W=24,M=mono,T=transfer, take 2\r\n", history,
                 "malformed input, CodingHistory does not respect rules "},
        RuleCase{"HistoryTwoLines", "CodingHistory", "A=ANALOGUE,M=stereo,T=tape\nA=PCM,F=,W=24,M=mono\r\n",
                 history, ""},
        RuleCase{"HistoryOutOfOrder", "CodingHistory", "F=48000,A=PCM\r\n", history,
                 "malformed input, CodingHistory does not respect rules "},
        RuleCase{"HistorySevenItems", "CodingHistory", "A=PCM,F=48000,B=64,W=24,M=mono,T=one,two\r\n", history,
                 "malformed input, CodingHistory does not respect rules "},
        RuleCase{"HistoryUnknownRate", "CodingHistory", "A=PCM,F=47000\r\n", history,
                 "malformed input, CodingHistory does not respect rules "},
        RuleCase{"HistoryUnknownLetter", "CodingHistory", "A=PCM,X=1\r\n", history,
                 "malformed input, CodingHistory does not respect rules "},
        RuleCase{"HistoryItemWithoutEquals", "CodingHistory", "A=PCM,mono\r\n", history,
                 "malformed input, CodingHistory does not respect rules "},
        RuleCase{"HistoryWithoutFinalLineEnd", "CodingHistory", "A=PCM,F=48000", history,
                 "malformed input, CodingHistory does not terminate with \\r\\n"},
        RuleCase{"HistoryFreeWithoutItsRules", "CodingHistory", "F=48000,A=PCM", none, ""},
        // INFO items
        RuleCase{"ArchivalLocationEqualsTheOriginator", "IARL", "US, Sound Archive", fadgi, ""},
        RuleCase{"ArchivalLocationOtherThanTheOriginator", "IARL", "US, Elsewhere", fadgi,
                 "malformed input (IARL must equal originator (FADGI recommandations))"},
        RuleCase{"ArchivalLocationEmptyBesideAnOriginator", "IARL", "", fadgi,
                 "malformed input (IARL must equal originator (FADGI recommandations))"},
        RuleCase{"ArchivalLocationEmptyWithoutOriginator", "IARL", "", fadgi,
                 "malformed input (IARL must not be empty (FADGI recommandations))", "", noOriginator},
        RuleCase{"ArchivalLocationFreeWithoutFadgi", "IARL", "US, Elsewhere", none, ""},
        RuleCase{"CommentWithLineBreak", "ICMT", "first\nsecond", infoRequired, "",
                 "malformed input (ICMT=first  second, carriage return are not acceptable)"},
        RuleCase{"CommentLineBreakUnderInfoRecommendations", "ICMT", "first\rsecond", infoRecommended, "",
                 "malformed input (ICMT=first  second, carriage return are not acceptable)"},
        RuleCase{"CommentOnOneLine", "ICMT", "first, second", infoRequired, ""},
        RuleCase{"CommentWithLineBreakWithoutRules", "ICMT", "first\nsecond", none, ""},
        RuleCase{"CreationDate", "ICRD", "2024-02-31", infoRecommended, ""},
        RuleCase{"CreationDateWithJunk", "ICRD", "2024-02-01 12:00", infoRecommended, ""},
        RuleCase{"CreationYear", "ICRD", "2024", infoRecommended, ""},
        RuleCase{"CreationDateThreeCharacters", "ICRD", "202", infoRecommended,
                 "malformed input, ICRD must be YYYY, YYYY-MM, or YYYY-MM-DD or YYYY-MM-DD+junk "
                 "(INFO Recommandations)"},
        RuleCase{"CreationDateSlash", "ICRD", "2024/02", infoRecommended,
                 "malformed input, ICRD 5th character must be '-' (INFO Recommandations)"},
        RuleCase{"CreationMonth13", "ICRD", "2024-13", infoRecommended,
                 "malformed input, ICRD 6th and 7th characters (Month) must be between '01' and '12' "
                 "(INFO Recommandations)"},
        RuleCase{"CreationDay32", "ICRD", "2024-01-32", infoRecommended,
                 "malformed input, ICRD 9th and 10th characters (Day) must be between '01' and '31' "
                 "(INFO Recommandations)"},
        RuleCase{"CreationDateFreeWithoutRecommendations", "ICRD", "202", infoRequired, ""},
        RuleCase{"ItemWithoutRules", "IART", "anything\nat all", fadgi, ""}),
    testing::PrintToStringParamName());

// A value the rules refuse is still stored when it is what the file holds;
// any other refused value changes nothing.
TEST_F(BwfFileTest, RefusedValueIsKeptOnlyWhenTheFileHoldsIt)
{
    // The file holds a date with slashes, which bwfRecommended refuses.
    BextFields bext = bextWithDescription("Take");
    bext.originationDate = "2024/01/01";
    Bwf_File file;
    openFixture(file, bwfFixture(bext));
    // A valid date is set first, so the stored value differs from the file's when it is set back
    // below.
    ASSERT_TRUE(file.set("OriginationDate", "2024-01-02", bwfRecommended));
    // Cleared so only the two refusals below are in the log.
    file.errorLog.clear();

    // Refused and not what the file holds: set returns false and keeps 2024-01-02.
    EXPECT_FALSE(file.set("OriginationDate", "2024/01/03", bwfRecommended));
    EXPECT_EQ(file.get("OriginationDate"), "2024-01-02");
    // Refused too, but it is the file's own value, so set returns true and stores it.
    EXPECT_TRUE(file.set("OriginationDate", "2024/01/01", bwfRecommended));
    EXPECT_EQ(file.get("OriginationDate"), "2024/01/01");
    const std::string refusal = "malformed input, OriginationDate 5th character must be '-', '_', ':', ' ', or '.' "
                                "(BWF recommandation)";
    // Each refused set logs its refusal, one line each, whether the value is stored or not.
    EXPECT_EQ(linesOf(file.errorLog), (std::vector<std::string>{line(refusal), line(refusal)}));
    // Back at the file's own value, the file counts as unmodified, though a valid change was set
    // before.
    EXPECT_FALSE(file.isModified());
}

// With the FADGI rules an Originator is also the archival location: both are
// stored, and the archival location then passes its own rule.
TEST_F(BwfFileTest, FadgiOriginatorCarriesTheArchivalLocation)
{
    Bwf_File file;
    openFixture(file, archivedFile());
    // Cleared so the check after the first set sees only what that set logs.
    file.errorLog.clear();

    // Under fadgi, setting the Originator also writes IARL.
    EXPECT_TRUE(file.set("Originator", "GB, Other Archive", fadgi));
    // The Originator's new text appears in IARL without IARL being set.
    EXPECT_EQ(file.get("IARL"), "GB, Other Archive");
    // Nothing is logged: IARL now equals the Originator, so it passes its own rule.
    EXPECT_EQ(file.errorLog.text(), "");
    // The old Originator no longer matches, so the IARL rule refuses it.
    EXPECT_FALSE(file.set("IARL", "US, Sound Archive", fadgi));
    // The refused set leaves IARL as the Originator change wrote it.
    EXPECT_EQ(file.get("IARL"), "GB, Other Archive");
}

// Values are checked before they are decoded into fields, and also without a file.
TEST(BwfRules, ValidationNeedsNoOpenFile)
{
    // Never opened, yet validate still checks, and errorLog names the file "(No file name)".
    Bwf_File file;
    // A 257-byte Description is refused here as it would be in an open file.
    EXPECT_FALSE(file.validate("Description", std::string(257, 'd'), {}));
    EXPECT_EQ(file.errorLog.text(),
              "(No file name): malformed input, Description length is maximum 256 characters (format limitation)\n");
    // Without a file there is no Originator to compare with, and a non-empty IARL passes under
    // fadgi.
    EXPECT_TRUE(file.validate("IARL", "anything", fadgi));
}
} // namespace
