// The metadata fields of the file handler: reading, changing and clearing
// them, the change lines, the bext version, and what save takes as changed.

#include "BwfFileFixture.h"
#include "Bwf_Field_Table.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
// Picks which of the handler's three write calls a FieldChange case makes. The test's switch has
// one branch for each.
enum class Action
{
    // A plain set reads the value as typed input. The word "NOCHANGE" and time text in
    // HH:MM:SS.mmm form get a special meaning, as the NoChange and TimeReferenceAsTime cases
    // expect.
    set,
    // setCopied stores the text literally: CopiedNoChangeIsText expects "NOCHANGE" to be written
    // as the new description.
    setCopied,
    // Clears the field. The case's value is ignored, and the field must be named by its lowercase
    // key, since remove("Description") finds nothing and changes nothing.
    remove,
};

// One row of the FieldChange matrix: the starting file and one action with its rules and options.
// It also holds everything expected afterwards, in the return value, the two logs, the field
// values and the reopened file.
struct FieldCase
{
    const char* name;
    // A factory rather than a built fixture, so each case gets a fresh builder when the test runs.
    std::function<WavFixtureBuilder()> fixture;
    Action action;
    // The key or display name handed to the action. Spelling and case matter for remove, while set
    // also takes a lowercase INFO id such as "itrk".
    const char* field;
    // Ignored by Action::remove.
    std::string value;
    // Validation switches passed to set and setCopied. remove takes none.
    Bwf_Rules rules;
    // Open options such as noOverwrite or the default bext version. They are given at open time,
    // so they govern every later write on that handler.
    BwfOptions options;
    // Expected return of the action. Cases expecting false also expect the listed values to be
    // unchanged and no change line.
    bool result;
    // get of each name after the change, and after saving and opening again.
    std::vector<std::pair<const char*, std::string>> values;
    std::vector<std::string> changeLines; // informationLog, without the file name
    std::vector<std::string> errorLines;  // errorLog, without the file name
};

// BwfFileTest supplies the file at path() and the helpers, and WithParamInterface supplies the
// FieldCase.
class FieldChange : public BwfFileTest, public testing::WithParamInterface<FieldCase>
{
};

// Checks one case twice: in memory right after the action, and again through a second handler that
// reopens the file. A value that only lives in memory fails the second check.
TEST_P(FieldChange, StoresReportsAndSaves)
{
    const FieldCase& testCase = GetParam();
    Bwf_File file;
    // Builds the case's fixture and opens it with the case's options. The reopen below reads
    // path(), so that is also where save must write.
    openFixture(file, testCase.fixture(), testCase.options);
    // Whatever open logged is dropped, so the log comparisons see only lines written by the
    // action.
    file.informationLog.clear();
    file.errorLog.clear();

    // Stays false if the action is none of the three.
    bool result = false;
    switch (testCase.action)
    {
    case Action::set:
        result = file.set(testCase.field, testCase.value, testCase.rules);
        break;
    case Action::setCopied:
        result = file.setCopied(testCase.field, testCase.value, testCase.rules);
        break;
    case Action::remove:
        result = file.remove(testCase.field);
        break;
    }
    EXPECT_EQ(result, testCase.result);
    // Change lines take the form "key, old --> new". An unset old value shows as "(empty)", a
    // cleared one as "(removed)", and each CR or LF in a value shows as a space.
    EXPECT_EQ(linesWithoutFileName(file.informationLog), testCase.changeLines);
    EXPECT_EQ(linesWithoutFileName(file.errorLog), testCase.errorLines);
    for (const auto& [name, value] : testCase.values)
    {
        // The name is streamed into the failure message so a mismatch says which field it was.
        EXPECT_EQ(file.get(name), value) << name;
    }

    // Ties the modified flag to the change log. Any logged change must mark the file modified, and
    // a refused action, an unchanged value or an ignored name must not.
    EXPECT_EQ(file.isModified(), !testCase.changeLines.empty());
    // Saving only when modified means unchanged cases reopen the file as the fixture wrote it.
    // That also checks that the action left nothing on disk.
    if (file.isModified())
    {
        // The errorLog text is printed on failure to show why save refused.
        ASSERT_TRUE(file.save()) << file.errorLog.text();
    }
    // A fresh handler, so nothing held by the first one can satisfy the checks below.
    Bwf_File saved;
    ASSERT_TRUE(saved.open(path())) << saved.errorLog.text();
    for (const auto& [name, value] : testCase.values)
    {
        // "as saved" tells this failure apart from the in-memory one above.
        EXPECT_EQ(saved.get(name), value) << name << " as saved";
    }
}

