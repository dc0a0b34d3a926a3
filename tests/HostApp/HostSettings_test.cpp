// The settings file: the first start, loading (defaults, conversions, other products), bad
// files kept aside (files beyond the reader's bounds among them), and writes that fail without
// harming the file in place.
#include "HostSettings.h"

#include "HostHome.h"
#include "NestedXml.h"
#include "XmlFile.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

// Everything the settings file stores about the user's choices.
struct Options
{
    std::string plugState;
    std::string sourceFolder;
    std::string tempFolder;
    std::string destFolder;
    bool watchMode;
    bool delAfterProcess;
    bool sameAsSource;
    std::int32_t whenAddedAction;
    std::int32_t ifFileExists;
    bool alwaysOnTop;
    bool addDescriptors;
    bool addWarning;
    bool updateBwf;

    // The defaulted comparison lets one EXPECT_EQ compare every option at once. PrintTo then shows
    // all of them when the comparison fails.
    bool operator==(const Options&) const = default;
};

void PrintTo(const Options& o, std::ostream* out)
{
    *out << "{plugState \"" << o.plugState << "\", source \"" << o.sourceFolder << "\", temp \"" << o.tempFolder
         << "\", dest \"" << o.destFolder << "\", watch " << o.watchMode << ", delete " << o.delAfterProcess
         << ", sameAsSource " << o.sameAsSource << ", whenAdded " << o.whenAddedAction << ", ifExists "
         << o.ifFileExists << ", onTop " << o.alwaysOnTop << ", descriptors " << o.addDescriptors << ", warning "
         << o.addWarning << ", bwf " << o.updateBwf << "}";
}

Options optionsOf(const HostSettings& s)
{
    // Aggregate initialization is positional, so this order must follow the order of the fields in
    // Options.
    return {s.plugState,       s.sourceFolder, s.tempFolder,      s.destFolder,   s.watchMode,
            s.delAfterProcess, s.sameAsSource, s.whenAddedAction, s.ifFileExists, s.alwaysOnTop,
            s.addDescriptors,  s.addWarning,   s.updateBwf};
}

void setOptions(HostSettings& s, const Options& o)
{
    s.plugState = o.plugState;
    s.sourceFolder = o.sourceFolder;
    s.tempFolder = o.tempFolder;
    s.destFolder = o.destFolder;
    s.watchMode = o.watchMode;
    s.delAfterProcess = o.delAfterProcess;
    s.sameAsSource = o.sameAsSource;
    s.whenAddedAction = o.whenAddedAction;
    s.ifFileExists = o.ifFileExists;
    s.alwaysOnTop = o.alwaysOnTop;
    s.addDescriptors = o.addDescriptors;
    s.addWarning = o.addWarning;
    s.updateBwf = o.updateBwf;
}

// A file's keys in order; a value of nothing leaves the key out.
using Keys = std::vector<std::pair<std::string, std::optional<std::string>>>;

// The settings file as its format is documented, written without the code under test.
std::string settingsText(const Keys& keys)
{
    // Keys and values are pasted in without escaping, so a value must already be valid XML text,
    // as "&amp;" is in FolderTextTakenAsItStands.
    std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<SettingsXML>\n";
    for (const auto& [key, value] : keys)
    {
        // A key whose value is nullopt is left out of the file entirely.
        if (!value)
            continue;
        // An empty value becomes a self-closing element such as <PlugState/>, which the loader
        // must read as empty.
        text += value->empty() ? "  <" + key + "/>\n" : "  <" + key + ">" + *value + "</" + key + ">\n";
    }
    return text + "</SettingsXML>\n";
}

Keys withEdits(Keys keys, const Keys& edits)
{
    // Each edit replaces the value of every entry with the same key. An edit whose key is absent
    // adds nothing, and an edit to nullopt drops the key from the text.
    for (const auto& [key, value] : edits)
        for (auto& entry : keys)
            if (entry.first == key)
                entry.second = value;
    return keys;
}

