// Joining paths, the default folders, creating folders and probing them for new files.
#include "HostFolders.h"

#include "HostHome.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace {

// ---------------------------------------------------------------------------
// appendPathElement

struct JoinCase
{
    std::string name;
    std::string path;
    std::string element;
    std::string expected;
};

// Makes googletest print only the case's name for a failing parameter, not the raw bytes of the
// struct.
void PrintTo(const JoinCase& c, std::ostream* out)
{
    *out << c.name;
}

class PathJoin : public testing::TestWithParam<JoinCase>
{
};

TEST_P(PathJoin, PutsOneSeparatorBetween)
{
    const JoinCase& c = GetParam();
    std::string path = c.path;
    // appendPathElement changes path in place, so a copy of the case's path is joined.
    appendPathElement(path, c.element);
    EXPECT_EQ(path, c.expected);
}

// Runs of separators on either side of the join become one, and a separator at the end of the
// element is kept. An empty path yields the element alone, and an empty element leaves the path
// unchanged. Non-ASCII bytes pass through untouched.
const JoinCase kJoinCases[] = {
    {"Plain", "/a/b", "c", "/a/b/c"},
    {"SeparatorAtTheEnd", "/a/b/", "c", "/a/b/c"},
    {"SeparatorsAtBothSides", "/a/b//", "//c", "/a/b/c"},
    {"Root", "/", "c", "/c"},
    {"Relative", "a", "b.wav", "a/b.wav"},
    {"EmptyPath", "", "c", "c"},
    {"EmptyElement", "/a/b", "", "/a/b"},
    {"ElementWithSeparatorAtTheEnd", "/a", "b/", "/a/b/"},
    {"Utf8Bytes", "/Größe", "é", "/Größe/é"},
};

// Each instantiation is named after its case, so case names must be unique and made only of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(Paths, PathJoin, testing::ValuesIn(kJoinCases),
                         [](const testing::TestParamInfo<JoinCase>& info) { return info.param.name; });

// ---------------------------------------------------------------------------
// Default and settings folders.

using HostFoldersAtHome = HostHome;

TEST_F(HostFoldersAtHome, DefaultFoldersLieInDocumentsUnderTheMakerAndMvn)
{
    // The home folder comes from the fixture's environment variable, so the default folders are
    // resolved under the temporary home.
    EXPECT_EQ(defaultFolder("Source"), defaultFolderPath("Source"));
    EXPECT_EQ(defaultFolder("Destination"), home / "Documents/Brannock/Mvn/Destination");
    EXPECT_EQ(settingsFolder(), home / ".config/Brannock/Mv6n");

    // A user-dirs file that moves the documents folder to a localized name, with $HOME expanded,
    // moves the default folders with it. The settings folder is unaffected by this.
    writeBytes(home / ".config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n");
    EXPECT_EQ(defaultFolder("Temp"), home / "Dokumente/Brannock/Mvn/Temp");
    // Only the maker's folder is shared between settings and documents: "Mv6n" against "Mvn".
    EXPECT_EQ(settingsFolder(), home / ".config/Brannock/Mv6n");
}

// ---------------------------------------------------------------------------
// createFolder

TEST_F(HostFoldersAtHome, OwnerOnlyCreationGivesEveryNewLevelMode0700AndLeavesExistingOnes)
{
    // The parent is made beforehand with 0755 to show that createFolder leaves an existing level's
    // mode alone.
    ASSERT_EQ(::mkdir((home / "existing").c_str(), 0755), 0);

    // true asks for owner-only creation; every level it has to make, from a down to c, gets 0700.
    EXPECT_TRUE(createFolder(home / "existing/a/b/c", true));

    EXPECT_EQ(permissionBits(home / "existing"), 0755);
    for (const char* level : {"existing/a", "existing/a/b", "existing/a/b/c"})
        EXPECT_EQ(permissionBits(home / level), 0700) << level;
}

TEST_F(HostFoldersAtHome, PlainCreationFollowsTheUmask)
{
    // The umask is fixed at 022 so that the expected mode, 0777 & ~022 = 0755, is known. It is
    // restored before any assertion can return early. The path with a doubled and a trailing
    // separator still makes both x and x/y.
    const mode_t previous = ::umask(022);
    const bool created = createFolder(home / "x//y/", false);
    ::umask(previous);

    EXPECT_TRUE(created);
    EXPECT_EQ(permissionBits(home / "x"), 0755);
    EXPECT_EQ(permissionBits(home / "x/y"), 0755);
}

TEST_F(HostFoldersAtHome, CreationReportsWhetherTheFolderIsThere)
{
    writeBytes(home / "file", "x");

    // The result says whether a folder stands at the path afterwards. An existing folder gives
    // true; a file at the path or on the way, or an empty path, gives false. The file's bytes are
    // left unchanged.
    EXPECT_TRUE(createFolder(home.path(), true)) << "an existing folder";
    EXPECT_FALSE(createFolder(home / "file", false)) << "a file in its place";
    EXPECT_FALSE(createFolder(home / "file/below", true)) << "a file on the way";
    EXPECT_FALSE(createFolder("", true));
    EXPECT_EQ(fileBytes(home / "file"), "x");
}

// ---------------------------------------------------------------------------
// probeFolderWritable

