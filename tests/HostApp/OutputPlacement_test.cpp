// Placing finished files under the if-file-exists policy: no placement loses a file, whatever
// fails or appears meanwhile.
#include "OutputPlacement.h"

#include "HostOptionValues.h"
#include "NamedCase.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using Entries = std::vector<std::string>;

// Each test gets a fresh temporary folder with the source written under Temp; the Out folder is
// left for each test to create.
class Placement : public testing::Test
{
protected:
    Placement() { writeBytes(source, "new result"); }

    // "<missing>" stands for a file that cannot be read, so an absent file never equals expected
    // content.
    std::string content(const std::string& path) const { return fileBytes(path).value_or("<missing>"); }

    TempFolder folder;
    const std::string source = folder / "Temp/Mix-abc123.wav";
    const std::string destinationFolder = folder / "Out";
    const std::string destination = folder / "Out/Mix.wav";
};

// ---------------------------------------------------------------------------
// The policies

struct PolicyCase : mivotest::NamedCase
{
    Entries existing;  // files in the destination folder before, each holding its own name
    // The raw option value, so numbers outside the named constants can be tried.
    std::int32_t policy;
    PlacementOutcome outcome;
    std::string placedName;  // where the new result lands ("" when nowhere)
};

class PlacementPolicy : public Placement, public testing::WithParamInterface<PolicyCase> {};