// A fixture bext with a start time in samples. At the fixture's 48000 Hz, 48000 samples translate
// to 00:00:01.000, and one hour is 3600 × 48000 = 172800000 samples, the value TimeReferenceAsTime
// expects.
BextFields bextWithTimeReference(std::uint64_t samples, const std::string& description)
{
    // bextWithDescription supplies the other fields, and only the time reference is overwritten.
    BextFields fields = bextWithDescription(description);
    fields.timeReference = samples;
    return fields;
}

// The starting file for most cases: a bext whose description is "Old", with version 1 and time
// reference 0, as the change and value expectations below show.
WavFixtureBuilder oldDescription()
{
    return bwfFixture(bextWithDescription("Old"));
}

// The same kind of bext with its version set to 0, so a case can watch a write raise the version
// to 1.
WavFixtureBuilder describedVersion0()
{
    return bwfFixture(bextWithDescription("Take", 0));
}

// A file with no bext chunk. It still has a sample rate, so time text can be translated when the
// first bext field creates the chunk.
WavFixtureBuilder withoutBext()
{
    return bwfFixture(std::nullopt);
}

// Both a bext and a LIST/INFO chunk holding INAM. The FADGI case needs an INFO chunk to receive
// IARL, and UnknownInfoId checks that INAM survives a write to another id.
WavFixtureBuilder bextAndInfo()
{
    return bwfFixture(bextWithDescription("Take"), {{"INAM", "Title"}});
}

// Rules with only the FADGI recommendations switch on. RuleImplications shows what
// withImplications adds to it.
Bwf_Rules fadgi()
{
    Bwf_Rules rules;
    rules.fadgiRecommendations = true;
    return rules;
}

// 64 hex digits, that is 32 bytes, which set must accept and get must return unchanged.
const std::string umid = "A0A1A2A3A4A5A6A7A8A9AAABACADAEAFB0B1B2B3B4B5B6B7B8B9BABBBCBDBEBF";

