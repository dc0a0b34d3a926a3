// Message boxes and the chooser program on X, as the user meets them: the box shows its text,
// takes a click or Escape, moves its focus by Tab and the arrows, and the program's window behind
// it keeps its timers and ignores input while the box (or the chooser) is open.

#include "TopLevelFixture.h"

#include "FakePrograms.h"
#include "ITimerService.h"
#include "MessageBoxContent.h"
#include "NamedCase.h"
#include "PixelProbe.h"
#include "ProgramFileChooser.h"
#include "ScriptedMessageBox.h"
#include "XcbKeyboard.h"
#include "XcbMessageBox.h"
#include "XcbModalWait.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <thread>

using guitest::TopLevelWindow;
using mivodesktop::MessageBoxButton;
using mivodesktop::MessageBoxKind;

namespace {

const std::string kCaption = "Mv6n Sonequal - Warning";
const std::string kText = "The output file could not be written.\nRetry?";

// The top-level window titled `caption` once the server shows it; XCB_WINDOW_NONE when none came
// within the test's patience.
xcb_window_t waitForShownWindow(mivokit::XcbConnection& connection, const std::string& caption)
{
    const auto deadline = std::chrono::steady_clock::now() + guitest::kPatience;
    while (std::chrono::steady_clock::now() < deadline) {
        const std::vector<xcb_window_t> windows =
            guitest::childrenOf(connection.get(), connection.getRoot()).value_or(std::vector<xcb_window_t>{});
        for (const xcb_window_t window : windows) {
            xcb_connection_t* c = connection.get();
            const mivokit::XcbReplyPtr<xcb_get_property_reply_t> name(xcb_get_property_reply(
                c, xcb_get_property(c, 0, window, connection.getAtom("_NET_WM_NAME"), XCB_GET_PROPERTY_TYPE_ANY, 0, 256),
                nullptr));
            const mivokit::XcbReplyPtr<xcb_get_window_attributes_reply_t> attributes(
                xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr));
            if (name && attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE &&
                std::string(static_cast<const char*>(xcb_get_property_value(name.get())),
                            static_cast<std::size_t>(xcb_get_property_value_length(name.get()))) == caption) {
                return window;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return XCB_WINDOW_NONE;
}

// Sends a press and a release of `key` to `window` from `connection`, as a window manager hands
// keys on: a box answers when the key is let go.
void strokeKey(mivokit::XcbConnection& connection, xcb_window_t window, std::uint8_t virtualKey)
{
    mivokit::XcbKeyboard keyboard(connection.get());
    const std::optional<mivokit::XcbKeyboard::Key> key = keyboard.findKey(mivokit::VstKeyCode{0, virtualKey, 0});
    ASSERT_TRUE(key);
    xcb_key_press_event_t event{};
    event.detail = key->keycode;
    event.time = XCB_CURRENT_TIME;
    event.root = connection.getRoot();
    event.event = window;
    event.state = key->state;
    event.same_screen = 1;
    for (const std::uint8_t type : {XCB_KEY_PRESS, XCB_KEY_RELEASE}) {
        event.response_type = type;
        xcb_send_event(connection.get(), 1, window,
                       type == XCB_KEY_PRESS ? XCB_EVENT_MASK_KEY_PRESS : XCB_EVENT_MASK_KEY_RELEASE,
                       mivokit::sendEventBytes(event).data());
    }
    connection.sync();
}

class MessageBoxes : public TopLevelWindow {
protected:
    void SetUp() override
    {
        TopLevelWindow::SetUp();
        timer = frame->getTimerService()->start(20, [this] { ++ticks; });
        ASSERT_NE(timer, 0u);
    }

    // What the user does, on a thread of its own while the GUI thread sits in show(): waits for
    // the box, takes a screenshot once its text is drawn, clicks on the program's window behind
    // it, then does `act` with the box's window.
    void user(const std::function<void(mivokit::XcbConnection&, xcb_window_t)>& act)
    {
        helper = std::thread([this, act, programWindow = window()] {
            std::unique_ptr<mivokit::XcbConnection> connection = mivokit::XcbConnection::open();
            const xcb_window_t box = waitForShownWindow(*connection, kCaption);
            if (box == XCB_WINDOW_NONE) {
                return;
            }
            const auto deadline = std::chrono::steady_clock::now() + guitest::kPatience;
            while (!textShown && std::chrono::steady_clock::now() < deadline) {
                shot = guitest::screenshot(box);
                const pixelprobe::PixelRect text{int(textRect.left), int(textRect.top), int(textRect.right),
                                                 int(textRect.bottom)};
                textShown = shot && pixelprobe::inkBox(shot.get(), text, {240, 240, 240, 255}, 60).width() > 100;
            }
            ticksWhileShown = ticks.load();
            guitest::xdotool({"mousemove", "--window", std::to_string(programWindow), "50", "50", "click", "1"});
            act(*connection, box);
        });
    }

    void TearDown() override
    {
        if (helper.joinable()) {
            helper.join();
        }
    }

    // Where the box lays out `text` in a Retry/Cancel box.
    mivokit::CRect layoutOf(MessageBoxButton button)
    {
        const mivokit::SharedPointer<mivodesktop::MessageBoxContent> content =
            mivokit::makeOwned<mivodesktop::MessageBoxContent>(kText, MessageBoxKind::RetryCancel, nullptr);
        textRect = content->getTextRect();
        return content->getButtonRect(button);
    }

    mivokit::XcbModalWait wait{{frame}};
    mivokit::XcbMessageBox box{wait, "MivoHost"};
    mivokit::ITimerService::TimerId timer = 0;
    std::atomic<int> ticks{0};
    std::atomic<int> ticksWhileShown{0};
    std::atomic<bool> textShown{false};
    mivokit::CRect textRect;
    mivokit::CairoSurfacePtr shot;
    std::thread helper;
};

TEST_F(MessageBoxes, AClickOnRetryAnswersRetryWhileTheProgramsTimerGoesOn)
{
    const mivokit::CRect retry = layoutOf(MessageBoxButton::Retry);
    user([&](mivokit::XcbConnection&, xcb_window_t boxWindow) {
        guitest::xdotool({"mousemove", "--window", std::to_string(boxWindow), std::to_string(int(retry.left) + 10),
                          std::to_string(int(retry.top) + 10), "click", "1"});
    });
    const int ticksBefore = ticks;
    EXPECT_EQ(box.show(kCaption, kText, MessageBoxKind::RetryCancel), MessageBoxButton::Retry);
    helper.join();
    ASSERT_NE(shot, nullptr);
    const pixelprobe::PngOnFailure keep(shot.get());
    EXPECT_TRUE(textShown) << "the screenshot shows the text";
    EXPECT_GE(ticksWhileShown - ticksBefore, 3) << "the program's timer fired while the box was open";
    EXPECT_EQ(target->presses, 0) << "the program's window took no click while the box was open";
}

TEST_F(MessageBoxes, EscapeAnswersCancel)
{
    layoutOf(MessageBoxButton::Cancel);
    user([](mivokit::XcbConnection& connection, xcb_window_t boxWindow) {
        strokeKey(connection, boxWindow, mivokit::VKEY_ESCAPE);
    });
    EXPECT_EQ(box.show(kCaption, kText, MessageBoxKind::RetryCancel), MessageBoxButton::Cancel);
    helper.join();
    EXPECT_EQ(target->presses, 0);
}

TEST_F(MessageBoxes, ReturnAnswersTheDefaultButton)
{
    layoutOf(MessageBoxButton::Retry);
    user([](mivokit::XcbConnection& connection, xcb_window_t boxWindow) {
        strokeKey(connection, boxWindow, mivokit::VKEY_RETURN);
    });
    EXPECT_EQ(box.show(kCaption, kText, MessageBoxKind::RetryCancel), MessageBoxButton::Retry);
}

// Space, typed through the server while the box has the focus, presses the focused button (the
// default, Retry): drawn pressed while the key is down, answered when it is let go.
TEST_F(MessageBoxes, SpacePressesTheFocusedButton)
{
    const mivokit::CRect retry = layoutOf(MessageBoxButton::Retry);
    const mivokit::CRect cancel = layoutOf(MessageBoxButton::Cancel);
    const auto faceOf = [](cairo_surface_t* image, const mivokit::CRect& button) {
        return pixelprobe::pixelAt(image, int(button.left) + 6, int(button.top + button.bottom) / 2);
    };
    const pixelprobe::Rgba face{225, 225, 225, 255};
    const pixelprobe::Rgba pressed{200, 200, 200, 255};
    mivokit::CairoSurfacePtr down;
    std::atomic<bool> answeredWhileDown{false};
    std::atomic<bool> done{false};
    user([&](mivokit::XcbConnection&, xcb_window_t boxWindow) {
        guitest::xdotool({"keydown", "--window", std::to_string(boxWindow), "space"});
        const auto deadline = std::chrono::steady_clock::now() + guitest::kPatience;
        do {
            down = guitest::screenshot(boxWindow);
        } while ((down == nullptr || faceOf(down.get(), retry) != pressed) &&
                 std::chrono::steady_clock::now() < deadline);
        answeredWhileDown = done.load();
        guitest::xdotool({"keyup", "--window", std::to_string(boxWindow), "space"});
    });
    EXPECT_EQ(box.show(kCaption, kText, MessageBoxKind::RetryCancel), MessageBoxButton::Retry);
    done = true;
    helper.join();
    EXPECT_FALSE(answeredWhileDown) << "answered before Space was let go";
    ASSERT_NE(down, nullptr);
    const pixelprobe::PngOnFailure keep(down.get(), "_space_down");
    EXPECT_EQ(faceOf(down.get(), retry), pressed) << "Retry shows pressed while Space is down";
    EXPECT_EQ(faceOf(down.get(), cancel), face);
}

// The keys every X desktop moves a dialog's focus with, typed through the server: the first of
// them takes the focus from Retry to Cancel, drawn as Cancel's blue edge, and the last key presses
// the button the focus is on.
struct FocusKeys : mivotest::NamedCase {
    std::vector<std::string> keys;  // as xdotool names them
    MessageBoxButton answer;
};

class MessageBoxFocus : public MessageBoxes, public testing::WithParamInterface<FocusKeys> {};

TEST_P(MessageBoxFocus, KeysMoveTheFocusAndPressTheFocusedButton)
{
    const mivokit::CRect retry = layoutOf(MessageBoxButton::Retry);
    const mivokit::CRect cancel = layoutOf(MessageBoxButton::Cancel);
    const pixelprobe::Rgba blue{0, 95, 184, 255};
    const auto edgeIsBlue = [&blue](cairo_surface_t* image, const mivokit::CRect& button) {
        return bool(pixelprobe::pixelNear(image, int(button.left), int(button.top + button.bottom) / 2, blue, 40));
    };
    mivokit::CairoSurfacePtr moved;
    user([&](mivokit::XcbConnection&, xcb_window_t boxWindow) {
        const std::string window = std::to_string(boxWindow);
        const std::vector<std::string>& keys = GetParam().keys;
        guitest::xdotool({"key", "--window", window, keys.front()});
        const auto deadline = std::chrono::steady_clock::now() + guitest::kPatience;
        do {
            moved = guitest::screenshot(boxWindow);
        } while ((moved == nullptr || !edgeIsBlue(moved.get(), cancel)) && std::chrono::steady_clock::now() < deadline);
        for (std::size_t index = 1; index < keys.size(); ++index) {
            guitest::xdotool({"key", "--window", window, keys[index]});
        }
    });
    EXPECT_EQ(box.show(kCaption, kText, MessageBoxKind::RetryCancel), GetParam().answer);
    helper.join();
    ASSERT_NE(moved, nullptr);
    const pixelprobe::PngOnFailure keep(moved.get(), "_focus_moved");
    EXPECT_TRUE(edgeIsBlue(moved.get(), cancel)) << "Cancel is not drawn focused after " << GetParam().keys.front();
    EXPECT_FALSE(edgeIsBlue(moved.get(), retry)) << "Retry is still drawn focused";
}

INSTANTIATE_TEST_SUITE_P(
    Table, MessageBoxFocus,
    testing::Values(FocusKeys{{"TabThenReturnIsCancel"}, {"Tab", "Return"}, MessageBoxButton::Cancel},
                    FocusKeys{{"ShiftTabThenKeypadEnterIsCancel"}, {"shift+Tab", "KP_Enter"}, MessageBoxButton::Cancel},
                    FocusKeys{{"RightRightSpaceIsRetry"}, {"Right", "Right", "space"}, MessageBoxButton::Retry},
                    FocusKeys{{"LeftThenReturnIsCancel"}, {"Left", "Return"}, MessageBoxButton::Cancel}),
    mivotest::CaseName());

TEST_F(MessageBoxes, TheBoxWindowIsGoneOnceAnswered)
{
    layoutOf(MessageBoxButton::Ok);
    user([](mivokit::XcbConnection& connection, xcb_window_t boxWindow) {
        strokeKey(connection, boxWindow, mivokit::VKEY_ESCAPE);
    });
    EXPECT_EQ(box.show(kCaption, kText, MessageBoxKind::Ok), MessageBoxButton::Ok);
    helper.join();
    settle();
    const std::vector<xcb_window_t> windows = guitest::childrenOf(observer->get(), observer->getRoot()).value();
    for (const xcb_window_t window : windows) {
        const mivokit::XcbReplyPtr<xcb_get_property_reply_t> name(xcb_get_property_reply(
            observer->get(),
            xcb_get_property(observer->get(), 0, window, observer->getAtom("_NET_WM_NAME"), XCB_GET_PROPERTY_TYPE_ANY, 0, 64),
            nullptr));
        EXPECT_FALSE(name && xcb_get_property_value_length(name.get()) > 0 &&
                     std::string(static_cast<const char*>(xcb_get_property_value(name.get()))).starts_with(kCaption));
    }
}

// A text taller than the screen (200 lines on Xvfb's 1024 rows): the box fits on the screen, a bar
// in its right margin shows the part in view, and a real turn of the wheel over it scrolls the text
// on; Return still answers.
TEST_F(MessageBoxes, ATextTallerThanTheScreenScrollsInABoxThatFits)
{
    std::string text = "200 lines:";
    for (int index = 1; index < 200; ++index) {
        text += "\nLine " + std::to_string(index);
    }
    mivokit::CairoSurfacePtr before;
    mivokit::CairoSurfacePtr after;
    int screenHeight = 0;
    helper = std::thread([&] {
        std::unique_ptr<mivokit::XcbConnection> connection = mivokit::XcbConnection::open();
        screenHeight = connection->getScreen()->height_in_pixels;
        const xcb_window_t boxWindow = waitForShownWindow(*connection, kCaption);
        if (boxWindow == XCB_WINDOW_NONE) {
            return;
        }
        const pixelprobe::PixelRect firstLine{16, 16, 200, 34};
        const pixelprobe::Rgba back{240, 240, 240, 255};
        const auto deadline = std::chrono::steady_clock::now() + guitest::kPatience;
        while (std::chrono::steady_clock::now() < deadline) {
            before = guitest::screenshot(boxWindow);
            if (before && !pixelprobe::inkBox(before.get(), firstLine, back, 60).empty()) {
                break;
            }
        }
        // Two steps of the wheel towards the user (button 5), over the text.
        guitest::xdotool({"mousemove", "--window", std::to_string(boxWindow), "100", "100", "click", "--repeat", "2",
                          "5"});
        while (std::chrono::steady_clock::now() < deadline) {
            after = guitest::screenshot(boxWindow);
            // The thumb has left the top of the bar: the track's own colour shows there.
            if (after && cairo_image_surface_get_width(after.get()) > 0 &&
                pixelprobe::near(pixelprobe::pixelAt(after.get(), cairo_image_surface_get_width(after.get()) - 16 + 4 + 3,
                                                     17),
                                 {215, 215, 215, 255}, 4)) {
                break;
            }
        }
        strokeKey(*connection, boxWindow, mivokit::VKEY_RETURN);
    });
    EXPECT_EQ(box.show(kCaption, text, MessageBoxKind::Ok), MessageBoxButton::Ok);
    helper.join();
    ASSERT_NE(before, nullptr);
    ASSERT_NE(after, nullptr);
    const pixelprobe::PngOnFailure keepBefore(before.get(), "_before_wheel");
    const pixelprobe::PngOnFailure keepAfter(after.get(), "_after_wheel");
    const int width = cairo_image_surface_get_width(before.get());
    const int height = cairo_image_surface_get_height(before.get());
    EXPECT_LE(height, screenHeight - 80) << "the box fits on the screen";
    // The bar: the thumb at its top before the wheel, the track there after it.
    const int barX = width - 16 + 4 + 3;
    EXPECT_TRUE(pixelprobe::near(pixelprobe::pixelAt(before.get(), barX, 17), {120, 120, 120, 255}, 4));
    EXPECT_TRUE(pixelprobe::near(pixelprobe::pixelAt(after.get(), barX, 17), {215, 215, 215, 255}, 4));
    EXPECT_TRUE(pixelprobe::near(pixelprobe::pixelAt(before.get(), barX, height - 16 - 26 - 16 - 2),
                                 {215, 215, 215, 255}, 4))
        << "most of the text is out of view";
    // The first line shown is another one: its ink differs.
    const pixelprobe::PixelRect firstLine{16, 16, 200, 34};
    const pixelprobe::Rgba back{240, 240, 240, 255};
    EXPECT_NE(pixelprobe::inkBox(before.get(), firstLine, back, 60), pixelprobe::inkBox(after.get(), firstLine, back, 60));
}

// The chooser program runs while the program's window keeps its timers and ignores clicks: the
// fake zenity answers only once a timer of the program has made a file, after a click on the
// program's window that must go nowhere.
TEST_F(MessageBoxes, TheWindowKeepsItsTimersAndIgnoresInputWhileAChooserRuns)
{
    desktoptest::FakePrograms programs;
    const std::string ready = (programs.folder() / "ready").string();
    ASSERT_TRUE(programs.keepReal("xdotool"));
    programs.install("zenity", "while [ ! -e '" + ready + "' ]; do :; done; printf '/srv/a.wav\\n/srv/b.wav\\n'");
    const xcb_window_t programWindow = window();
    // The click, then five ticks later (time enough for it to reach the window) the answer.
    int clickedAt = -1;
    bool clickSent = false;
    frame->getTimerService()->start(50, [&] {
        if (clickedAt < 0 && ticks > 5) {
            clickedAt = ticks;
            clickSent = guitest::xdotool({"mousemove", "--window", std::to_string(programWindow), "50", "50", "click", "1"});
        } else if (clickedAt >= 0 && ticks > clickedAt + 5 && !std::filesystem::exists(ready)) {
            std::FILE* file = std::fopen(ready.c_str(), "w");
            std::fclose(file);
        }
    });
    mivodesktop::ScriptedMessageBox missing;
    mivodesktop::ProgramFileChooser chooser(wait, missing, kCaption);
    EXPECT_THAT(chooser.choose({"Choose", "/srv", mivodesktop::FileChooserMode::OpenFiles}),
                testing::ElementsAre("/srv/a.wav", "/srv/b.wav"));
    EXPECT_TRUE(clickSent);
    EXPECT_EQ(target->presses, 0);
    EXPECT_TRUE(missing.getShown().empty());
}

} // namespace
