// Files dragged onto a program's top-level window by another program, over XDND: what arrives,
// where, and when the target or the list refuses.

#include "NamedCase.h"
#include "TopLevelFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>

using guitest::TopLevelWindow;
using mivokit::CPoint;
using mivokit::DragOperation;
using testing::ElementsAre;
using testing::IsEmpty;

namespace {

class Drops : public TopLevelWindow {
protected:
    struct Outcome {
        std::string verdict; // what the source printed last
        int exitStatus;
        // With `reportActions`: the action each answer of the target named, as the source printed
        // it ("status XdndActionCopy", "finished XdndActionCopy").
        std::vector<std::string> actions;
    };

    // Drags `uris` with xdnd_drop onto the window under (x, y) of `over`, pumping the frame until
    // the source has its answer.
    Outcome drop(xcb_window_t over, int x, int y, const std::vector<std::string>& uris,
                 bool reportActions = false)
    {
        std::vector<std::string> arguments{std::to_string(over), std::to_string(x), std::to_string(y)};
        if (reportActions) {
            arguments.insert(arguments.begin(), "--actions");
        }
        arguments.insert(arguments.end(), uris.begin(), uris.end());
        guitest::ChildProcess source(XDND_DROP, arguments);
        EXPECT_TRUE(source.isRunning());
        std::optional<std::string> verdict;
        std::vector<std::string> actions;
        pumpUntil([&] {
            std::optional<std::string> line = source.readLine(std::chrono::milliseconds(10));
            if (line && (line->rfind("status ", 0) == 0 || line->rfind("finished ", 0) == 0)) {
                actions.push_back(*line);
                return false;
            }
            verdict = std::move(line);
            return verdict.has_value();
        });
        return {verdict.value_or("no answer"), source.wait(), actions};
    }
};

TEST_F(Drops, TwoFilesArriveAsTwoPathsWhereTheyWereDropped)
{
    const Outcome outcome = drop(window(), 30, 40,
                                 {"file:///tmp/a%20b.wav", "http://example.org/c.wav", "file://localhost/srv/Mix%FF.L.wav"});
    EXPECT_EQ(outcome.verdict, "accepted");
    EXPECT_EQ(outcome.exitStatus, 0);
    // Bytes that are not UTF-8 stay as they are: they are the file's name.
    EXPECT_THAT(target->paths, ElementsAre("/tmp/a b.wav", "/srv/Mix\xff.L.wav"));
    EXPECT_THAT(target->enters, ElementsAre(CPoint(30, 40)));
    EXPECT_EQ(target->drops, 1);
}

// What a drop brings may take long (a message box about the files): the source has its answer
// while the target still handles the drop, not after.
TEST_F(Drops, TheSourceIsAnsweredBeforeTheTargetHandlesTheDrop)
{
    guitest::ChildProcess source(XDND_DROP, {std::to_string(window()), "30", "40", "file:///tmp/a.wav"});
    ASSERT_TRUE(source.isRunning());
    std::optional<std::string> verdictDuringDrop;
    target->duringDrop = [&] { verdictDuringDrop = source.readLine(std::chrono::seconds(5)); };
    EXPECT_TRUE(pumpUntil([&] { return target->drops == 1; }));
    EXPECT_EQ(verdictDuringDrop.value_or("no answer while the drop was handled"), "accepted");
    EXPECT_EQ(source.wait(), 0);
    EXPECT_THAT(target->paths, ElementsAre("/tmp/a.wav"));
}

TEST_F(Drops, AListWithoutLocalFilesIsNotTaken)
{
    const Outcome outcome = drop(window(), 30, 40, {"http://example.org/a.wav"});
    EXPECT_EQ(outcome.verdict, "refused");
    EXPECT_THAT(target->paths, IsEmpty());
}

TEST_F(Drops, ARefusingTargetMakesTheSourceGiveUp)
{
    target->answer = DragOperation::None;
    const Outcome outcome = drop(window(), 30, 40, {"file:///tmp/a.wav"});
    EXPECT_EQ(outcome.verdict, "refused");
    EXPECT_EQ(outcome.exitStatus, 2);
    EXPECT_EQ(target->drops, 0);
    EXPECT_TRUE(pumpUntil([&] { return target->leaves == 1; })) << "the source's leave reaches the target";
}

// What the source is told the target will do, and did, with what it dropped: the program only
// reads the files, so whatever the frame answers, an accepted drag is a copy (told "move", a file
// manager deletes the user's originals after the drop).
struct ActionCase : mivotest::NamedCase {
    DragOperation answer; // the frame's
    std::vector<std::string> actions;
    std::string verdict;
};

const std::vector<std::string> kCopied{"status XdndActionCopy", "finished XdndActionCopy"};

class DropActions : public Drops, public testing::WithParamInterface<ActionCase> {};

TEST_P(DropActions, AnAcceptedDragIsACopyInTheStatusAndTheFinish)
{
    target->answer = GetParam().answer;
    const Outcome outcome = drop(window(), 30, 40, {"file:///tmp/a.wav"}, true);
    EXPECT_EQ(outcome.actions, GetParam().actions);
    EXPECT_EQ(outcome.verdict, GetParam().verdict);
}

INSTANTIATE_TEST_SUITE_P(
    Table, DropActions,
    testing::Values(ActionCase{{"Copy"}, DragOperation::Copy, kCopied, "accepted"},
                    ActionCase{{"Move"}, DragOperation::Move, kCopied, "accepted"},
                    // Refused: no action, and the source leaves without dropping.
                    ActionCase{{"None"}, DragOperation::None, {"status None"}, "refused"}),
    mivotest::CaseName());

TEST_F(Drops, AListWithAMalformedEscapeIsRefused)
{
    const Outcome outcome = drop(window(), 30, 40, {"file:///tmp/a.wav", "file:///tmp/b%2.wav"});
    EXPECT_EQ(outcome.exitStatus, 2);
    EXPECT_THAT(target->paths, IsEmpty());
}

// A plug-in editor's window inside the program's window, made by another connection, as the
// plug-in library makes its own: the drag source finds the top-level window above it.
TEST_F(Drops, FilesDroppedOverAChildWindowReachTheTopLevelTarget)
{
    xcb_connection_t* c = observer->get();
    const xcb_window_t child = xcb_generate_id(c);
    const std::uint32_t black[] = {observer->getScreen()->black_pixel};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, child, window(), 100, 50, 120, 80, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      XCB_COPY_FROM_PARENT, XCB_CW_BACK_PIXEL, black);
    xcb_map_window(c, child);
    observer->sync();

    const Outcome outcome = drop(child, 10, 20, {"file:///srv/Mix.C.wav"});
    EXPECT_EQ(outcome.exitStatus, 0);
    EXPECT_THAT(target->paths, ElementsAre("/srv/Mix.C.wav"));
    EXPECT_THAT(target->enters, ElementsAre(CPoint(110, 70))) << "in the frame's own pixels";
    xcb_destroy_window(c, child);
    observer->flush();
}

TEST_F(Drops, AWindowThatIgnoresInputRefusesDrags)
{
    platform().setIgnoresInput(true);
    const Outcome outcome = drop(window(), 30, 40, {"file:///tmp/a.wav"});
    EXPECT_EQ(outcome.exitStatus, 2);
    EXPECT_THAT(target->enters, IsEmpty());
    platform().setIgnoresInput(false);
}

} // namespace
