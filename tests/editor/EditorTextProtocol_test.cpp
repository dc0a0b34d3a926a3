// The editor's side of the text protocol without a plug-in: PresetListMessage written and read,
// the order in which the editor's receiver tests a text, and the numbers read from texts.
#include "EditorMessageNumber.h"
#include "EditorTextReceiver.h"
#include "PresetListMessage.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace {

using UserMap = std::map<std::string, std::int32_t>;

// ---- PresetListMessage ----

TEST(PresetListMessage, IsTheKeyThenOneRecordPerPresetRunTogether)
{
    // Each preset becomes the tag CSRVPRESET, its info wrapped in CSRVPRESETINFO tags, and then
    // the name, with nothing between records; empty lists give the key alone.
    EXPECT_EQ(PresetListMessage::build("CSRVSetFactoryPresetsMessage", {"Default", "ATSC A/85"}, {"Mv6n", "Mv6n"}),
              "CSRVSetFactoryPresetsMessage"
              "<CSRVPRESET><CSRVPRESETINFO>Mv6n</CSRVPRESETINFO>Default"
              "<CSRVPRESET><CSRVPRESETINFO>Mv6n</CSRVPRESETINFO>ATSC A/85");
    EXPECT_EQ(PresetListMessage::build("CSRVSetUserPresetsMessage", {}, {}), "CSRVSetUserPresetsMessage");
}

struct ParseCase {
    const char* name;
    std::string text;
    std::vector<std::string> names;
};

class PresetListParse : public testing::TestWithParam<ParseCase> {};

TEST_P(PresetListParse, ReadsTheNamesInReplyOrder)
{
    EXPECT_EQ(PresetListMessage::parseNames(GetParam().text), GetParam().names);
}

// The cases show how parseNames splits the text after the key at each CSRVPRESET tag. A closed
// info block is dropped wherever it sits, even inside a name ("Be…fore" gives "Before"). An info
// block that is never closed stays in the name, and empty records give empty names.
INSTANTIATE_TEST_SUITE_P(
    Texts, PresetListParse,
    testing::Values(
        ParseCase{"KeyAlone", "CSRVSetUserPresetsMessage", {}},
        ParseCase{"TwoRecords",
                  "CSRVSetFactoryPresetsMessage<CSRVPRESET><CSRVPRESETINFO>Mv6n</CSRVPRESETINFO>Default"
                  "<CSRVPRESET><CSRVPRESETINFO>Mv6n</CSRVPRESETINFO>ATSC A/85",
                  {"Default", "ATSC A/85"}},
        ParseCase{"RecordWithoutInfo", "CSRVSetUserPresetsMessage<CSRVPRESET>Plain", {"Plain"}},
        ParseCase{"InfoInsideTheName", "CSRVSetUserPresetsMessage<CSRVPRESET>Be<CSRVPRESETINFO>x</CSRVPRESETINFO>fore",
                  {"Before"}},
        ParseCase{"InfoNeverClosed", "CSRVSetUserPresetsMessage<CSRVPRESET><CSRVPRESETINFO>Mv6n", {"<CSRVPRESETINFO>Mv6n"}},
        ParseCase{"EmptyNames", "CSRVSetUserPresetsMessage<CSRVPRESET><CSRVPRESET>", {"", ""}},
        ParseCase{"NamesWithSpacesAndSlashes",
                  "CSRVSetFactoryPresetsMessage<CSRVPRESET><CSRVPRESETINFO>Mv6n</CSRVPRESETINFO>EBU R128 Short Form Cnt",
                  {"EBU R128 Short Form Cnt"}}),
    [](const testing::TestParamInfo<ParseCase>& info) { return std::string(info.param.name); });

TEST(PresetListMessage, ReadsBackWhatItWrote)
{
    // Names containing a colon, angle brackets or nothing at all must survive a round trip through
    // build and parseNames.
    const std::vector<std::string> names = {"Default", "iTunes", "A name: with < and >", ""};
    EXPECT_EQ(PresetListMessage::parseNames(PresetListMessage::build("CSRVSetFactoryPresetsMessage", names,
                                                                     {"Mv6n", "Mv6n", "Mv6n", "Mv6n"})),
              names);
}

TEST(PresetListMessage, NumbersUserPresetsAfterTheFactoryPresetsByReplyPosition)
{
    // A name maps to the first number plus its reply position, and a repeated name keeps its first
    // number: "Zed" at position 0 gets 10, its copy at position 2 is ignored, "Default" gets 11
    // and "Alpha" gets 13.
    const std::string reply =
        PresetListMessage::build("CSRVSetUserPresetsMessage", {"Zed", "Default", "Zed", "Alpha"}, {"Mv6n", "Mv6n", "Mv6n", "Mv6n"});
    // Reply positions 0 to 3 are the plug-in's numbers 10 to 13; the second "Zed" keeps 10.
    EXPECT_EQ(PresetListMessage::parseUserPresets(reply, 10), (UserMap{{"Alpha", 13}, {"Default", 11}, {"Zed", 10}}));
}