// Worked numbers in the cases: "00:00:00.009" is 432 samples on paper, yet 431 is expected, and
// 431/48000 s = 0.00898 s translates back as 00:00:00.008, so the conversion back cuts rather than
// rounds. 2^63 samples at 48000 Hz is about 53375995583.6 hours, so 53375995584 hours is the first
// whole hour past the limit. Setting the time reference to 0 logs "(removed)". When no other bext
// field has a value, the version goes too and every bext get returns "".
INSTANTIATE_TEST_SUITE_P(
    BwfFile, FieldChange,
    testing::Values(
        // Line ends
        FieldCase{"DescriptionLineFeed",
                  oldDescription,
                  Action::set,
                  "Description",
                  "a\nb",
                  {},
                  {},
                  true,
                  {{"Description", "a\r\nb"}},
                  {"description, Old --> a  b"},
                  {}},
        FieldCase{"DescriptionMixedLineEnds",
                  oldDescription,
                  Action::set,
                  "Description",
                  "a\n\rb\rc\r\n",
                  {},
                  {},
                  true,
                  {{"Description", "a\r\nb\r\nc\r\n"}},
                  {"description, Old --> a  b  c  "},
                  {}},
        // Time references
        FieldCase{"TimeReferenceAsTime",
                  oldDescription,
                  Action::set,
                  "TimeReference",
                  "01:00:00.000",
                  {},
                  {},
                  true,
                  {{"TimeReference", "172800000"}, {"TimeReference (translated)", "01:00:00.000"}},
                  {"timereference, (empty) --> 172800000"},
                  {}},
        FieldCase{"TimeReferenceOnAFileWithoutBext",
                  withoutBext,
                  Action::set,
                  "TimeReference",
                  "01:00:00.000",
                  {},
                  {},
                  true,
                  {{"TimeReference", "172800000"}, {"BextVersion", "0"}},
                  {"timereference, (empty) --> 172800000", "bextversion, (empty) --> 0"},
                  {}},
        FieldCase{"TranslatedTimeReference",
                  oldDescription,
                  Action::set,
                  "TimeReference (translated)",
                  "00:00:00.009",
                  {},
                  {},
                  true,
                  {{"TimeReference", "431"}, {"TimeReference (translated)", "00:00:00.008"}},
                  {"timereference, (empty) --> 431"},
                  {}},
        FieldCase{"SameTranslatedTimeChangesNothing",
                  [] { return bwfFixture(bextWithTimeReference(48000, "Take")); },
                  Action::set,
                  "TimeReference (translated)",
                  "00:00:01.000",
                  {},
                  {},
                  true,
                  {{"TimeReference", "48000"}},
                  {},
                  {}},
        FieldCase{"EmptyTranslationClearsTheTimeReference",
                  [] { return bwfFixture(bextWithTimeReference(1000, "Take")); },
                  Action::set,
                  "TimeReference (translated)",
                  "",
                  {},
                  {},
                  true,
                  {{"TimeReference", "0"}, {"TimeReference (translated)", "00:00:00.000"}},
                  {"timereference, 1000 --> (removed)"},
                  {}},
        FieldCase{"TimeReferenceZeroBesideAnotherField",
                  [] { return bwfFixture(bextWithTimeReference(1000, "Take")); },
                  Action::set,
                  "TimeReference",
                  "0",
                  {},
                  {},
                  true,
                  {{"TimeReference", "0"}, {"TimeReference (translated)", "00:00:00.000"}, {"BextVersion", "1"}},
                  {"timereference, 1000 --> (removed)"},
                  {}},
        FieldCase{"TimeReferenceZeroAlone",
                  [] { return bwfFixture(bextWithTimeReference(1000, "")); },
                  Action::set,
                  "TimeReference",
                  "0",
                  {},
                  {},
                  true,
                  {{"TimeReference", ""}, {"TimeReference (translated)", ""}, {"BextVersion", ""}},
                  {"timereference, 1000 --> (removed)", "bextversion, 1 --> (removed)"},
                  {}},
        FieldCase{"TimeWithoutSampleRateIsRefused",
                  [] { return WavFixtureBuilder().bext(bextWithTimeReference(1000, "Take")).data(patternBytes(8)); },
                  Action::set,
                  "TimeReference",
                  "01:00:00.000",
                  {},
                  {},
                  false,
                  {{"TimeReference", "1000"}, {"TimeReference (translated)", ""}},
                  {},
                  {"malformed input, TimeReference (translated) can not be translated without the sample rate of a "
                   "fmt chunk"}},
        FieldCase{"TimeWithLettersInTheHoursIsRefused",
                  oldDescription,
                  Action::set,
                  "TimeReference",
                  "ab01:00:00.000",
                  {},
                  {},
                  false,
                  {{"TimeReference", "0"}},
                  {},
                  {"malformed input, TimeReference (translated) format must be HH:MM:SS.mmm"}},
        FieldCase{"TimeBeyond2To63SamplesIsRefused",
                  oldDescription,
                  Action::set,
                  "TimeReference (translated)",
                  "53375995584:00:00.000",
                  {},
                  {},
                  false,
                  {{"TimeReference", "0"}},
                  {},
                  {"malformed input, TimeReference (translated) must be less than 2^63 samples"}},
        // The bext version
        FieldCase{"LoudnessValueCreatesAVersion2Bext",
                  withoutBext,
                  Action::set,
                  "LoudnessValue",
                  "-23.00",
                  Bwf_Rules::requirements(),
                  {},
                  true,
                  {{"LoudnessValue", "-23.00"}, {"BextVersion", "2"}},
                  {"loudnessvalue, (empty) --> -23.00", "bextversion, (empty) --> 2"},
                  {}},
        FieldCase{"UmidRaisesVersion0To1",
                  describedVersion0,
                  Action::set,
                  "UMID",
                  umid,
                  {},
                  {},
                  true,
                  {{"UMID", umid}, {"BextVersion", "1"}},
                  {"umid, (empty) --> " + umid, "bextversion, 0 --> 1"},
                  {}},
        FieldCase{"FirstFieldTakesTheDefaultVersion",
                  withoutBext,
                  Action::set,
                  "Description",
                  "New",
                  {},
                  [] {
                      // With default options the first write to a file without bext creates
                      // version 0, as TimeReferenceOnAFileWithoutBext expects. This option makes
                      // it version 1 instead.
                      BwfOptions options;
                      options.defaultBextVersion = 1;
                      return options;
                  }(),
                  true,
                  {{"Description", "New"}, {"BextVersion", "1"}},
                  {"description, (empty) --> New", "bextversion, (empty) --> 1"},
                  {}},
        FieldCase{"ClearingTheLastBextFieldClearsTheVersion",
                  oldDescription,
                  Action::remove,
                  "description",
                  "",
                  {},
                  {},
                  true,
                  {{"Description", ""}, {"BextVersion", ""}},
                  {"description, Old --> (removed)", "bextversion, 1 --> (removed)"},
                  {}},
        FieldCase{"BextOneSetsTheVersion",
                  describedVersion0,
                  Action::set,
                  "bext",
                  "1",
                  {},
                  {},
                  true,
                  {{"BextVersion", "1"}},
                  {"bextversion, 0 --> 1"},
                  {}},
        // The archival location follows the originator under the FADGI rules
        FieldCase{"FadgiOriginatorAlsoSetsIarl",
                  bextAndInfo,
                  Action::set,
                  "Originator",
                  "US, Name",
                  fadgi(),
                  {},
                  true,
                  {{"Originator", "US, Name"}, {"IARL", "US, Name"}},
                  {"originator, (empty) --> US, Name", "IARL, (empty) --> US, Name"},
                  {}},
        FieldCase{"FadgiOriginatorWithoutInfoChunk",
                  oldDescription,
                  Action::set,
                  "Originator",
                  "US, Name",
                  fadgi(),
                  {},
                  true,
                  {{"Originator", "US, Name"}, {"IARL", ""}},
                  {"originator, (empty) --> US, Name"},
                  {}},
        FieldCase{"OriginatorWithoutFadgi",
                  bextAndInfo,
                  Action::set,
                  "Originator",
                  "US, Name",
                  {},
                  {},
                  true,
                  {{"Originator", "US, Name"}, {"IARL", ""}},
                  {"originator, (empty) --> US, Name"},
                  {}},
        // Values that change nothing
        FieldCase{"NoChange",
                  oldDescription,
                  Action::set,
                  "Description",
                  "NOCHANGE",
                  {},
                  {},
                  true,
                  {{"Description", "Old"}},
                  {},
                  {}},
        FieldCase{"FileNameIsNoField",
                  oldDescription,
                  Action::set,
                  "filename",
                  "other.wav",
                  {},
                  {},
                  true,
                  {{"Description", "Old"}},
                  {},
                  {}},
        FieldCase{"NoOverwriteRefusesAChange",
                  oldDescription,
                  Action::set,
                  "Description",
                  "New",
                  {},
                  BwfOptions().with(&Bwf_File::noOverwrite),
                  false,
                  {{"Description", "Old"}},
                  {},
                  {"overwriting is not authorized (description)"}},
        FieldCase{"NoOverwriteTakesTheSameValue",
                  oldDescription,
                  Action::set,
                  "Description",
                  "Old",
                  {},
                  BwfOptions().with(&Bwf_File::noOverwrite),
                  true,
                  {{"Description", "Old"}},
                  {},
                  {}},
        FieldCase{"NoOverwriteFillsAnEmptyField",
                  oldDescription,
                  Action::set,
                  "Originator",
                  "Mivo",
                  {},
                  BwfOptions().with(&Bwf_File::noOverwrite),
                  true,
                  {{"Originator", "Mivo"}},
                  {"originator, (empty) --> Mivo"},
                  {}},
        FieldCase{"NoOverwriteRefusesAClearing",
                  oldDescription,
                  Action::remove,
                  "description",
                  "",
                  {},
                  BwfOptions().with(&Bwf_File::noOverwrite),
                  false,
                  {{"Description", "Old"}},
                  {},
                  {"overwriting is not authorized (description)"}},
        // Names and keys
        FieldCase{"UnknownInfoId",
                  bextAndInfo,
                  Action::set,
                  "itrk",
                  "3",
                  {},
                  {},
                  true,
                  {{"ITRK", "3"}, {"INAM", "Title"}},
                  {"ITRK, (empty) --> 3"},
                  {}},
        FieldCase{"HistoryIsTheCodingHistory",
                  oldDescription,
                  Action::set,
                  "History",
                  "A=PCM,F=48000\r\n",
                  {},
                  {},
                  true,
                  {{"CodingHistory", "A=PCM,F=48000\r\n"}},
                  {"codinghistory, (empty) --> A=PCM,F=48000  "},
                  {}},
        FieldCase{"XmlShowsAsXmlData",
                  oldDescription,
                  Action::set,
                  "XMP",
                  "<x:xmpmeta/>",
                  {},
                  {},
                  true,
                  {{"XMP", "<x:xmpmeta/>"}},
                  {"xmp, (empty) --> (XML data)"},
                  {}},
        FieldCase{"RemoveOfADisplayNameFindsNoKey",
                  oldDescription,
                  Action::remove,
                  "Description",
                  "",
                  {},
                  {},
                  true,
                  {{"Description", "Old"}},
                  {},
                  {}},
        // Values stored as given
        FieldCase{"TypedFileUriIsText",
                  oldDescription,
                  Action::set,
                  "Description",
                  "file:///etc/hostname",
                  {},
                  {},
                  true,
                  {{"Description", "file:///etc/hostname"}},
                  {"description, Old --> file:///etc/hostname"},
                  {}},
        FieldCase{"CopiedFileUriIsText",
                  oldDescription,
                  Action::setCopied,
                  "Description",
                  "file:///etc/hostname",
                  {},
                  {},
                  true,
                  {{"Description", "file:///etc/hostname"}},
                  {"description, Old --> file:///etc/hostname"},
                  {}},
        FieldCase{"CopiedNoChangeIsText",
                  oldDescription,
                  Action::setCopied,
                  "Description",
                  "NOCHANGE",
                  {},
                  {},
                  true,
                  {{"Description", "NOCHANGE"}},
                  {"description, Old --> NOCHANGE"},
                  {}},
        FieldCase{"TextThatIsNotUtf8IsRefused",
                  oldDescription,
                  Action::set,
                  "Description",
                  "caf\xE9",
                  {},
                  {},
                  false,
                  {{"Description", "Old"}},
                  {},
                  {"malformed input, description is not UTF-8 text"}}),
    testing::PrintToStringParamName());

