// Showing a folder in the file manager: xdg-open gets the path as one absolute argument.

#include "Reveal.h"

#include "FakePrograms.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

namespace {

using desktoptest::FakePrograms;
using testing::ElementsAre;

// Blanks, $(...) and the semicolon all reach xdg-open inside one argument, and the call reports
// success.
TEST(Reveal, XdgOpenGetsThePathAsOneArgument)
{
    FakePrograms programs;
    programs.install("xdg-open", "");
    EXPECT_TRUE(mivodesktop::revealInFileManager("/srv/audio in/$(touch pwned); x"));
    EXPECT_THAT(programs.arguments("xdg-open"), testing::Optional(ElementsAre("/srv/audio in/$(touch pwned); x")));
}

// "--help" is relative, so it is joined to the working folder and xdg-open sees a path starting
// with "/".
TEST(Reveal, ARelativePathIsMadeAbsoluteSoItCannotReadAsAnOption)
{
    FakePrograms programs;
    programs.install("xdg-open", "");
    EXPECT_TRUE(mivodesktop::revealInFileManager("--help"));
    EXPECT_THAT(programs.arguments("xdg-open"),
                testing::Optional(ElementsAre((std::filesystem::current_path() / "--help").string())));
}

// The call fails when no xdg-open is installed, and also for an empty path even once xdg-open is
// installed.
TEST(Reveal, FailsWithoutXdgOpenOrWithoutAPath)
{
    FakePrograms programs;
    EXPECT_FALSE(mivodesktop::revealInFileManager("/srv"));
    programs.install("xdg-open", "");
    EXPECT_FALSE(mivodesktop::revealInFileManager(""));
}

} // namespace