// ---- The editor's receiver ----

TEST(EditorTextReceiver, KeepsTheListsAndTheSelectedNumberOfTheReplies)
{
    EditorTextReceiver receiver;
    receiver.receive(PresetListMessage::build("CSRVSetFactoryPresetsMessage", {"Default", "ATSC A/85"}, {}));
    receiver.receive(PresetListMessage::build("CSRVSetUserPresetsMessage", {"Mine", "Default"}, {}));
    receiver.receive("CSRVSetSelectedPresetNumber3");
    EXPECT_EQ(receiver.getFactoryPresetNames(), (std::vector<std::string>{"Default", "ATSC A/85"}));
    // User numbers start after the two factory names: "Mine" at position 0 gets 2 and "Default" at
    // position 1 gets 3.
    EXPECT_EQ(receiver.getUserPresets(), (UserMap{{"Default", 3}, {"Mine", 2}}));
    EXPECT_EQ(receiver.getSelectedPresetNumber(), 3);

    // A new factory list replaces the old one; a user list without records empties the map.
    receiver.receive(PresetListMessage::build("CSRVSetFactoryPresetsMessage", {"Film"}, {}));
    // A user list with no records empties the map, and the one-name factory list replaces the two
    // earlier names.
    receiver.receive("CSRVSetUserPresetsMessage");
    EXPECT_EQ(receiver.getFactoryPresetNames(), std::vector<std::string>{"Film"});
    EXPECT_TRUE(receiver.getUserPresets().empty());
}

struct ReceiveCase {
    const char* name;
    std::string text;
    std::int32_t selected;     // the selected number afterwards (5 before)
    std::string flags;         // the flags set: a = analysis, c = correction, p = preset changed
    std::size_t userPresets;   // entries of the user map afterwards (1 before)
    std::size_t factoryNames;  // factory names afterwards (2 before)
};

std::ostream& operator<<(std::ostream& out, const ReceiveCase& c) { return out << c.name; }

class EditorTextReceiverOrder : public testing::TestWithParam<ReceiveCase> {};

TEST_P(EditorTextReceiverOrder, ActsOnTheFirstKeyOnly)
{
    const ReceiveCase& c = GetParam();
    EditorTextReceiver receiver;
    // These three texts set up the "before" values named in ReceiveCase: two factory names, one
    // user entry and a selected number of 5.
    receiver.receive("CSRVSetFactoryPresetsMessage<CSRVPRESET>A<CSRVPRESET>B");
    receiver.receive("CSRVSetUserPresetsMessage<CSRVPRESET>U");
    receiver.receive("CSRVSetSelectedPresetNumber5");

    receiver.receive(c.text);

    EXPECT_EQ(receiver.getSelectedPresetNumber(), c.selected);
    std::string flags;
    // Each take call reads a flag and clears it, so every flag is seen here at most once.
    if (receiver.takeAnalysisDone())
        flags += 'a';
    if (receiver.takeCorrectionDone())
        flags += 'c';
    if (receiver.takePresetChanged())
        flags += 'p';
    EXPECT_EQ(flags, c.flags);
    EXPECT_EQ(receiver.getUserPresets().size(), c.userPresets);
    EXPECT_EQ(receiver.getFactoryPresetNames().size(), c.factoryNames);
}