class HostSettingsFile : public HostHome
{
protected:
    // The defaults after a reset, as documented.
    Options defaults() const
    {
        // In field order: empty plug state, the three default folders, watch/delete/same-as-source
        // false, whenAdded 2, ifExists 1, always-on-top false, and descriptors/warning/BWF true.
        return {"",    defaultFolderPath("Source"), defaultFolderPath("Temp"), defaultFolderPath("Destination"),
                false, false,
                false, 2,
                1,     false,
                true,  true,
                true};
    }

    // The file a first start writes, key by key.
    std::string defaultFileText() const
    {
        // The first-start file is compared byte for byte, so the key order, indentation and
        // empty-element form here must match the writer exactly.
        return settingsText({{"Type", "Settings"},
                             {"ProductName", "Mv6n Sonequal"},
                             {"ProductVersion", "132"},
                             {"PlugState", ""},
                             {"WatchFolderMode", "false"},
                             {"WFMSrcFolder", defaultFolderPath("Source")},
                             {"TempFolder", defaultFolderPath("Temp")},
                             {"DestFolder", defaultFolderPath("Destination")},
                             {"DelAfterProcess", "false"},
                             {"SameAsSource", "false"},
                             {"WhenAddedAction", "2"},
                             {"IfFileExists", "1"},
                             {"AlwaysOnTop", "false"},
                             {"AddDescriptors", "true"},
                             {"AddWarning", "true"},
                             {"UpdateBWF", "true"}});
    }
};

// ---------------------------------------------------------------------------
// First start.

TEST_F(HostSettingsFile, FirstStartWritesEveryKeyInOrderWithTheDefaults)
{
    HostSettings settings;

    // Constructing HostSettings with no file present writes the default file at once and fills in
    // the defaults.
    EXPECT_EQ(settings.settingsFile, settingsPath());
    EXPECT_EQ(fileBytes(settingsPath()), defaultFileText());
    EXPECT_EQ(optionsOf(settings), defaults());
}

TEST_F(HostSettingsFile, FirstStartKeepsTheFileAndTheFoldersItCreatesToTheUser)
{
    HostSettings settings;

    // The file is 0600 and every folder made for it is 0700. The single entry shows no temporary
    // file is left beside settings.xml.
    EXPECT_EQ(permissionBits(settingsPath()), 0600);
    for (const char* folder : {".config", ".config/Brannock", ".config/Brannock/Mv6n"})
        EXPECT_EQ(permissionBits(home / folder), 0700) << folder;
    EXPECT_EQ(folderEntries(settingsFolderPath()), std::vector<std::string>{"settings.xml"});
    // The default folders are the window's to create, not the settings'.
    EXPECT_EQ(permissionBits(home / "Documents"), -1);
}

TEST_F(HostSettingsFile, AnExistingFileIsNeitherReadNorWrittenByTheConstruction)
{
    // The settings file is written first and its folder set to 0755, so a rewrite by the
    // constructor or a change of the folder's mode would show.
    writeBytes(settingsPath(), "kept as it is");
    ::chmod(settingsFolderPath().c_str(), 0755);

    HostSettings settings;

    EXPECT_EQ(fileBytes(settingsPath()), "kept as it is");
    EXPECT_EQ(permissionBits(settingsFolderPath()), 0755) << "an existing folder keeps its mode";
    // ifFileExists 0 and an empty source folder differ from the defaults, showing the constructor
    // neither loads the file nor applies defaults when a file exists. The product name is still
    // set.
    EXPECT_EQ(settings.ifFileExists, 0);
    EXPECT_EQ(settings.sourceFolder, "");
    EXPECT_EQ(settings.productName, "Mv6n Sonequal");
}

// ---------------------------------------------------------------------------
// Loading.