// --- Clearing and listing ------------------------------------------------------------------

BextFields fullBext()
{
    // Every bext field is set, so listing and clearing meet no empty field. The loudness fields
    // are kept in hundredths, so -2300 lists as "-23.00" and 750 as "7.50".
    BextFields fields;
    fields.description = "Take";
    fields.originator = "Mivo";
    fields.originatorReference = "REF";
    fields.originationDate = "2024-03-01";
    fields.originationTime = "12:00:00";
    // 48000 samples, one second at the fixture's rate, which lists translated as 00:00:01.000.
    fields.timeReference = 48000;
    fields.version = 2;
    // Listed as the hex of these 32 bytes, two digits per byte, so '0' becomes "30".
    fields.umid = bytesOf("0123456789abcdef0123456789abcdef");
    fields.loudnessValue = -2300;
    fields.loudnessRange = 750;
    fields.maxTruePeakLevel = -102;
    fields.maxMomentaryLoudness = -1530;
    fields.maxShortTermLoudness = -1825;
    // Kept with its CR LF, which listFields returns unchanged.
    fields.codingHistory = "A=PCM,F=48000\r\n";
    return fields;
}

// "CORE" clears every bext and INFO field in one call. Afterwards all 32 listed fields are empty,
// and save writes neither chunk.
TEST_F(BwfFileTest, RemoveCoreClearsEveryBextAndInfoField)
{
    const WavFixtureBuilder fixture =
        bwfFixture(fullBext(), {{"IART", "Artist"}, {"INAM", "Title"}, {"ICMT", "Comment"}});
    Bwf_File file;
    openFixture(file, fixture);
    EXPECT_TRUE(file.remove("CORE"));
    const auto fields = file.listFields();
    // 15 bext names plus 17 INFO names. The size is fixed by the table, not by which fields hold
    // values.
    ASSERT_EQ(fields.size(), 32u);
    for (const auto& [name, value] : fields)
    {
        EXPECT_EQ(value, "") << name;
    }
    ASSERT_TRUE(file.save()) << file.errorLog.text();
    // Reads the chunk layout of the saved file, so the missing chunks are checked in the bytes on
    // disk. layout() is printed on failure.
    const WrittenForm form = readWrittenForm(path());
    EXPECT_EQ(form.find("bext"), nullptr) << form.layout();
    EXPECT_EQ(form.find("LIST/INFO"), nullptr) << form.layout();
    EXPECT_EQ(form.audioOffset(), fixture.payloadOffset(3)); // the audio stays in place
}

