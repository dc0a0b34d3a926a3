// The retry counters of the watch-folder mode and their file.
#include "TempCounters.h"

#include "HostHome.h"
#include "NestedXml.h"
#include "XmlFile.h"

#include <boost/property_tree/xml_parser.hpp>
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

// The entries of a counter file as (element name, FileName, Counter), in file order.
struct Entry
{
    std::string element;
    std::string fileName;
    std::string counter;
    // The defaulted comparison lets EXPECT_EQ compare whole vectors of entries field by field.
    bool operator==(const Entry&) const = default;
};

// googletest finds this by argument-dependent lookup and uses it to print an entry in a failure
// message.
void PrintTo(const Entry& e, std::ostream* out)
{
    *out << e.element << " {" << e.fileName << ", " << e.counter << "}";
}

std::vector<Entry> entriesInFile(const std::string& path)
{
    // A missing file reads as empty text, which read_xml then has to parse; fileBytes is expected
    // to yield the whole file or nothing.
    std::istringstream text(fileBytes(path).value_or(""));
    boost::property_tree::ptree tree;
    boost::property_tree::read_xml(text, tree);
    std::vector<Entry> entries;
    // get_child throws when SettingsXML.Counters is absent, so a file without it fails the test,
    // while an empty Counters element gives an empty list. Children come back in document order,
    // and each must hold FileName and Counter or get throws.
    for (const auto& [name, child] : tree.get_child("SettingsXML.Counters"))
        entries.push_back({name, child.get<std::string>("FileName"), child.get<std::string>("Counter")});
    return entries;
}

// A counter file as its format is documented, written without the code under test.
std::string counterFileText(const std::string& counters, const std::string& type = "TempCntr",
                            const std::string& product = "Mv6n Sonequal")
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<SettingsXML><Type>" + type + "</Type><ProductName>" +
           product + "</ProductName><ProductVersion>132</ProductVersion><Counters>" + counters +
           "</Counters></SettingsXML>\n";
}

std::string entryText(const std::string& element, const std::string& fileName, const std::string& counter)
{
    return "<" + element + "><FileName>" + fileName + "</FileName><Counter>" + counter + "</Counter></" + element +
           ">";
}

// text with blanks after its root element, so that it is `bytes` long.
std::string paddedTo(const std::string& text, std::size_t bytes)
{
    // bytes must be at least text.size(), or the unsigned difference wraps round.
    return text + std::string(bytes - text.size(), ' ');
}

// A counter file with the entry k 5 whose elements nest `levels` deep: SettingsXML, Counters and,
// beside the entry, an element that is no counter and holds levels - 3 more.
std::string counterFileNestedTo(int levels)
{
    // SettingsXML and Counters take two of the levels, so nestedXml gets the rest. For example,
    // counterFileNestedTo(5) passes 3.
    return counterFileText(entryText("File1", "k", "5") + mivotest::nestedXml(levels - 2));
}

class TempCounterFile : public HostHome
{
protected:
    std::string counterFile() const { return home / "tempCntrMv6.xml"; }
};

// Each call below the limit stores one less than its call number, since the first call stores 0.
// After eleven calls the counter is 10, so the twelfth meets the limit of 10, is reported, and its
// entry is dropped. The thirteenth starts the key again at 0.
TEST_F(TempCounterFile, WithLimitTenAKeyIsReportedOnTheTwelfthCallThenCountedAgain)
{
    for (int call = 1; call <= 11; ++call)
        ASSERT_FALSE(checkTempCounter(counterFile(), "/w/src/Mix", 10)) << "call " << call;
    EXPECT_EQ(entriesInFile(counterFile()), (std::vector<Entry>{{"File1", "/w/src/Mix", "10"}}));

    EXPECT_TRUE(checkTempCounter(counterFile(), "/w/src/Mix", 10)) << "call 12";
    EXPECT_TRUE(entriesInFile(counterFile()).empty()) << "a reported key is forgotten";

    EXPECT_FALSE(checkTempCounter(counterFile(), "/w/src/Mix", 10)) << "call 13";
    EXPECT_EQ(entriesInFile(counterFile()), (std::vector<Entry>{{"File1", "/w/src/Mix", "0"}}));
}

// With limit 1, the two calls for a leave it at 1, so the next call reports a. The single call for
// b leaves it at 0, so b needs one call to reach 1 and another to be reported.
TEST_F(TempCounterFile, KeysAreCountedApart)
{
    checkTempCounter(counterFile(), "a", 1);
    checkTempCounter(counterFile(), "a", 1);
    checkTempCounter(counterFile(), "b", 1);

    EXPECT_TRUE(checkTempCounter(counterFile(), "a", 1));
    EXPECT_FALSE(checkTempCounter(counterFile(), "b", 1));
    EXPECT_TRUE(checkTempCounter(counterFile(), "b", 1));
}