// A file in which every option differs from its default.
const Keys kFullFile = {{"Type", "Settings"},
                        {"ProductName", "Mv6n Sonequal"},
                        {"ProductVersion", "132"},
                        {"PlugState", "AAECAw=="},
                        {"WatchFolderMode", "true"},
                        {"WFMSrcFolder", "/w/src"},
                        {"TempFolder", "/w/tmp"},
                        {"DestFolder", "/w/dst"},
                        {"DelAfterProcess", "true"},
                        {"SameAsSource", "true"},
                        {"WhenAddedAction", "1"},
                        {"IfFileExists", "2"},
                        {"AlwaysOnTop", "true"},
                        {"AddDescriptors", "false"},
                        {"AddWarning", "false"},
                        {"UpdateBWF", "false"}};

// These are the same values as kFullFile, in Options field order.
const Options kFullFileOptions = {"AAECAw==", "/w/src", "/w/tmp", "/w/dst", true,  true, true,
                                  1,          2,        true,     false,    false, false};

// Edits of kFullFile's ProductVersion, which is read but not used, to bring the file to the
// reader's bounds.
// The file's elements nest `levels` deep: SettingsXML, ProductVersion and levels - 2 more.
Keys::value_type versionNestedTo(int levels)
{
    // The document element and ProductVersion count as two levels, so levels 5 adds three more
    // nested elements inside ProductVersion.
    return {"ProductVersion", mivotest::nestedXml(levels - 2)};
}

// The file is `bytes` long: blanks in front of the number.
Keys::value_type versionPaddedTo(std::size_t bytes)
{
    // The padding is the wanted size minus the size of the unedited file, which already holds
    // "132". bytes must therefore be at least that size. The blanks are accepted because the
    // loader trims numbers.
    return {"ProductVersion", std::string(bytes - settingsText(kFullFile).size(), ' ') + "132"};
}

struct LoadCase
{
    std::string name;
    // Each edit replaces a key of kFullFile by value, or drops it for nullopt.
    Keys edits;                                        // changes to kFullFile
    // Applied to a copy of kFullFileOptions; null means the file's values come back unchanged.
    std::function<void(Options&, const Options& defaults)> expect;  // changes to kFullFileOptions
    // true when the file counts as another product's: loading returns false, and the defaults take
    // effect and are written.
    bool replacedByDefaults = false;                   // false from loadSettings and the defaults written
};

void PrintTo(const LoadCase& c, std::ostream* out)
{
    *out << c.name;
}

class SettingsLoad : public HostSettingsFile, public testing::WithParamInterface<LoadCase>
{
};

TEST_P(SettingsLoad, GivesTheFilesValuesOrTheirDefaults)
{
    const LoadCase& c = GetParam();
    // The settings are constructed before the test file is written, so the first-start file is
    // overwritten and loadSettings reads the case's text.
    HostSettings settings;
    const std::string text = settingsText(withEdits(kFullFile, c.edits));
    writeBytes(settingsPath(), text);

    const bool loaded = settings.loadSettings();

    if (c.replacedByDefaults)
    {
        EXPECT_FALSE(loaded);
        EXPECT_EQ(optionsOf(settings), defaults());
        // A rejected file is replaced on disk by the default file during the load itself.
        EXPECT_EQ(fileBytes(settingsPath()), defaultFileText()) << "the defaults are written at once";
        return;
    }
    Options expected = kFullFileOptions;
    if (c.expect)
        c.expect(expected, defaults());
    EXPECT_TRUE(loaded);
    EXPECT_EQ(optionsOf(settings), expected);
    // A successful load leaves the bytes on disk exactly as written.
    EXPECT_EQ(fileBytes(settingsPath()), text) << "loading writes nothing";
}

void takeDefaultFolders(Options& o, const Options& defaults)
{
    o.sourceFolder = defaults.sourceFolder;
    o.tempFolder = defaults.tempFolder;
    o.destFolder = defaults.destFolder;
}