// Under noOverwrite, clearing a filled field is refused, so "core" returns false. Both the bext
// value and the INFO value remain, which shows that no field was cleared in part. The lowercase
// key names the same action as "CORE".
TEST_F(BwfFileTest, RemoveCoreFailsWhenAnyClearingIsRefused)
{
    Bwf_File file;
    openFixture(file, bwfFixture(bextWithDescription("Take"), {{"INAM", "Title"}}),
                BwfOptions().with(&Bwf_File::noOverwrite));
    EXPECT_FALSE(file.remove("core"));
    EXPECT_EQ(file.get("Description"), "Take");
    EXPECT_EQ(file.get("INAM"), "Title");
}

// listFields returns every name of the bext row, then the INFO row of Bwf_Field_Table, in table
// order and with empty fields included. Each entry pairs a name with its display value.
TEST_F(BwfFileTest, ListFieldsGivesRowsOneAndTwoInTableOrder)
{
    Bwf_File file;
    openFixture(file, bwfFixture(fullBext(), {{"ICMT", "Comment"}}));
    const auto fields = file.listFields();
    ASSERT_EQ(fields.size(), Bwf_Field_Table::bextNames.size() + Bwf_Field_Table::infoNames.size());
    std::size_t index = 0;
    // Walks both table rows in the order listFields uses, keeping one running index into the
    // result.
    for (const std::size_t row : {Bwf_Field_Table::bextRow, Bwf_Field_Table::infoRow})
    {
        for (const char* name : Bwf_Field_Table::row(row))
        {
            EXPECT_EQ(fields[index++].first, name);
        }
    }
    // The display forms: the translated time comes before the raw sample count, the UMID is shown
    // as hex, and loudness is shown as hundredths with two decimals.
    const std::vector<std::pair<std::string, std::string>> expectedBext = {
        {"Description", "Take"},
        {"Originator", "Mivo"},
        {"OriginatorReference", "REF"},
        {"OriginationDate", "2024-03-01"},
        {"OriginationTime", "12:00:00"},
        {"TimeReference (translated)", "00:00:01.000"},
        {"TimeReference", "48000"},
        {"BextVersion", "2"},
        {"UMID", "3031323334353637383961626364656630313233343536373839616263646566"},
        {"LoudnessValue", "-23.00"},
        {"LoudnessRange", "7.50"},
        {"MaxTruePeakLevel", "-1.02"},
        {"MaxMomentaryLoudness", "-15.30"},
        {"MaxShortTermLoudness", "-18.25"},
        {"CodingHistory", "A=PCM,F=48000\r\n"},
    };
    EXPECT_EQ(std::vector(fields.begin(), fields.begin() + 15), expectedBext);
    // ICMT is the fourth INFO name, so it sits at index 3 of the INFO rows, just after the 15 bext
    // rows.
    EXPECT_EQ(fields[15 + 3], (std::pair<std::string, std::string>{"ICMT", "Comment"}));
}