// The six keys are each stored at 0 and a is raised to 1. The file is expected in byte order of
// FileName rather than the order of first use: uppercase before lowercase, and the key of escaped
// bytes last. Entries are renumbered File1 to File6 to match.
TEST_F(TempCounterFile, EntriesAreNumberedFromOneInByteOrderOfTheirNames)
{
    for (const char* key : {"b", "\xC3\xA9t\xC3\xA9", "Mix.L", "a", "Z", "Mix"})
        checkTempCounter(counterFile(), key, 10);
    checkTempCounter(counterFile(), "a", 10);

    EXPECT_EQ(entriesInFile(counterFile()), (std::vector<Entry>{{"File1", "Mix", "0"},
                                                                 {"File2", "Mix.L", "0"},
                                                                 {"File3", "Z", "0"},
                                                                 {"File4", "a", "1"},
                                                                 {"File5", "b", "0"},
                                                                 {"File6", "\xC3\xA9t\xC3\xA9", "0"}}));
}

// The exact bytes fix the two-blank indentation and the one-based File element name. The mode
// allows reading and writing by the owner alone.
TEST_F(TempCounterFile, TheFileHasTheDocumentedHeadAndIsTheOwnersOnly)
{
    ASSERT_TRUE(saveTempCounters(counterFile(), {{"Mix", 3}}));

    EXPECT_EQ(fileBytes(counterFile()), "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                                        "<SettingsXML>\n"
                                        "  <Type>TempCntr</Type>\n"
                                        "  <ProductName>Mv6n Sonequal</ProductName>\n"
                                        "  <ProductVersion>132</ProductVersion>\n"
                                        "  <Counters>\n"
                                        "    <File1>\n"
                                        "      <FileName>Mix</FileName>\n"
                                        "      <Counter>3</Counter>\n"
                                        "    </File1>\n"
                                        "  </Counters>\n"
                                        "</SettingsXML>\n");
    EXPECT_EQ(permissionBits(counterFile()), 0600);
}

TEST_F(TempCounterFile, AnEmptyMapResetsTheCounting)
{
    checkTempCounter(counterFile(), "Mix", 1);
    checkTempCounter(counterFile(), "Mix", 1);

    // Saving no counters still writes the file, with an empty Counters element, so the next check
    // for Mix starts at 0 and stays below limit 1.
    ASSERT_TRUE(saveTempCounters(counterFile(), {}));
    EXPECT_NE(fileBytes(counterFile())->find("<Counters/>"), std::string::npos);
    EXPECT_FALSE(checkTempCounter(counterFile(), "Mix", 1));
}

// ---------------------------------------------------------------------------
// What a counter file in any state counts for.

struct CounterFileCase
{
    // The instantiation turns this into the test name, so it may hold only letters, digits and
    // underscores.
    std::string name;
    std::string fileText;       // "" for no file
    bool expectedResult;        // of checkTempCounter("k", limit 10)
    std::vector<Entry> after;   // the file afterwards
};

void PrintTo(const CounterFileCase& c, std::ostream* out)
{
    *out << c.name;
}

class CounterFileContent : public TempCounterFile, public testing::WithParamInterface<CounterFileCase>
{
};

TEST_P(CounterFileContent, CountsAsDocumented)
{
    const CounterFileCase& c = GetParam();
    // An empty text writes nothing, so the NoFile case checks that the first call creates the file
    // itself.
    if (!c.fileText.empty())
        writeBytes(counterFile(), c.fileText);

    EXPECT_EQ(checkTempCounter(counterFile(), "k", 10), c.expectedResult);
    EXPECT_EQ(entriesInFile(counterFile()), c.after);
}

