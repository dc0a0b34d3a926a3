// Files dragged onto a program's top-level window by another program, over XDND: what arrives,
// where, and when the target or the list refuses.

#include "TopLevelFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>

using guitest::TopLevelWindow;
using mivokit::CPoint;
using testing::ElementsAre;
using testing::IsEmpty;

namespace {

class Drops : public TopLevelWindow {
protected:
    struct Outcome {
        std::string verdict; // what the source printed
        int exitStatus;
    };

    // Drags `uris` with xdnd_drop onto the window under (x, y) of `over`, pumping the frame until
    // the source has its answer.
    Outcome drop(xcb_window_t over, int x, int y, const std::vector<std::string>& uris)
    {
        std::vector<std::string> arguments{std::to_string(over), std::to_string(x), std::to_string(y)};
        arguments.insert(arguments.end(), uris.begin(), uris.end());
        guitest::ChildProcess source(XDND_DROP, arguments);
        EXPECT_TRUE(source.isRunning());
        std::optional<std::string> verdict;
        pumpUntil([&] {
            verdict = source.readLine(std::chrono::milliseconds(10));
            return verdict.has_value();
        });
        return {verdict.value_or("no answer"), source.wait()};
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
    target->answer = mivokit::DragOperation::None;
    const Outcome outcome = drop(window(), 30, 40, {"file:///tmp/a.wav"});
    EXPECT_EQ(outcome.verdict, "refused");
    EXPECT_EQ(outcome.exitStatus, 2);
    EXPECT_EQ(target->drops, 0);
    EXPECT_TRUE(pumpUntil([&] { return target->leaves == 1; })) << "the source's leave reaches the target";
}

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