// A fixture plus the field name whose get should return the whole chunk joined into one
// comma-separated line.
struct JoinedLineCase
{
    const char* name;
    std::function<WavFixtureBuilder()> fixture;
    const char* field;
    std::string line;
};

class JoinedLine : public BwfFileTest, public testing::WithParamInterface<JoinedLineCase>
{
};

// "bext" and "INFO" used as field names ask get for a whole chunk at once.
TEST_P(JoinedLine, GivesTheWholeChunkAsOneLine)
{
    Bwf_File file;
    openFixture(file, GetParam().fixture());
    EXPECT_EQ(file.get(GetParam().field), GetParam().line);
}

// In the first case, the translated time, the sample count 0 and version 1 fill items six to
// eight. A bext holding only a version joins to 14 empty items, and a missing chunk gives "".
INSTANTIATE_TEST_SUITE_P(
    BwfFile, JoinedLine,
    testing::Values(
        // Fifteen items; a comma in a value puts it between quotes.
        JoinedLineCase{"Bext", [] { return bwfFixture(bextWithDescription("a,b")); }, "bext",
                       "\"a,b\",,,,,00:00:00.000,0,1,,,,,,,"},
        JoinedLineCase{"BextWithOnlyAVersion", [] { return bwfFixture(bextWithDescription("")); }, "bext",
                       ",,,,,,,,,,,,,,"},
        JoinedLineCase{"NoBext", [] { return bwfFixture(std::nullopt); }, "bext", ""},
        // Seventeen items in table order.
        JoinedLineCase{"Info", [] { return bwfFixture(std::nullopt, {{"INAM", "Title"}, {"ICMT", "x"}}); }, "INFO",
                       ",,,x,,,,,,,Title,,,,,,"}),
    testing::PrintToStringParamName());

