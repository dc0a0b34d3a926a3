// The desktop's chooser program: what it is started with, what comes back, a cancelled run, and
// no chooser installed at all.

#include "ProgramFileChooser.h"

#include "FakePrograms.h"
#include "IGuiWait.h"
#include "NamedCase.h"
#include "ScriptedMessageBox.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

namespace {

using desktoptest::FakePrograms;
using mivodesktop::FileChooserMode;
using mivodesktop::FileChooserRequest;
using mivodesktop::MessageBoxKind;
using mivodesktop::ProgramFileChooser;
using testing::ElementsAre;
using testing::IsEmpty;

// A title and a folder a shell would take apart or run.
const std::string kTitle = "Select files; $(touch pwned) 'x'";

// Each test gets its own FakePrograms, which installs a program by name with a shell body and
// reports the arguments it was started with. Each test also gets a scripted message box whose
// shown messages the tests inspect.
class Chooser : public testing::Test {
protected:
    // The default folder has a blank in it, so the tests can see that it reaches the program
    // inside one argument and is not split.
    std::vector<std::string> choose(FileChooserMode mode, const std::string& initialFolder = "/srv/audio in")
    {
        return chooser.choose(FileChooserRequest{kTitle, initialFolder, mode});
    }

    FakePrograms programs;
    mivodesktop::PlainGuiWait wait;
    mivodesktop::ScriptedMessageBox box;
    // Declared after wait and box, so both exist when the chooser takes them; the string is the
    // caption of the warning it shows when no chooser program is found.
    ProgramFileChooser chooser{wait, box, "Mv6n Sonequal - Warning"};
};

// Zenity prints one chosen path per line, and the result keeps them in order. The printed "$(x)"
// stays literal text in the second path.
TEST_F(Chooser, ZenityChoosesTwoFilesAndGetsEveryArgumentAsItIs)
{
    programs.install("zenity", "printf '/srv/audio in/Mix.L.wav\\n/srv/audio in/$(x).wav\\n'");
    EXPECT_THAT(choose(FileChooserMode::OpenFiles), ElementsAre("/srv/audio in/Mix.L.wav", "/srv/audio in/$(x).wav"));
    // OpenFiles adds --multiple and a newline separator. The title goes unchanged into one
    // --title= argument, and the folder gets a trailing slash: "/srv/audio in" becomes
    // "--filename=/srv/audio in/".
    EXPECT_THAT(programs.arguments("zenity"),
                testing::Optional(ElementsAre("--file-selection", "--title=" + kTitle, "--multiple", "--separator=\n",
                                              "--filename=/srv/audio in/")));
    // No file named pwned appears in the working folder, so neither the title nor the output was
    // run as a command.
    EXPECT_FALSE(std::filesystem::exists("pwned"));
    EXPECT_THAT(box.getShown(), IsEmpty());
}

TEST_F(Chooser, ZenityChoosesOneFolder)
{
    programs.install("zenity", "printf '/srv/watch\\n'");
    // ChooseFolder sends --directory in place of --multiple and the separator, and "/srv" becomes
    // "--filename=/srv/".
    EXPECT_THAT(choose(FileChooserMode::ChooseFolder, "/srv"), ElementsAre("/srv/watch"));
    EXPECT_THAT(programs.arguments("zenity"),
                testing::Optional(ElementsAre("--file-selection", "--title=" + kTitle, "--directory", "--filename=/srv/")));
}

TEST_F(Chooser, ARelativeFolderIsMadeAbsoluteSoItCannotReadAsAnOption)
{
    // The run fails on purpose; only the arguments are checked here.
    programs.install("zenity", "exit 1");
    choose(FileChooserMode::ChooseFolder, "-rf");
    // "-rf" is joined to the working folder, so the argument after --filename= begins with "/" and
    // not with a dash.
    const std::string absolute = (std::filesystem::current_path() / "-rf").string();
    EXPECT_THAT(programs.arguments("zenity"),
                testing::Optional(ElementsAre("--file-selection", "--title=" + kTitle, "--directory",
                                              "--filename=" + absolute + "/")));
}

TEST_F(Chooser, KdialogServesWhenZenityIsMissing)
{
    // Only kdialog is installed, so the chooser falls back to it.
    programs.install("kdialog", "printf '/srv/a.wav\\n/srv/b.wav\\n'");
    EXPECT_THAT(choose(FileChooserMode::OpenFiles), ElementsAre("/srv/a.wav", "/srv/b.wav"));
    // Unlike zenity, kdialog gets the title as its own argument, the folder without a trailing
    // slash and an empty argument before --multiple.
    EXPECT_THAT(programs.arguments("kdialog"),
                testing::Optional(ElementsAre("--title", kTitle, "--getopenfilename", "/srv/audio in", "", "--multiple",
                                              "--separate-output")));
}

struct CancelCase : mivotest::NamedCase {
    // The shell body the fake zenity runs.
    std::string body;
};

class CancelledChooser : public Chooser, public testing::WithParamInterface<CancelCase> {};

// A non-zero exit or a death by signal counts as a cancel: the result is empty and no message is
// shown.
TEST_P(CancelledChooser, GivesNothing)
{
    programs.install("zenity", GetParam().body);
    EXPECT_THAT(choose(FileChooserMode::OpenFiles), IsEmpty());
    EXPECT_THAT(box.getShown(), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Table, CancelledChooser,
                         testing::Values(CancelCase{{"CancelButton"}, "exit 1"},
                                         // What a program that failed printed is no choice.
                                         CancelCase{{"FailureAfterOutput"}, "printf '/srv/a.wav\\n'; exit 5"},
                                         CancelCase{{"KilledBySignal"}, "kill -9 $$"}),
                         mivotest::CaseName());

// With no program installed, the result is empty and exactly one Ok box appears, with the caption
// given to the constructor and kMissingText.
TEST_F(Chooser, NoChooserInstalledSaysSoAndGivesNothing)
{
    EXPECT_THAT(choose(FileChooserMode::OpenFiles), IsEmpty());
    ASSERT_EQ(box.getShown().size(), 1u);
    EXPECT_EQ(box.getShown()[0].caption, "Mv6n Sonequal - Warning");
    EXPECT_EQ(box.getShown()[0].text, ProgramFileChooser::kMissingText);
    EXPECT_EQ(box.getShown()[0].kind, MessageBoxKind::Ok);
}

} // namespace
