// The X clipboard as other programs see it: xclip reads what the program put there, in each kind
// of text it offers, and the program reads what xclip put there.

#include "TopLevelFixture.h"
#include "XcbClipboard.h"

#include "NamedCase.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace {

using mivokit::XcbClipboard;

const std::string kText = "Loudness \xe2\x80\x93 Gr\xc3\xbc\xc3\x9f" "e\nsecond line\n"; // an en dash, ü, ß

class Clipboard : public testing::Test {
protected:
    void SetUp() override { ASSERT_NE(clipboard, nullptr) << "no X server: these tests run under run-under-xvfb.sh"; }

    // Runs xclip with `arguments` on a thread of its own and serves the clipboard until xclip's
    // output ends.
    std::string xclipOutput(const std::vector<std::string>& arguments)
    {
        std::vector<std::string> all{"-selection", "clipboard"};
        all.insert(all.end(), arguments.begin(), arguments.end());
        std::string output;
        std::atomic<bool> done{false};
        std::thread reader([&] {
            guitest::ChildProcess xclip("xclip", all);
            output = xclip.readToEnd();
            xclip.wait();
            done = true;
        });
        while (!done) {
            mivokit::XcbEventSource* sources[] = {clipboard.get()};
            mivokit::waitForEvents(sources, 10);
            clipboard->pump();
        }
        reader.join();
        return output;
    }

    // Reads the clipboard until it holds `expected` (the other program needs a moment to take it).
    std::optional<std::string> readUntil(const std::string& expected)
    {
        std::optional<std::string> text;
        const auto deadline = std::chrono::steady_clock::now() + guitest::kPatience;
        while (std::chrono::steady_clock::now() < deadline) {
            text = clipboard->getText();
            if (text == expected) {
                break;
            }
        }
        return text;
    }

    std::unique_ptr<XcbClipboard> clipboard = XcbClipboard::open();
};

struct ReadCase : mivotest::NamedCase {
    std::vector<std::string> xclipArguments;
    std::string output;
};

class ClipboardRead : public Clipboard, public testing::WithParamInterface<ReadCase> {};

TEST_P(ClipboardRead, XclipGetsTheTextInTheKindItAsks)
{
    ASSERT_TRUE(clipboard->setText(kText));
    EXPECT_TRUE(clipboard->ownsSelection());
    EXPECT_EQ(xclipOutput(GetParam().xclipArguments), GetParam().output);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ClipboardRead,
    testing::Values(ReadCase{{"Default"}, {"-o"}, kText},
                    ReadCase{{"Utf8String"}, {"-o", "-t", "UTF8_STRING"}, kText},
                    // Latin-1 holds ü and ß but no en dash.
                    ReadCase{{"Latin1String"}, {"-o", "-t", "STRING"}, "Loudness ? Gr\xfc\xdf" "e\nsecond line\n"},
                    ReadCase{{"Targets"}, {"-o", "-t", "TARGETS"}, "TARGETS\nUTF8_STRING\nSTRING\n"}),
    mivotest::CaseName());

TEST_F(Clipboard, ReadsWhatAnotherProgramPutThere)
{
    ASSERT_TRUE(clipboard->setText("ours"));
    guitest::ChildProcess xclip("xclip", {"-selection", "clipboard", "-i", "-quiet"});
    ASSERT_TRUE(xclip.isRunning());
    xclip.writeLine("Mix \xe2\x80\x93 final");
    xclip.closeInput();
    EXPECT_EQ(readUntil("Mix \xe2\x80\x93 final\n"), "Mix \xe2\x80\x93 final\n");
    EXPECT_FALSE(clipboard->ownsSelection()) << "the other program took the clipboard";
}

TEST_F(Clipboard, ReadsLatin1WhenTheOwnerOffersNothingElse)
{
    guitest::ChildProcess xclip("xclip", {"-selection", "clipboard", "-t", "STRING", "-i", "-quiet"});
    ASSERT_TRUE(xclip.isRunning());
    xclip.writeLine("Gr\xfc\xdf");
    xclip.closeInput();
    EXPECT_EQ(readUntil("Gr\xc3\xbc\xc3\x9f\n"), "Gr\xc3\xbc\xc3\x9f\n");
}

TEST_F(Clipboard, AnEmptyClipboardGivesNothingAtOnce)
{
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(clipboard->getText(), std::nullopt);
    EXPECT_LT(std::chrono::steady_clock::now() - start, XcbClipboard::kReadTimeout) << "no owner answers at once";
}

} // namespace