// Names that are no stored field: the sample rate under two spellings, the information text and
// the file name. The handler answers these itself.
TEST_F(BwfFileTest, PseudoFieldsAnswerFromTheHandler)
{
    Bwf_File file;
    // verifyMd5 makes open report on the MD5 chunk, and that report is the text "information"
    // returns.
    openFixture(file, bwfFixture(std::nullopt), BwfOptions().with(&Bwf_File::verifyMd5));
    EXPECT_EQ(file.get("sample rate"), "48000");
    EXPECT_EQ(file.get("SampleRate"), "48000");
    EXPECT_EQ(file.get("information"), file.fileInformation.text());
    EXPECT_EQ(file.get("information"), "MD5, no existing MD5 chunk\n");
    // The file name is no field, so get returns empty, just as a set of "filename" changes
    // nothing.
    EXPECT_EQ(file.get("filename"), "");

    // Rewrites path() as a file with bext and data but no fmt chunk, then reopens it on the same
    // handler. Its answers must now come from the new file.
    WavFixtureBuilder().bext(bextWithDescription("No fmt")).data(patternBytes(8)).write(path());
    ASSERT_TRUE(file.open(path()));
    EXPECT_EQ(file.get("sample rate"), "");
    EXPECT_EQ(file.get("TimeReference (translated)"), ""); // nothing to translate with
    // The raw sample count is still given without a sample rate. Only its translation needs one.
    EXPECT_EQ(file.get("TimeReference"), "0");
}

// --- What save takes as changed --------------------------------------------------------------

TEST_F(BwfFileTest, ModificationIsJudgedAgainstTheFileAsOpened)
{
    // Modification is compared with the value at open, not with the previous set. After two sets
    // the field counts as changed, and isOriginal still recognises the opened "Take" but not the
    // intermediate "Take 2".
    Bwf_File file;
    openFixture(file, bextAndInfo());
    EXPECT_TRUE(file.set("Description", "Take 2", {}));
    EXPECT_TRUE(file.set("Description", "Take 3", {}));
    EXPECT_TRUE(file.fieldModified("Description"));
    // A changed bext field marks the bext chunk as a whole, while the untouched INFO chunk stays
    // unmodified.
    EXPECT_TRUE(file.fieldModified("bext"));
    EXPECT_FALSE(file.fieldModified("INFO"));
    EXPECT_TRUE(file.isOriginal("Description", "Take"));
    EXPECT_FALSE(file.isOriginal("Description", "Take 2"));

    // Setting the opened value back returns both the field and the file to unmodified, so save
    // would find nothing to write.
    EXPECT_TRUE(file.set("Description", "Take", {}));
    EXPECT_FALSE(file.fieldModified("Description"));
    EXPECT_FALSE(file.isModified());
}

TEST_F(BwfFileTest, VersionZeroOfANewBextIsNoChangeOfItsOwn)
{
    // A bext created by a write gets version 0. That version counts as matching the empty
    // original, so only Originator is reported as modified.
    Bwf_File file;
    openFixture(file, withoutBext());
    EXPECT_TRUE(file.set("Originator", "Mivo", {}));
    EXPECT_EQ(file.get("BextVersion"), "0");
    EXPECT_FALSE(file.fieldModified("BextVersion"));
    EXPECT_TRUE(file.fieldModified("Originator"));
    EXPECT_TRUE(file.isOriginal("BextVersion", ""));
}