TEST_P(PlacementPolicy, PutsTheResultWhereThePolicySaysAndKeepsEveryOtherFile)
{
    const PolicyCase& c = GetParam();
    for (const std::string& name : c.existing)
        writeBytes(destinationFolder + "/" + name, name);
    // Writing .keep makes the destination folder exist even when existing is empty, and a
    // dot-named file must come through untouched too.
    writeBytes(destinationFolder + "/.keep", "");

    std::string placedAt;
    // No protected file is given ({}); placedAt receives the path the result went to.
    EXPECT_EQ(placeFile(source, destination, c.policy, {}, &placedAt), c.outcome);

    for (const std::string& name : c.existing)
    {
        // The file the result replaced is skipped: it now holds the new result.
        if (name != c.placedName)
        {
            EXPECT_EQ(content(destinationFolder + "/" + name), name) << name;
        }
    }
    // The whole listing is compared, so a leftover temporary copy beside the result fails the
    // test; expected is sorted before the comparison.
    Entries expected = c.existing;
    expected.push_back(".keep");
    if (!c.placedName.empty())
    {
        EXPECT_EQ(placedAt, destinationFolder + "/" + c.placedName);
        EXPECT_EQ(content(destinationFolder + "/" + c.placedName), "new result");
        if (std::find(expected.begin(), expected.end(), c.placedName) == expected.end())
            expected.push_back(c.placedName);
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(folderEntries(destinationFolder), expected) << "no hidden copy may be left behind";
    EXPECT_EQ(content(source), "new result") << "the source is only read";
}

// A free name is placed under every policy, even the unknown value 7; an unknown value fails only
// once the name is taken. Rename takes the lowest free number: with Mix.wav and Mix(2).wav present
// it picks Mix(1).wav.
INSTANTIATE_TEST_SUITE_P(
    Policies, PlacementPolicy,
    testing::Values(
        PolicyCase{{"FreeNameOverwrite"}, {}, kIfFileExistsOverwrite, PlacementOutcome::Placed, "Mix.wav"},
        PolicyCase{{"FreeNameRename"}, {}, kIfFileExistsRename, PlacementOutcome::Placed, "Mix.wav"},
        PolicyCase{{"FreeNameKeep"}, {}, kIfFileExistsKeepExisting, PlacementOutcome::Placed, "Mix.wav"},
        PolicyCase{{"FreeNameUnknownPolicy"}, {}, 7, PlacementOutcome::Placed, "Mix.wav"},
        PolicyCase{{"OverwriteReplaces"}, {"Mix.wav"}, kIfFileExistsOverwrite, PlacementOutcome::Placed, "Mix.wav"},
        PolicyCase{{"RenameTakesTheNextFreeNumber"},
                   {"Mix.wav", "Mix(1).wav"},
                   kIfFileExistsRename,
                   PlacementOutcome::Placed,
                   "Mix(2).wav"},
        PolicyCase{{"RenameFillsAGap"}, {"Mix.wav", "Mix(2).wav"}, kIfFileExistsRename, PlacementOutcome::Placed,
                   "Mix(1).wav"},
        PolicyCase{{"KeepLeavesTheOlderFile"}, {"Mix.wav"}, kIfFileExistsKeepExisting,
                   PlacementOutcome::KeptExisting, ""},
        PolicyCase{{"UnknownPolicyFails"}, {"Mix.wav"}, 3, PlacementOutcome::Failed, ""}),
    mivotest::CaseName());

// placeOutputFile is the true-or-false form; the copy must end up with the source's mode 0640.
TEST_F(Placement, PlacedFileHasTheSourcesPermissionBits)
{
    ASSERT_EQ(::chmod(source.c_str(), 0640), 0);
    std::filesystem::create_directories(destinationFolder);
    ASSERT_TRUE(placeOutputFile(source, destination, kIfFileExistsRename));
    EXPECT_EQ(permissionBits(destination), 0640);
}

// Each call fails and adds nothing: the final listing holds only the folder made at the
// destination path.
TEST_F(Placement, MissingSourceOrFolderFails)
{
    EXPECT_FALSE(placeOutputFile(source, destination, kIfFileExistsOverwrite)) << "no destination folder";
    std::filesystem::create_directories(destinationFolder);
    EXPECT_FALSE(placeOutputFile(folder / "Temp/none.wav", destination, kIfFileExistsOverwrite));
    EXPECT_FALSE(placeOutputFile(folder / "Temp", destination, kIfFileExistsOverwrite)) << "a folder";
    std::filesystem::create_directories(destination);
    // A folder at the destination name is not replaced even under the overwrite policy.
    EXPECT_FALSE(placeOutputFile(source, destination, kIfFileExistsOverwrite)) << "a folder at the destination";
    EXPECT_EQ(folderEntries(destinationFolder), Entries{"Mix.wav"});
}

// ---------------------------------------------------------------------------
// Files that must survive

class ProtectedDestination : public Placement, public testing::WithParamInterface<std::int32_t> {};

TEST_P(ProtectedDestination, TakesTheNumberedNameWhateverThePolicy)
{
    // The destination is the source itself: overwriting would copy it onto itself, keeping would
    // let the caller remove its only copy.
    std::string placedAt;
    // With the source as destination, every policy gives Mix-abc123(1).wav beside it and the
    // source keeps its content.
    EXPECT_EQ(placeFile(source, source, GetParam(), {}, &placedAt), PlacementOutcome::Placed);
    EXPECT_EQ(placedAt, folder / "Temp/Mix-abc123(1).wav");
    EXPECT_EQ(content(placedAt), "new result");
    EXPECT_EQ(content(source), "new result");

    // A file the caller names (for instance an input of the job) is treated the same way.
    writeBytes(destination, "the user's source");
    // The file is identified by device and inode, which is what ProtectedFile receives, so any
    // path to it matches.
    struct stat status{};
    ASSERT_EQ(::stat(destination.c_str(), &status), 0);
    const ProtectedFile input = [&](dev_t device, ino_t inode) {
        return device == status.st_dev && inode == status.st_ino;
    };
    // Even under overwrite, the protected Mix.wav keeps its content and the result goes to
    // Mix(1).wav.
    EXPECT_EQ(placeFile(source, destination, GetParam(), input, &placedAt), PlacementOutcome::Placed);
    EXPECT_EQ(placedAt, folder / "Out/Mix(1).wav");
    EXPECT_EQ(content(destination), "the user's source");
}

INSTANTIATE_TEST_SUITE_P(Policies, ProtectedDestination,
                         testing::Values(kIfFileExistsOverwrite, kIfFileExistsRename, kIfFileExistsKeepExisting),
                         [](const testing::TestParamInfo<std::int32_t>& info) {
                             // Test names are built from the policy's number, as the parameter
                             // values carry no names of their own.
                             return "Policy" + std::to_string(info.param);
                         });

// Calls whose no-replace rename finds that a file appeared at its target meanwhile (the first time).
HostFileCalls callsWhereAFileAppears(const std::string& appearing)
{
    HostFileCalls calls;
    // The default call is kept and wrapped, so the rename itself still happens.
    auto real = calls.renameNoReplace;
    // The flag lives in a shared_ptr, so copies of the HostFileCalls and of the std::function
    // share it and the file appears only once.
    auto appeared = std::make_shared<bool>(false);
    calls.renameNoReplace = [real, appearing, appeared](const char* from, const char* to) {
        // Comparing the std::string with the const char* compares text, so only a rename to
        // exactly that path triggers it.
        if (!*appeared && appearing == to)
        {
            *appeared = true;
            // Written just before the real rename, so the no-replace rename finds its target
            // taken.
            writeBytes(to, "appeared meanwhile");
        }
        return real(from, to);
    };
    return calls;
}

struct RaceCase : mivotest::NamedCase
{
    std::int32_t policy;
    bool destinationExists;
    std::string appearing;   // the name a file appears at just before the rename
    PlacementOutcome outcome;
    std::string placedName;
};

class FileAppearingMeanwhile : public Placement, public testing::WithParamInterface<RaceCase> {};

TEST_P(FileAppearingMeanwhile, IsNeverReplacedExceptByOverwrite)
{
    const RaceCase& c = GetParam();
    std::filesystem::create_directories(destinationFolder);
    if (c.destinationExists)
        writeBytes(destination, "older");
    std::string placedAt;
    EXPECT_EQ(placeFile(source, destination, c.policy, {}, &placedAt,
                        callsWhereAFileAppears(destinationFolder + "/" + c.appearing)),
              c.outcome);
    if (!c.placedName.empty())
    {
        EXPECT_EQ(content(destinationFolder + "/" + c.placedName), "new result");
    }
    // Unless the result was meant to take the newcomer's name, as under overwrite, the newcomer
    // keeps its content.
    if (c.placedName != c.appearing)
    {
        EXPECT_EQ(content(destinationFolder + "/" + c.appearing), "appeared meanwhile");
    }
    if (c.destinationExists)
    {
        // The older file at Mix.wav survives in every case where it existed.
        EXPECT_EQ(content(destination), "older");
    }
    // No entry starting with a dot means no hidden temporary copy is left.
    for (const std::string& name : folderEntries(destinationFolder))
        EXPECT_NE(name.front(), '.') << name;
}

// Rename with Mix.wav present meets Mix(1).wav appearing and goes on to Mix(2).wav; from a free
// name meeting Mix.wav it takes Mix(1).wav; keep leaves the newcomer and reports KeptExisting;
// only overwrite replaces it.
INSTANTIATE_TEST_SUITE_P(
    Races, FileAppearingMeanwhile,
    testing::Values(
        RaceCase{{"RenameGoesOnCounting"}, kIfFileExistsRename, true, "Mix(1).wav", PlacementOutcome::Placed,
                 "Mix(2).wav"},
        RaceCase{{"RenameOfAFreeName"}, kIfFileExistsRename, false, "Mix.wav", PlacementOutcome::Placed,
                 "Mix(1).wav"},
        RaceCase{{"KeepKeepsTheNewcomer"}, kIfFileExistsKeepExisting, false, "Mix.wav",
                 PlacementOutcome::KeptExisting, ""},
        RaceCase{{"OverwriteReplacesIt"}, kIfFileExistsOverwrite, false, "Mix.wav", PlacementOutcome::Placed,
                 "Mix.wav"}),
    mivotest::CaseName());

struct FailureCase : mivotest::NamedCase
{
    std::int32_t policy;
    // Edits a default HostFileCalls before placement, so each case breaks one call and leaves the
    // rest real.
    std::function<void(HostFileCalls&)> breakCalls;
};

class FailedPlacement : public Placement, public testing::WithParamInterface<FailureCase> {};

TEST_P(FailedPlacement, LeavesSourceAndDestinationAsTheyWere)
{
    // An older destination exists, so every policy has a file it must leave alone.
    writeBytes(destination, "older");
    HostFileCalls calls;
    GetParam().breakCalls(calls);
    EXPECT_EQ(placeFile(source, destination, GetParam().policy, {}, nullptr, calls), PlacementOutcome::Failed);
    EXPECT_EQ(content(source), "new result");
    EXPECT_EQ(content(destination), "older");
    // Only Mix.wav is listed: a copy made before the failing step is not left behind.
    EXPECT_EQ(folderEntries(destinationFolder), Entries{"Mix.wav"}) << "no partial copy is left";
}

// The faults hit each step in turn: writing the copy, creating it, the replacing rename, the
// no-replace rename and opening the source.
INSTANTIATE_TEST_SUITE_P(
    Faults, FailedPlacement,
    testing::Values(
        FailureCase{{"CopyWriteFails"}, kIfFileExistsRename,
                    [](HostFileCalls& calls) {
                        calls.writeFile = [](int, const void*, std::size_t) -> ssize_t {
                            errno = ENOSPC;
                            return -1;
                        };
                    }},
        FailureCase{{"CopyCannotBeCreated"}, kIfFileExistsOverwrite,
                    [](HostFileCalls& calls) {
                        calls.createUniqueFile = [](char*) {
                            errno = EACCES;
                            return -1;
                        };
                    }},
        FailureCase{{"ReplacingRenameFails"}, kIfFileExistsOverwrite,
                    [](HostFileCalls& calls) {
                        calls.renameFile = [](const char*, const char*) {
                            errno = EIO;
                            return -1;
                        };
                    }},
        FailureCase{{"NoReplaceRenameFails"}, kIfFileExistsRename,
                    [](HostFileCalls& calls) {
                        calls.renameNoReplace = [](const char*, const char*) {
                            errno = EIO;
                            return -1;
                        };
                    }},
        FailureCase{{"SourceDoesNotOpen"}, kIfFileExistsRename,
                    [](HostFileCalls& calls) {
                        calls.openFile = [](const char*, int) {
                            errno = EACCES;
                            return -1;
                        };
                    }}),
    mivotest::CaseName());

// The destination folder is flushed once the copy has its name, so the name survives a power
// failure; when that flush fails the placement is not reported as stored, and the source stays.
struct SyncCase : mivotest::NamedCase
{
    std::int32_t policy;
    bool destinationExists;
    std::string placedName;
};

class FolderSync : public Placement, public testing::WithParamInterface<SyncCase> {};

TEST_P(FolderSync, FollowsTheRenameAndItsFailureIsReported)
{
    const SyncCase& c = GetParam();
    std::filesystem::create_directories(destinationFolder);
    if (c.destinationExists)
        writeBytes(destination, "older");
    // Both passes run in the same folder, the failing one first.
    for (const bool syncFails : {true, false})
    {
        SCOPED_TRACE(syncFails ? "sync fails" : "sync works");
        HostFileCalls calls;
        Entries synced;  // the folders flushed, each with whether the new name was there by then
        // Records each folder flushed and whether the placed name already held the new result at
        // that moment, which shows the flush comes after the rename.
        calls.syncFolder = [&](const char* folder) {
            synced.push_back(folder + std::string(content(destinationFolder + "/" + c.placedName) == "new result"
                                                      ? " after the rename"
                                                      : " before it"));
            if (syncFails)
            {
                errno = EIO;
                return -1;
            }
            return 0;
        };
        // A failed flush turns the outcome into Failed though the rename has already happened.
        EXPECT_EQ(placeFile(source, destination, c.policy, {}, nullptr, calls),
                  syncFails ? PlacementOutcome::Failed : PlacementOutcome::Placed);
        // Exactly one folder is flushed, the destination folder, and only after the rename.
        EXPECT_EQ(synced, Entries{destinationFolder + " after the rename"});
        EXPECT_EQ(content(source), "new result");
        if (syncFails)
            std::filesystem::remove(destinationFolder + "/" + c.placedName);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Policies, FolderSync,
    testing::Values(SyncCase{{"NewName"}, kIfFileExistsRename, false, "Mix.wav"},
                    SyncCase{{"NumberedName"}, kIfFileExistsRename, true, "Mix(1).wav"},
                    SyncCase{{"Overwrite"}, kIfFileExistsOverwrite, true, "Mix.wav"}),
    mivotest::CaseName());

// ---------------------------------------------------------------------------
// Free names

TEST(UniqueFileName, IsEmptyForAFreeNameElseTheFirstFreeNumber)
{
    TempFolder folder;
    // uniqueFileName returns "" for a free name, else the path with the first free number.
    EXPECT_EQ(uniqueFileName(folder / "Mix.wav"), "");
    writeBytes(folder / "Mix.wav", "");
    EXPECT_EQ(uniqueFileName(folder / "Mix.wav"), folder / "Mix(1).wav");
    writeBytes(folder / "Mix(1).wav", "");
    EXPECT_EQ(uniqueFileName(folder / "Mix.wav"), folder / "Mix(2).wav");
    writeBytes(folder / "Mix.L.wav", "");
    // Only the last extension follows the number: Mix.L.wav gives Mix.L(1).wav.
    EXPECT_EQ(uniqueFileName(folder / "Mix.L.wav"), folder / "Mix.L(1).wav");
    writeBytes(folder / "Notes", "");
    // A name without extension takes the number at its end.
    EXPECT_EQ(uniqueFileName(folder / "Notes"), folder / "Notes(1)");
}

// Where "(n)" goes in a name: before its extension, at the end of a name without one, whatever dots
// its stem holds.
struct NumberingCase : mivotest::NamedCase
{
    std::string file;
    std::size_t extensionBytes;
    std::string numbered;  // the first free "(n)" name while name is taken
};

class NextFreeNumber : public testing::TestWithParam<NumberingCase> {};

TEST_P(NextFreeNumber, PutsTheNumberBeforeTheExtensionOnly)
{
    const NumberingCase& c = GetParam();
    TempFolder folder;
    writeBytes(folder / c.file, "");
    std::string name;
    // nextFreeNumber starts counting at the given 1 and returns the number it took, writing the
    // full path into name; extensionBytes is kExtensionOfName to find the extension from the name,
    // or a byte count.
    EXPECT_EQ(nextFreeNumber(folder / c.file, 1, name, c.extensionBytes), 1);
    EXPECT_EQ(name, folder / c.numbered);
}

// A leading dot does not start an extension: .profile gives .profile(1). Output names carry dots
// inside their loudness values, so their extension length is given: 4 keeps .wav after the number,
// 0 puts the number at the very end.
INSTANTIATE_TEST_SUITE_P(
    Names, NextFreeNumber,
    testing::Values(NumberingCase{{"Extension"}, "Mix.wav", kExtensionOfName, "Mix(1).wav"},
                    NumberingCase{{"DotInTheStem"}, "Mix.L.wav", kExtensionOfName, "Mix.L(1).wav"},
                    NumberingCase{{"NoExtension"}, "Notes", kExtensionOfName, "Notes(1)"},
                    NumberingCase{{"Dotfile"}, ".profile", kExtensionOfName, ".profile(1)"},
                    NumberingCase{{"DotfileWithExtension"}, ".Mix.wav", kExtensionOfName, ".Mix(1).wav"},
                    NumberingCase{{"OutputWithExtension"}, "Mix_INT-23.0_LRA5.4.wav", 4,
                                  "Mix_INT-23.0_LRA5.4(1).wav"},
                    NumberingCase{{"OutputWithoutExtension"}, "_warning_NoExt_INT-24.0_LRA2.3", 0,
                                  "_warning_NoExt_INT-24.0_LRA2.3(1)"},
                    NumberingCase{{"DotfileOutputWithoutExtension"}, ".Mix_INT-24.0_LRA2.3", 0,
                                  ".Mix_INT-24.0_LRA2.3(1)"}),
    mivotest::CaseName());

} // namespace