// A file that cannot be used, such as malformed text, another Type or ProductName, or no Counters
// element, counts as no counters at all, and the rewrite keeps only k at 0. At or over the limit,
// k is dropped and the remaining entries are renumbered from File1. When a key appears twice, the
// later entry is dropped. In the skipped-names case the Entry element is passed over, so k
// restarts at 0, while the MyFile element's z keeps its 1 as File2.
const CounterFileCase kCounterFiles[] = {
    {"NoFile", "", false, {{"File1", "k", "0"}}},
    {"Malformed", "<SettingsXML><Counters><File1><FileName>k", false, {{"File1", "k", "0"}}},
    {"NotXml", "k = 5\n", false, {{"File1", "k", "0"}}},
    {"OtherType", counterFileText(entryText("File1", "k", "5"), "Settings"), false, {{"File1", "k", "0"}}},
    {"OtherProduct", counterFileText(entryText("File1", "k", "5"), "TempCntr", "Other"), false, {{"File1", "k", "0"}}},
    {"NoCounters", "<SettingsXML><Type>TempCntr</Type><ProductName>Mv6n Sonequal</ProductName></SettingsXML>",
     false, {{"File1", "k", "0"}}},
    {"CountedBefore", counterFileText(entryText("File1", "k", "5") + entryText("File2", "z", "2")), false,
     {{"File1", "k", "6"}, {"File2", "z", "2"}}},
    {"AtTheLimit", counterFileText(entryText("File1", "k", "10") + entryText("File2", "z", "2")), true,
     {{"File1", "z", "2"}}},
    {"BeyondTheLimit", counterFileText(entryText("File1", "k", "99")), true, {}},
    {"NegativeCounterCountsAsZero", counterFileText(entryText("File1", "k", "-5")), false, {{"File1", "k", "1"}}},
    {"UnreadableCounterCountsAsZero", counterFileText(entryText("File1", "k", "many")), false,
     {{"File1", "k", "1"}}},
    {"MissingCounterCountsAsZero", counterFileText("<File1><FileName>k</FileName></File1>"), false,
     {{"File1", "k", "1"}}},
    {"FirstEntryOfAKeyWins", counterFileText(entryText("File1", "k", "3") + entryText("File2", "k", "9")), false,
     {{"File1", "k", "4"}}},
    {"OtherElementNamesAreSkipped", counterFileText(entryText("Entry", "k", "5") + entryText("MyFile", "z", "1")),
     false, {{"File1", "k", "0"}, {"File2", "z", "1"}}},
    {"EmptyFileNameIsSkipped", counterFileText(entryText("File1", "", "5")), false, {{"File1", "k", "0"}}},
    {"NestedOneLevelUnderTheDepthBound", counterFileNestedTo(kMaxXmlFileDepth - 1), false, {{"File1", "k", "6"}}},
    {"NestedAtTheDepthBound", counterFileNestedTo(kMaxXmlFileDepth), false, {{"File1", "k", "6"}}},
    {"AtTheSizeBound", paddedTo(counterFileText(entryText("File1", "k", "5")), kMaxXmlFileBytes), false,
     {{"File1", "k", "6"}}},
    // Beyond the reader's bounds: refused before it parses them, and the counting starts afresh.
    // Ten thousand levels overflowed its stack on the watch-folder thread.
    {"NestedOneLevelOverTheDepthBound", counterFileNestedTo(kMaxXmlFileDepth + 1), false, {{"File1", "k", "0"}}},
    {"NestedTenThousandLevels", counterFileNestedTo(10000), false, {{"File1", "k", "0"}}},
    {"NestedHundredThousandLevels", counterFileNestedTo(100000), false, {{"File1", "k", "0"}}},
    {"OneByteOverTheSizeBound", paddedTo(counterFileText(entryText("File1", "k", "5")), kMaxXmlFileBytes + 1), false,
     {{"File1", "k", "0"}}},
};

// Each row's name becomes the suffix of its test, such as Files/CounterFileContent.NoFile.
INSTANTIATE_TEST_SUITE_P(Files, CounterFileContent, testing::ValuesIn(kCounterFiles),
                         [](const testing::TestParamInfo<CounterFileCase>& info) { return info.param.name; });

TEST_F(TempCounterFile, AFailedWriteLeavesThePreviousFileWhole)
{
    ASSERT_TRUE(saveTempCounters(counterFile(), {{"k", 4}}));
    const std::optional<std::string> previous = fileBytes(counterFile());

    // The check still answers from the counters it read: k at 4 is below 10. The unchanged bytes
    // show that a failed save keeps the earlier file. The folder listing shows that no second file
    // is left beside it.
    EXPECT_FALSE(checkTempCounter(counterFile(), "k", 10, callsWithFailingRename()));
    EXPECT_EQ(fileBytes(counterFile()), previous);
    EXPECT_EQ(folderEntries(home.path()), std::vector<std::string>{"tempCntrMv6.xml"});
}

TEST(TempCounterPath, IsTheCompletedFolderJoinedWithTheFileName)
{
    // A trailing separator on the folder is not doubled.
    EXPECT_EQ(tempCounterPath("/w/Temp/"), "/w/Temp/tempCntrMv6.xml");
    // A relative folder is completed against the current working directory before the file name is
    // joined to it.
    EXPECT_EQ(tempCounterPath("Temp"), (std::filesystem::current_path() / "Temp/tempCntrMv6.xml").string());
}

} // namespace