TEST_F(BwfFileTest, TranslatedTimeReferenceFollowsTheTimeReference)
{
    // Before any change, isOriginal answers true for the translated field with both texts given
    // here, even one that is no time. Once the sample count changes to 96000, the translated field
    // is modified too, and the old translation 00:00:01.000 no longer counts as original.
    Bwf_File file;
    openFixture(file, bwfFixture(bextWithTimeReference(48000, "Take")));
    EXPECT_FALSE(file.fieldModified("TimeReference (translated)"));
    EXPECT_TRUE(file.isOriginal("TimeReference (translated)", "any text"));
    EXPECT_TRUE(file.isOriginal("timereference (translated)", "48000")); // as set asks: the samples
    EXPECT_TRUE(file.set("TimeReference", "96000", {}));
    EXPECT_TRUE(file.fieldModified("TimeReference (translated)"));
    EXPECT_FALSE(file.isOriginal("TimeReference (translated)", "00:00:01.000"));
}

// --- Validation frame ------------------------------------------------------------------------

struct ImplicationCase
{
    const char* name;
    // Pointer to the one switch the case turns on.
    bool Bwf_Rules::*given;
    std::vector<bool Bwf_Rules::*> implied; // the given switch included
};

// Needs no file, so it derives from plain TestWithParam rather than BwfFileTest.
class RuleImplications : public testing::TestWithParam<ImplicationCase>
{
};

// Turns on one switch, applies withImplications and checks all seven switches. Those in implied
// must be on and every other must stay off, so one implication too many fails as well as one too
// few.
TEST_P(RuleImplications, SwitchOnWhatTheyInclude)
{
    // Every switch of Bwf_Rules the test checks. A switch missing from this list goes unchecked.
    constexpr bool Bwf_Rules::*all[] = {
        &Bwf_Rules::bwfRequirements,  &Bwf_Rules::bwfRecommendations,  &Bwf_Rules::codingHistoryRules,
        &Bwf_Rules::originatorReferenceRules, &Bwf_Rules::infoRequirements, &Bwf_Rules::infoRecommendations,
        &Bwf_Rules::fadgiRecommendations,
    };
    Bwf_Rules rules;
    rules.*GetParam().given = true;
    const Bwf_Rules applied = rules.withImplications();
    for (std::size_t index = 0; index < std::size(all); ++index)
    {
        const bool expected = std::find(GetParam().implied.begin(), GetParam().implied.end(), all[index]) !=
                              GetParam().implied.end();
        // The index identifies the switch in the list above when a check fails.
        EXPECT_EQ(applied.*all[index], expected) << "switch " << index;
    }
}

// Only the recommendation levels pull in lower levels. FADGI brings the BWF recommendations and,
// through them, the requirements, and the INFO recommendations bring the INFO requirements. The
// BWF requirements and the coding history rules stand alone.
INSTANTIATE_TEST_SUITE_P(
    BwfRules, RuleImplications,
    testing::Values(
        ImplicationCase{"Fadgi",
                        &Bwf_Rules::fadgiRecommendations,
                        {&Bwf_Rules::fadgiRecommendations, &Bwf_Rules::bwfRecommendations, &Bwf_Rules::bwfRequirements}},
        ImplicationCase{"BwfRecommendations",
                        &Bwf_Rules::bwfRecommendations,
                        {&Bwf_Rules::bwfRecommendations, &Bwf_Rules::bwfRequirements}},
        ImplicationCase{"InfoRecommendations",
                        &Bwf_Rules::infoRecommendations,
                        {&Bwf_Rules::infoRecommendations, &Bwf_Rules::infoRequirements}},
        ImplicationCase{"BwfRequirements", &Bwf_Rules::bwfRequirements, {&Bwf_Rules::bwfRequirements}},
        ImplicationCase{"CodingHistory", &Bwf_Rules::codingHistoryRules, {&Bwf_Rules::codingHistoryRules}}),
    testing::PrintToStringParamName());

// validationText holds only the outcome of the latest validation: a failed set fills it and a
// passing validate empties it. errorLog keeps the one refused line, since validate adds nothing
// there on success.
TEST_F(BwfFileTest, ValidationStartsAfresh)
{
    Bwf_File file;
    openFixture(file, oldDescription());
    EXPECT_FALSE(file.set("Description", "\xFF", {}));
    EXPECT_EQ(file.validationText.text(), "malformed input, description is not UTF-8 text");
    EXPECT_TRUE(file.validate("Description", "Fine", {}));
    EXPECT_EQ(file.validationText.text(), "");
    EXPECT_EQ(linesOf(file.errorLog).size(), 1u);
}
} // namespace