// ProductVersion is ignored, while a different or missing ProductName or Type makes the file count
// as another product's. Missing or unreadable values fall back one by one to their defaults.
// Numbers and booleans are trimmed, while folder text is taken as it stands apart from entity
// decoding. Files exactly at the depth and size bounds still load.
const LoadCase kLoadCases[] = {
    {"FullFile", {}, nullptr},
    {"NoProductVersion", {{"ProductVersion", std::nullopt}}, nullptr},
    {"OtherProductVersion", {{"ProductVersion", "7"}}, nullptr},
    {"OtherProductName", {{"ProductName", "Mv6n Other"}}, nullptr, true},
    {"NoProductName", {{"ProductName", std::nullopt}}, nullptr, true},
    {"OtherType", {{"Type", "TempCntr"}}, nullptr, true},
    {"NoIfFileExists", {{"IfFileExists", std::nullopt}}, [](Options& o, const Options&) { o.ifFileExists = 1; }},
    {"NoWhenAddedAction", {{"WhenAddedAction", std::nullopt}},
     [](Options& o, const Options&) { o.whenAddedAction = 2; }},
    {"NoUpdateBwf", {{"UpdateBWF", std::nullopt}}, [](Options& o, const Options&) { o.updateBwf = true; }},
    {"NoPlugState", {{"PlugState", std::nullopt}}, [](Options& o, const Options&) { o.plugState = ""; }},
    {"EmptyFolderKeys",
     {{"WFMSrcFolder", ""}, {"TempFolder", ""}, {"DestFolder", ""}},
     takeDefaultFolders},
    {"NoFolderKeys",
     {{"WFMSrcFolder", std::nullopt}, {"TempFolder", std::nullopt}, {"DestFolder", std::nullopt}},
     takeDefaultFolders},
    {"OneEmptyFolderKey", {{"TempFolder", ""}}, [](Options& o, const Options& d) { o.tempFolder = d.tempFolder; }},
    {"NumericBooleans",
     {{"WatchFolderMode", "0"}, {"DelAfterProcess", "0"}, {"AddDescriptors", "1"}, {"UpdateBWF", "1"}},
     [](Options& o, const Options&) {
         o.watchMode = false;
         o.delAfterProcess = false;
         o.addDescriptors = true;
         o.updateBwf = true;
     }},
    {"UnreadableBooleansGiveTheirDefaults",
     {{"WatchFolderMode", "yes"}, {"AlwaysOnTop", "2"}, {"AddWarning", "TRUE"}, {"UpdateBWF", "on"}},
     [](Options& o, const Options&) {
         // "yes", "2", "TRUE" and "on" are not booleans to the loader, so each option takes its
         // default rather than a guess. "0" and "1" are accepted, as NumericBooleans shows.
         o.watchMode = false;
         o.alwaysOnTop = false;
         o.addWarning = true;
         o.updateBwf = true;
     }},
    {"IfFileExistsSeven", {{"IfFileExists", "7"}}, [](Options& o, const Options&) { o.ifFileExists = 1; }},
    {"NegativeChoices", {{"IfFileExists", "-1"}, {"WhenAddedAction", "-2147483648"}},
     [](Options& o, const Options&) {
         // -1 and the smallest 32-bit value parse but fall outside the accepted choices, so
         // ifFileExists becomes 1 and whenAddedAction becomes 2.
         o.ifFileExists = 1;
         o.whenAddedAction = 2;
     }},
    {"UnreadableNumbers", {{"IfFileExists", "two"}, {"WhenAddedAction", "1.5"}},
     [](Options& o, const Options&) {
         o.ifFileExists = 1;
         o.whenAddedAction = 2;
     }},
    {"NumberBeyond32Bits", {{"IfFileExists", "4294967296"}}, [](Options& o, const Options&) { o.ifFileExists = 1; }},
    {"BlanksAroundValues", {{"IfFileExists", " 0 "}, {"SameAsSource", "\n false\t"}, {"WhenAddedAction", "+0"}},
     [](Options& o, const Options&) {
         // " 0 " and "\n false\t" are trimmed before reading, and a leading plus is accepted, so
         // "+0" reads as 0.
         o.ifFileExists = 0;
         o.sameAsSource = false;
         o.whenAddedAction = 0;
     }},
    {"FolderTextTakenAsItStands", {{"WFMSrcFolder", " /w/a &amp; b "}},
     [](Options& o, const Options&) { o.sourceFolder = " /w/a & b "; }},
    {"NestedOneLevelUnderTheDepthBound", {versionNestedTo(kMaxXmlFileDepth - 1)}, nullptr},
    {"NestedAtTheDepthBound", {versionNestedTo(kMaxXmlFileDepth)}, nullptr},
    {"AtTheSizeBound", {versionPaddedTo(kMaxXmlFileBytes)}, nullptr},
};

