// Where the shell folders land under the XDG conventions, and how MIVOHOST_HOME moves them.
#include "ShellFolders.h"

#include "ScopedEnvironment.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>

namespace {

// A home folder of our own and none of the variables that move the folders.
class ShellFolders : public testing::Test
{
protected:
    // The constructor clears the variable named by kMivoHomeVariable, XDG_CONFIG_HOME,
    // XDG_RUNTIME_DIR and TMPDIR, and points HOME at a fresh temporary folder. Every test
    // therefore starts from the defaults, whatever the machine's environment holds, and sets only
    // the variables it exercises.
    ShellFolders()
    {
        for (const char* name : {kMivoHomeVariable, "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR", "TMPDIR"})
            environment.unset(name);
        environment.set("HOME", home.path());
    }

    // Declared before environment, so it is built first and destroyed last, because members are
    // destroyed in reverse order of declaration.
    TempFolder home;
    ScopedEnvironment environment;
};

// The fresh home holds no user-dirs.dirs, so the default name Documents applies.
TEST_F(ShellFolders, WithoutXdgVariablesBothRootsLieInHome)
{
    EXPECT_EQ(homeFolder(), home.path());
    EXPECT_EQ(commonDocumentsFolder(), home / ".config");
    EXPECT_EQ(documentsFolder(), home / "Documents");
}

// Example: HOME set to "<home>///" still gives "<home>", and the derived .config path has a single
// separator before it.
TEST_F(ShellFolders, SeparatorsAtTheEndOfHomeAreDropped)
{
    environment.set("HOME", home.path() + "///");
    EXPECT_EQ(homeFolder(), home.path());
    EXPECT_EQ(commonDocumentsFolder(), home / ".config");
}

// Both files are written so that the test passes only if user-dirs.dirs is read from
// XDG_CONFIG_HOME; the copy under .config names Wrong.
TEST_F(ShellFolders, XdgConfigHomeMovesCommonDocumentsAndIsWhereUserDirsAreRead)
{
    environment.set("XDG_CONFIG_HOME", home / "cfg");
    writeBytes(home / "cfg/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n");
    writeBytes(home / ".config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Wrong\"\n");

    EXPECT_EQ(commonDocumentsFolder(), home / "cfg");
    EXPECT_EQ(documentsFolder(), home / "Papers");
}

// A relative value is not resolved against anything; it falls back to HOME/.config.
TEST_F(ShellFolders, RelativeXdgConfigHomeIsIgnored)
{
    environment.set("XDG_CONFIG_HOME", "cfg");
    EXPECT_EQ(commonDocumentsFolder(), home / ".config");
}

// The user-dirs.dirs under XDG_CONFIG_HOME names /elsewhere, so the Documents expectation fails if
// that file is still read once the home is moved.
TEST_F(ShellFolders, MivoHomeMovesBothRootsAndHidesHomeAndXdgConfigHome)
{
    TempFolder moved;
    environment.set(kMivoHomeVariable, moved.path());
    environment.set("XDG_CONFIG_HOME", home / "cfg");
    writeBytes(home / "cfg/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"/elsewhere\"\n");

    EXPECT_EQ(homeFolder(), moved.path());
    EXPECT_EQ(commonDocumentsFolder(), moved / ".config");
    EXPECT_EQ(documentsFolder(), moved / "Documents");

    // "$HOME" in the moved user-dirs.dirs is the moved home too.
    writeBytes(moved / ".config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n");
    EXPECT_EQ(documentsFolder(), moved / "Dokumente");
}

// The trailing separator is dropped and the relative value is joined to the current directory, so
// the expected path is built from std::filesystem::current_path.
TEST_F(ShellFolders, RelativeMivoHomeIsCompletedAgainstTheCurrentDirectory)
{
    environment.set(kMivoHomeVariable, "relative/home/");
    const std::string expected = (std::filesystem::current_path() / "relative/home").string();
    EXPECT_EQ(homeFolder(), expected);
    EXPECT_EQ(commonDocumentsFolder(), expected + "/.config");
}

// An empty value behaves like an absent one and leaves HOME/.config in place.
TEST_F(ShellFolders, EmptyMivoHomeCountsAsUnset)
{
    environment.set(kMivoHomeVariable, "");
    EXPECT_EQ(commonDocumentsFolder(), home / ".config");
}

// ---------------------------------------------------------------------------
// Lines of user-dirs.dirs.

struct UserDirsCase
{
    // Also the gtest case name through the instantiation's lambda, so it must be unique and use
    // only letters, digits and underscores.
    std::string name;
    std::string fileText;
    std::string expected;  // relative to home unless it starts with "/"
};

// Lets gtest show a failing case by its name instead of dumping the struct.
void PrintTo(const UserDirsCase& c, std::ostream* out)
{
    *out << c.name;
}

class UserDirsFile : public ShellFolders, public testing::WithParamInterface<UserDirsCase>
{
};

TEST_P(UserDirsFile, GivesTheDocumentsFolder)
{
    const UserDirsCase& c = GetParam();
    writeBytes(home / ".config/user-dirs.dirs", c.fileText);
    // An empty expected stands for home itself, as in HomeItself; a leading "/" marks an absolute
    // path taken as it is; anything else is joined to home. The value "Documents" therefore marks
    // a file whose line was refused or skipped, so the default applies.
    const std::string expected = c.expected.empty()            ? home.path()
                                 : c.expected.starts_with("/") ? c.expected
                                                               : home / c.expected;
    EXPECT_EQ(documentsFolder(), expected);
}

// LaterLineWins shows that the last accepted line counts. RefusedLineKeepsAnEarlierValue shows
// that a refused line leaves the earlier accepted value rather than resetting to the default.
const UserDirsCase kUserDirsCases[] = {
    {"RelativeToHome", "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n", "Dokumente"},
    {"Absolute", "XDG_DOCUMENTS_DIR=\"/srv/papers/\"\n", "/srv/papers"},
    {"AmongOtherKindsAndComments",
     "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
     "XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\nXDG_MUSIC_DIR=\"$HOME/Music\"\n",
     "Docs"},
    {"BlanksAroundTheEqualsSign", "\t XDG_DOCUMENTS_DIR \t= \"$HOME/Docs\"\n", "Docs"},
    {"EscapedQuoteAndBackslash", "XDG_DOCUMENTS_DIR=\"$HOME/My \\\"Docs\\\" \\\\ 2\"\n", "My \"Docs\" \\ 2"},
    {"Utf8Name", "XDG_DOCUMENTS_DIR=\"$HOME/Документы\"\n", "Документы"},
    {"HomeItself", "XDG_DOCUMENTS_DIR=\"$HOME/\"\n", ""},
    {"LaterLineWins", "XDG_DOCUMENTS_DIR=\"$HOME/First\"\nXDG_DOCUMENTS_DIR=\"$HOME/Second\"\n", "Second"},
    {"NoFinalNewline", "XDG_DOCUMENTS_DIR=\"$HOME/Docs\"", "Docs"},
    {"CommentedOut", "# XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n", "Documents"},
    {"OnlyOtherKinds", "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n", "Documents"},
    {"LongerNameWithTheSamePrefix", "XDG_DOCUMENTS_DIRS=\"$HOME/Docs\"\n", "Documents"},
    {"RelativeValueIsRefused", "XDG_DOCUMENTS_DIR=\"Docs\"\n", "Documents"},
    {"HomeWithoutSeparatorIsRefused", "XDG_DOCUMENTS_DIR=\"$HOMEDocs\"\n", "Documents"},
    {"UnquotedValueIsRefused", "XDG_DOCUMENTS_DIR=$HOME/Docs\n", "Documents"},
    {"UnclosedQuoteIsRefused", "XDG_DOCUMENTS_DIR=\"$HOME/Docs\n", "Documents"},
    {"RefusedLineKeepsAnEarlierValue", "XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\nXDG_DOCUMENTS_DIR=\"Docs2\"\n", "Docs"},
    {"EmptyFile", "", "Documents"},
};

INSTANTIATE_TEST_SUITE_P(Lines, UserDirsFile, testing::ValuesIn(kUserDirsCases),
                         [](const testing::TestParamInfo<UserDirsCase>& info) { return info.param.name; });

// ---------------------------------------------------------------------------
// The temporary folder.

TEST_F(ShellFolders, TemporaryFolderPrefersTheRuntimeFolderThenTmpdirThenTmp)
{
    // Each step sets one more variable, and the first usable source wins: an absolute
    // XDG_RUNTIME_DIR, then TMPDIR, then /tmp. TMPDIR's trailing "/" is dropped in the result.
    EXPECT_EQ(temporaryFolder(), "/tmp");

    environment.set("TMPDIR", home / "tmp/");
    EXPECT_EQ(temporaryFolder(), home / "tmp");

    environment.set("XDG_RUNTIME_DIR", home / "run");
    EXPECT_EQ(temporaryFolder(), home / "run");

    // TMPDIR is still set from the step above, so the relative runtime value gives way to it
    // rather than to /tmp.
    environment.set("XDG_RUNTIME_DIR", "run");
    EXPECT_EQ(temporaryFolder(), home / "tmp") << "a relative runtime folder is ignored";

    environment.set(kMivoHomeVariable, home / "moved");
    EXPECT_EQ(temporaryFolder(), home / "tmp") << "MIVOHOST_HOME does not move it";
}

} // namespace