// Pass codes act only after "DSP2GUIString", and only the first of GAD, GPD and DPN found counts,
// so "GPDDPN" sets just c. A user list is tested before the pass codes, so a name that looks like
// a pass text becomes a second user entry with no flag. The selected number changes only when its
// key starts the text and a number within int32 follows, with leading white space allowed.
INSTANTIATE_TEST_SUITE_P(
    Texts, EditorTextReceiverOrder,
    testing::Values(
        ReceiveCase{"AnalysisDone", "DSP2GUIStringGAD", 5, "a", 1, 2},
        ReceiveCase{"CorrectionDone", "DSP2GUIStringGPD", 5, "c", 1, 2},
        ReceiveCase{"PresetChanged", "DSP2GUIStringDPN", 5, "p", 1, 2},
        // One code per text, GAD before GPD before DPN.
        ReceiveCase{"TwoCodesInOneText", "DSP2GUIStringGPDDPN", 5, "c", 1, 2},
        ReceiveCase{"CodeWithoutTheEditorMark", "GAD", 5, "", 1, 2},
        ReceiveCase{"EditorMarkWithoutACode", "DSP2GUIString", 5, "", 1, 2},
        // A user list is read first, even when a name in it looks like a pass text.
        ReceiveCase{"UserListWithAPassTextAsName", "CSRVSetUserPresetsMessage<CSRVPRESET>DSP2GUIStringGAD"
                                                   "<CSRVPRESET>x",
                    5, "", 2, 2},
        ReceiveCase{"SelectedNumber", "CSRVSetSelectedPresetNumber12", 12, "", 1, 2},
        ReceiveCase{"SelectedNumberAfterWhiteSpace", "CSRVSetSelectedPresetNumber  7", 7, "", 1, 2},
        ReceiveCase{"SelectedNumberNotAtTheStart", "xCSRVSetSelectedPresetNumber7", 5, "", 1, 2},
        ReceiveCase{"SelectedNumberMissing", "CSRVSetSelectedPresetNumber", 5, "", 1, 2},
        ReceiveCase{"SelectedNumberNotANumber", "CSRVSetSelectedPresetNumberseven", 5, "", 1, 2},
        ReceiveCase{"SelectedNumberBeyondInt32", "CSRVSetSelectedPresetNumber2147483648", 5, "", 1, 2},
        ReceiveCase{"EmptyReply", "", 5, "", 1, 2},
        ReceiveCase{"ParameterTextReply", "CSRVSetParameterTextMessageTarget: -23.0 LUFS", 5, "", 1, 2}),
    [](const testing::TestParamInfo<ReceiveCase>& info) { return std::string(info.param.name); });

TEST(EditorTextReceiver, AFlagIsTakenOnce)
{
    EditorTextReceiver receiver;
    receiver.receive("DSP2GUIStringGAD");
    // Two identical texts set the flag once; it is a flag, not a count.
    receiver.receive("DSP2GUIStringGAD");
    EXPECT_TRUE(receiver.takeAnalysisDone());
    EXPECT_FALSE(receiver.takeAnalysisDone());
}

// ---- Numbers in texts ----

struct NumberCase {
    const char* name;
    std::string text;
    EditorMessageNumber::Status status;
    std::int32_t value;
};

std::ostream& operator<<(std::ostream& out, const NumberCase& c) { return out << c.name; }

class EditorMessageNumberRead : public testing::TestWithParam<NumberCase> {};

TEST_P(EditorMessageNumberRead, ReadsADecimalIntegerOrSaysWhyNot)
{
    const EditorMessageNumber number = EditorMessageNumber::readFrom(GetParam().text);
    EXPECT_EQ(number.status, GetParam().status);
    EXPECT_EQ(number.value, GetParam().value);
}

using Status = EditorMessageNumber::Status;

// The cases show that readFrom skips leading white space, takes one optional sign, and stops at
// the first non-digit. It gives value 0 unless the status is Read. The smallest value is written
// as -2147483647 - 1 so that the expression stays an int.
INSTANTIATE_TEST_SUITE_P(
    Texts, EditorMessageNumberRead,
    testing::Values(NumberCase{"Digits", "42", Status::Read, 42},
                    NumberCase{"WhiteSpaceFirst", " \t\n7", Status::Read, 7},
                    NumberCase{"Negative", "-3", Status::Read, -3},
                    NumberCase{"PlusSign", "+3", Status::Read, 3},
                    NumberCase{"TextAfterTheDigits", "12abc", Status::Read, 12},
                    NumberCase{"Largest", "2147483647", Status::Read, 2147483647},
                    NumberCase{"Smallest", "-2147483648", Status::Read, -2147483647 - 1},
                    NumberCase{"Empty", "", Status::Missing, 0},
                    NumberCase{"Letters", "abc", Status::Missing, 0},
                    NumberCase{"SignAlone", "-", Status::Missing, 0},
                    NumberCase{"TwoSigns", "+-3", Status::Missing, 0},
                    NumberCase{"BeyondLargest", "2147483648", Status::OutOfRange, 0},
                    NumberCase{"BeyondSmallest", "-2147483649", Status::OutOfRange, 0},
                    NumberCase{"Huge", "99999999999999999999999", Status::OutOfRange, 0}),
    [](const testing::TestParamInfo<NumberCase>& info) { return std::string(info.param.name); });

TEST(EditorMessageNumber, AfterALeadingKeyOnly)
{
    // The key must start the text: a leading "x", or a text shorter than the key, gives Missing.
    EXPECT_EQ(EditorMessageNumber::readAfterLeadingKey("Key12", "Key").value, 12);
    EXPECT_EQ(EditorMessageNumber::readAfterLeadingKey("xKey12", "Key").status, Status::Missing);
    EXPECT_EQ(EditorMessageNumber::readAfterLeadingKey("Ke", "Key").status, Status::Missing);
}

} // namespace