INSTANTIATE_TEST_SUITE_P(Files, SettingsLoad, testing::ValuesIn(kLoadCases),
                         [](const testing::TestParamInfo<LoadCase>& info) { return info.param.name; });

TEST_F(HostSettingsFile, SavedValuesLoadBackUnchanged)
{
    // The folders contain &, <, >, both quote marks and non-ASCII letters, so the round trip
    // checks escaping and decoding. The choices of 0 differ from the defaults.
    const Options chosen = {"AAECAwQFBgcICQ==",
                            "/data/in & out/<Quelle> \"1\"",
                            "relative/tmp",
                            "/data/Ausgabe/Größe ' é",
                            true,
                            true,
                            false,
                            0,
                            0,
                            true,
                            false,
                            true,
                            false};
    {
        // The writer is scoped so that it is gone before the reader is constructed and loads the
        // file.
        HostSettings writer;
        setOptions(writer, chosen);
        ASSERT_TRUE(writer.saveSettings());
    }
    HostSettings reader;
    ASSERT_TRUE(reader.loadSettings());
    EXPECT_EQ(optionsOf(reader), chosen);
}

TEST_F(HostSettingsFile, LoadingWithoutAFileWritesAndLoadsTheDefaults)
{
    HostSettings settings;
    // The file is removed after construction, and watchMode is made non-default. Loading must then
    // rewrite the defaults file and reset every option.
    ASSERT_EQ(::unlink(settingsPath().c_str()), 0);
    settings.watchMode = true;

    EXPECT_TRUE(settings.loadSettings());
    EXPECT_EQ(optionsOf(settings), defaults());
    EXPECT_EQ(fileBytes(settingsPath()), defaultFileText());
}

TEST_F(HostSettingsFile, SavingReplacesAFileOfAnyModeByOneForTheOwnerOnly)
{
    HostSettings settings;
    // After saving, the mode is 0600 whatever the old file's mode was. The one remaining entry
    // shows that no temporary file stays behind.
    ASSERT_EQ(::chmod(settingsPath().c_str(), 0666), 0);
    settings.alwaysOnTop = true;

    ASSERT_TRUE(settings.saveSettings());
    EXPECT_EQ(permissionBits(settingsPath()), 0600);
    EXPECT_EQ(folderEntries(settingsFolderPath()), std::vector<std::string>{"settings.xml"});
}

// ---------------------------------------------------------------------------
// Files that cannot be read.

struct BadFileCase
{
    std::string name;
    std::string bytes;
    // The test's file-call hook makes the open of the settings file fail; its bytes are otherwise
    // readable.
    bool openFails;  // the file cannot be opened at all
};

void PrintTo(const BadFileCase& c, std::ostream* out)
{
    *out << c.name;
}