TEST_F(HostFoldersAtHome, ProbeOfSomethingOtherThanAFolderGivesMinusOne)
{
    writeBytes(home / "file", "x");
    // Anything that is not an existing folder gives kFolderMissing: a file, a missing path, a path
    // through a file, or an empty path.
    EXPECT_EQ(probeFolderWritable(home / "file"), kFolderMissing);
    EXPECT_EQ(probeFolderWritable(home / "missing"), kFolderMissing);
    EXPECT_EQ(probeFolderWritable(home / "file/below"), kFolderMissing);
    EXPECT_EQ(probeFolderWritable(""), kFolderMissing);
}

TEST_F(HostFoldersAtHome, ProbeOfAWritableFolderLeavesNothingAndTouchesNoFileOfTheUser)
{
    writeBytes(home / "tmp.txt", "the user's own notes");
    const std::vector<std::string> before = folderEntries(home.path());

    // The probe is run twice, the second time with a trailing separator, to show the separator
    // does not matter.
    EXPECT_EQ(probeFolderWritable(home.path()), kFolderWritable);
    EXPECT_EQ(probeFolderWritable(home.path() + "/"), kFolderWritable);

    // The unchanged entry list shows the probe removes whatever it made. The untouched notes file
    // shows it never writes to an existing file such as one named tmp.txt.
    EXPECT_EQ(folderEntries(home.path()), before);
    EXPECT_EQ(fileBytes(home / "tmp.txt"), "the user's own notes");
}

TEST_F(HostFoldersAtHome, ProbeWhoseFileCannotBeCreatedGivesMinusTwo)
{
    std::string probedTemplate;
    HostFileCalls calls;
    // Unnamed-file creation fails with EOPNOTSUPP, so the probe falls back to creating a uniquely
    // named file. That fails with EACCES, which makes the folder not writable.
    calls.createUnnamedFile = [](const char*) {
        errno = EOPNOTSUPP;
        return -1;
    };
    calls.createUniqueFile = [&probedTemplate](char* pathTemplate) {
        probedTemplate = pathTemplate;
        errno = EACCES;
        return -1;
    };

    EXPECT_EQ(probeFolderWritable(home.path(), calls), kFolderNotWritable);
    // rfind(..., 0) == 0 is a prefix test: the template handed to createUniqueFile must lie
    // directly in the probed folder.
    EXPECT_EQ(probedTemplate.rfind(home.path() + "/", 0), 0u) << probedTemplate;
    EXPECT_TRUE(folderEntries(home.path()).empty());
}

// A folder that lets files be created but not removed: the probe leaves nothing there where the
// system has files without a name; elsewhere the probe file stays, and standard error says so
// once for the folder, however often it is probed.
struct ProbeCase
{
    const char* name;
    // The test keeps the real unnamed-file call for 0; any other value makes that call fail with
    // this errno.
    int unnamedError;  // 0: files without a name work
    // The number of files expected in the folder after two probes.
    std::size_t leftBehind;
    // Whether exactly one warning line is expected on standard error.
    bool told;
};

class ProbeWithoutRemoval : public HostFoldersAtHome, public testing::WithParamInterface<ProbeCase>
{
};

TEST_P(ProbeWithoutRemoval, LeavesNothingOrSaysOnceThatTheProbeStays)
{
    const ProbeCase& c = GetParam();
    HostFileCalls calls;
    if (c.unnamedError != 0) {
        calls.createUnnamedFile = [error = c.unnamedError](const char*) {
            errno = error;
            return -1;
        };
    }
    // Removal always fails with EPERM, so any named probe file stays where it was made.
    calls.removeFile = [](const char*) {
        errno = EPERM;
        return -1;
    };
    const std::string folder = home / c.name;
    std::filesystem::create_directories(folder);

    // Standard error is captured around both probes so that a warning repeated by the second probe
    // would show.
    testing::internal::CaptureStderr();
    EXPECT_EQ(probeFolderWritable(folder, calls), kFolderWritable);
    EXPECT_EQ(probeFolderWritable(folder, calls), kFolderWritable);
    const std::string said = testing::internal::GetCapturedStderr();

    const std::vector<std::string> left = folderEntries(folder);
    // With working unnamed files nothing is left. Otherwise each of the two probes leaves one
    // named file, giving two.
    EXPECT_EQ(left.size(), c.leftBehind);
    if (!c.told) {
        EXPECT_EQ(said, "");
        return;
    }
    // One line, naming one of the files left.
    const std::string start = "MivoHost: the write test file " + folder + "/";
    ASSERT_EQ(said.rfind(start, 0), 0u) << said;
    // The file name is the text between the prefix and the next blank. For example,
    // "…/NoUnnamed/abc cannot be removed…" gives "abc", which must be one of the files left.
    const std::string named = said.substr(start.size(), said.find(' ', start.size()) - start.size());
    EXPECT_NE(std::find(left.begin(), left.end(), named), left.end()) << said;
    // The rest must match exactly, with the EPERM message and a single final newline. A second
    // line from the second probe would make this fail.
    EXPECT_EQ(said.substr(start.size() + named.size()), " cannot be removed (Operation not permitted) and stays in " +
                                                             folder + "; further tests of this folder may leave more\n");
}

// EOPNOTSUPP and EISDIR from unnamed creation both lead to the named fallback, and each then
// leaves two files and one warning.
INSTANTIATE_TEST_SUITE_P(Systems, ProbeWithoutRemoval,
                         testing::Values(ProbeCase{"Unnamed", 0, 0, false},
                                         ProbeCase{"NoUnnamed", EOPNOTSUPP, 2, true},
                                         ProbeCase{"NoUnnamedOnThisFileSystem", EISDIR, 2, true}),
                         [](const testing::TestParamInfo<ProbeCase>& info) { return std::string(info.param.name); });

} // namespace