class BadSettingsFile : public HostSettingsFile, public testing::WithParamInterface<BadFileCase>
{
protected:
    HostFileCalls callsFor(const BadFileCase& c) const
    {
        HostFileCalls calls;
        if (c.openFails)
        {
            const std::string refused = settingsPath();
            // Only the settings path is refused, with EACCES. Every other open still goes to the
            // system, with O_CLOEXEC added.
            calls.openFile = [refused](const char* path, int flags) {
                if (path == refused)
                {
                    errno = EACCES;
                    return -1;
                }
                return ::open(path, flags | O_CLOEXEC);
            };
        }
        return calls;
    }
};

TEST_P(BadSettingsFile, LeavesTheDefaultsInForceAndIsKeptAside)
{
    const BadFileCase& c = GetParam();
    writeBytes(settingsPath(), c.bytes);
    HostSettings settings(callsFor(c));
    // A non-default value makes the next check show that a failed load resets every option to its
    // default.
    settings.ifFileExists = 0;

    EXPECT_FALSE(settings.loadSettings());
    EXPECT_EQ(optionsOf(settings), defaults());
    // The unreadable file is renamed aside to ".bad" with its bytes intact, and nothing is left at
    // the settings path.
    EXPECT_EQ(fileBytes(settingsPath() + ".bad"), c.bytes);
    EXPECT_EQ(permissionBits(settingsPath()), -1);

    // The shutdown writes a fresh file and leaves the bad one alone.
    ASSERT_TRUE(settings.saveSettings());
    EXPECT_EQ(fileBytes(settingsPath()), defaultFileText());
    EXPECT_EQ(fileBytes(settingsPath() + ".bad"), c.bytes);
}

// The file is refused for being broken XML, for being unopenable, for character references to a
// character XML does not allow (in an element or an attribute), or for exceeding the depth or size
// bound.
const BadFileCase kBadFiles[] = {
    {"Unclosed", "<?xml version=\"1.0\"?>\n<SettingsXML>\n  <Type>Settings</Type>\n", false},
    {"NotXml", "WatchFolderMode = true\n", false},
    {"CutInsideATag", "<SettingsXML><Type>Settings</Type><ProductNa", false},
    {"CannotBeOpened", settingsText(kFullFile), true},
    // A reference to the character XML does not have: saved again, the file would no longer read.
    {"NulReference", settingsText(withEdits(kFullFile, {{"WFMSrcFolder", "/w/src&#0;"}})), false},
    {"EmptyHexReference", settingsText(withEdits(kFullFile, {{"DestFolder", "/w/&#x;dst"}})), false},
    {"NulReferenceInAnAttribute",
     "<?xml version=\"1.0\"?>\n<SettingsXML note=\"&#x0;\">\n  <Type>Settings</Type>\n"
     "  <ProductName>Mv6n Sonequal</ProductName>\n</SettingsXML>\n",
     false},
    // Beyond the reader's bounds, refused before it parses them. Ten thousand levels overflowed its
    // stack under the sanitizers, a hundred thousand without them.
    {"NestedOneLevelOverTheDepthBound", settingsText(withEdits(kFullFile, {versionNestedTo(kMaxXmlFileDepth + 1)})),
     false},
    {"NestedTenThousandLevels", settingsText(withEdits(kFullFile, {versionNestedTo(10000)})), false},
    {"NestedHundredThousandLevels", settingsText(withEdits(kFullFile, {versionNestedTo(100000)})), false},
    {"OneByteOverTheSizeBound", settingsText(withEdits(kFullFile, {versionPaddedTo(kMaxXmlFileBytes + 1)})), false},
};

INSTANTIATE_TEST_SUITE_P(Files, BadSettingsFile, testing::ValuesIn(kBadFiles),
                         [](const testing::TestParamInfo<BadFileCase>& info) { return info.param.name; });

TEST_F(HostSettingsFile, ASecondBadFileIsKeptBesideTheFirst)
{
    // An existing ".bad" is never overwritten; the next free name, ".bad2", takes the new bad
    // file.
    writeBytes(settingsPath() + ".bad", "first");
    writeBytes(settingsPath(), "second");
    HostSettings settings;

    EXPECT_FALSE(settings.loadSettings());
    EXPECT_EQ(fileBytes(settingsPath() + ".bad"), "first");
    EXPECT_EQ(fileBytes(settingsPath() + ".bad2"), "second");
}

TEST_F(HostSettingsFile, ABadFileThatCannotBeMovedAsideIsNeverOverwritten)
{
    writeBytes(settingsPath(), "<broken");
    // With rename failing, the bad file stays in place. Saving then refuses rather than write over
    // it, so the user's bytes survive.
    HostSettings settings(callsWithFailingRename(EACCES));

    EXPECT_FALSE(settings.loadSettings());
    EXPECT_EQ(optionsOf(settings), defaults());
    EXPECT_FALSE(settings.saveSettings());
    EXPECT_EQ(fileBytes(settingsPath()), "<broken");
}

// ---------------------------------------------------------------------------
// Writes that fail.

struct FailedWriteCase
{
    std::string name;
    std::function<HostFileCalls()> calls;
};

void PrintTo(const FailedWriteCase& c, std::ostream* out)
{
    *out << c.name;
}

class FailedSettingsWrite : public HostSettingsFile, public testing::WithParamInterface<FailedWriteCase>
{
};

TEST_P(FailedSettingsWrite, LeavesThePreviousFileWholeAndNoTemporaryFile)
{
    { HostSettings firstStart; }
    const std::optional<std::string> previous = fileBytes(settingsPath());
    ASSERT_TRUE(previous);

    HostSettings settings(GetParam().calls());
    ASSERT_TRUE(settings.loadSettings());
    // Two options are changed so that a save which did succeed would change the file's bytes.
    settings.plugState = "AAAA";
    settings.watchMode = true;

    EXPECT_FALSE(settings.saveSettings());
    EXPECT_EQ(fileBytes(settingsPath()), previous);
    // Only settings.xml remains, so each failure path removes its temporary file.
    EXPECT_EQ(folderEntries(settingsFolderPath()), std::vector<std::string>{"settings.xml"});
}

// The three cases fail at the final rename, at creating the new file (ENOSPC), and partway through
// writing.
const FailedWriteCase kFailedWrites[] = {
    {"RenameFails", [] { return callsWithFailingRename(); }},
    {"CreationFails", [] { return callsWithFailingCreation(ENOSPC); }},
    {"DiskFullAfterSomeBytes",
     [] {
         HostFileCalls calls;
         // A write of more than 10 bytes writes only 10, a short write. Any write of 10 bytes or
         // fewer fails with ENOSPC, so the writer must keep writing after short writes and then
         // report the failure.
         calls.writeFile = [](int fd, const void* bytes, std::size_t count) -> ssize_t {
             if (count > 10)
                 return ::write(fd, bytes, 10);
             errno = ENOSPC;
             return -1;
         };
         return calls;
     }},
};

INSTANTIATE_TEST_SUITE_P(Steps, FailedSettingsWrite, testing::ValuesIn(kFailedWrites),
                         [](const testing::TestParamInfo<FailedWriteCase>& info) { return info.param.name; });

TEST_F(HostSettingsFile, ASettingsFolderThatCannotBeCreatedLeavesTheDefaultsInForce)
{
    // A file where the settings folder's parent belongs blocks making the folder. Both save and
    // load fail, the defaults stay in force, and the blocking file is not touched.
    writeBytes(home / ".config/Brannock", "a file where the folder belongs");
    HostSettings settings;

    EXPECT_FALSE(settings.saveSettings());
    EXPECT_FALSE(settings.loadSettings());
    EXPECT_EQ(optionsOf(settings), defaults());
    EXPECT_EQ(fileBytes(home / ".config/Brannock"), "a file where the folder belongs");
}

} // namespace
