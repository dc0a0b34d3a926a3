// The message box's content in an offscreen frame: its keys, its buttons, and how it looks.

#include "MessageBoxContent.h"

#include "CFrame.h"
#include "NamedCase.h"
#include "OffscreenPlatformFrame.h"
#include "OffscreenWindow.h"
#include "PixelProbe.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

using mivodesktop::MessageBoxButton;
using mivodesktop::MessageBoxContent;
using mivodesktop::MessageBoxKind;
using mivokit::CPoint;
using mivokit::CRect;
using mivokit::VstKeyCode;

// Opens a MessageBoxContent in a frame inside an OffscreenWindow and records, in order, every
// button the content answers. Members are built in declaration order, so the window and answers
// exist before the content whose callback writes to answers. The destructor body calls forget on
// the frame before any member goes away; content is never forgotten on its own.
class BoxFixture {
public:
    // maxHeight above 0: the content is limited to that height (MessageBoxContent::limitHeight).
    BoxFixture(const std::string& text, MessageBoxKind kind, int maxHeight = 0)
        : content(new MessageBoxContent(text, kind, [this](MessageBoxButton button) { answers.push_back(button); }))
    {
        // The limit is applied before the frame is made, so the frame takes the limited size from
        // getViewSize.
        if (maxHeight > 0) {
            content->limitHeight(maxHeight);
        }
        frame = new mivokit::CFrame(content->getViewSize());
        frame->addView(content);
        // Focus goes to the content so that the platform's key events reach it.
        frame->setFocusView(content);
        // open tells whether the frame opened; the tests that send keys or read pixels assert it
        // first.
        open = frame->open(window.getHandle());
    }
    ~BoxFixture() { frame->forget(); }

    mivokit::OffscreenPlatformFrame& platform() { return *window.getPlatformFrame(); }
    // The midpoint of the button's rectangle, where a press lands on the button.
    CPoint centreOf(MessageBoxButton button) const
    {
        const CRect rect = content->getButtonRect(button);
        return CPoint((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
    }

    mivokit::OffscreenWindow window;
    std::vector<MessageBoxButton> answers;
    MessageBoxContent* content;
    mivokit::CFrame* frame;
    bool open = false;
};

struct KeyCase : mivotest::NamedCase {
    MessageBoxKind kind;
    std::uint8_t key;
    MessageBoxButton answer;
};

class BoxKeys : public testing::TestWithParam<KeyCase> {};

// A key answers when let go, as a click does; its repeats (presses alone) change nothing.
TEST_P(BoxKeys, AnswerOnceWhenLetGo)
{
    BoxFixture box("Disk full.", GetParam().kind);
    ASSERT_TRUE(box.open);
    // The key goes in the virtual-key field, with no character and no modifier.
    const VstKeyCode key{0, GetParam().key, 0};
    EXPECT_EQ(box.platform().keyDown(key), mivokit::kKeyHandled);
    // A second press with no release between counts as a repeat.
    box.platform().keyDown(key);
    EXPECT_TRUE(box.answers.empty()) << "answered while the key is down";
    EXPECT_EQ(box.platform().keyUp(key), mivokit::kKeyHandled);
    // A further press and release after the answer must not add a second answer.
    box.platform().keyDown(key);
    box.platform().keyUp(key);
    EXPECT_EQ(box.answers, std::vector<MessageBoxButton>{GetParam().answer}) << "only the first answer counts";
}

INSTANTIATE_TEST_SUITE_P(
    Table, BoxKeys,
    testing::Values(KeyCase{{"EscapeInRetryCancel"}, MessageBoxKind::RetryCancel, mivokit::VKEY_ESCAPE, MessageBoxButton::Cancel},
                    KeyCase{{"ReturnInRetryCancel"}, MessageBoxKind::RetryCancel, mivokit::VKEY_RETURN, MessageBoxButton::Retry},
                    KeyCase{{"KeypadEnterInRetryCancel"}, MessageBoxKind::RetryCancel, mivokit::VKEY_ENTER, MessageBoxButton::Retry},
                    KeyCase{{"SpaceInRetryCancel"}, MessageBoxKind::RetryCancel, mivokit::VKEY_SPACE, MessageBoxButton::Retry},
                    KeyCase{{"EscapeInOk"}, MessageBoxKind::Ok, mivokit::VKEY_ESCAPE, MessageBoxButton::Ok},
                    KeyCase{{"ReturnInOk"}, MessageBoxKind::Ok, mivokit::VKEY_RETURN, MessageBoxButton::Ok},
                    KeyCase{{"SpaceInOk"}, MessageBoxKind::Ok, mivokit::VKEY_SPACE, MessageBoxButton::Ok}),
    mivotest::CaseName());

// The release of a key whose press went to another window, and the release of another answering
// key than the one down, answer nothing.
TEST(MessageBoxContent, OnlyTheReleaseOfTheKeyItsPressWentToAnswers)
{
    BoxFixture box("Disk full.", MessageBoxKind::RetryCancel);
    ASSERT_TRUE(box.open);
    // A release with no press before it stands for a key whose press went to another window.
    box.platform().keyUp(VstKeyCode{0, mivokit::VKEY_RETURN, 0});
    EXPECT_TRUE(box.answers.empty());
    box.platform().keyDown(VstKeyCode{0, mivokit::VKEY_SPACE, 0});
    // Escape goes down while Space is held; its release is not that of the key that went down
    // first.
    box.platform().keyDown(VstKeyCode{0, mivokit::VKEY_ESCAPE, 0});
    box.platform().keyUp(VstKeyCode{0, mivokit::VKEY_ESCAPE, 0});
    EXPECT_TRUE(box.answers.empty());
    // Only Space's own release answers, with Retry, the button focused by default.
    box.platform().keyUp(VstKeyCode{0, mivokit::VKEY_SPACE, 0});
    EXPECT_EQ(box.answers, std::vector<MessageBoxButton>{MessageBoxButton::Retry});
}

// While Space is down the focused button (Retry, the default) is drawn pressed, the other not.
TEST(MessageBoxContent, TheFocusedButtonShowsPressedWhileSpaceIsDown)
{
    BoxFixture box("Disk full.", MessageBoxKind::RetryCancel);
    ASSERT_TRUE(box.open);
    // Samples 6 pixels right of the button's left edge at its vertical centre, where the face
    // colour shows and the label does not.
    const auto faceAt = [&box](MessageBoxButton button) {
        const CPoint centre = box.centreOf(button);
        // Left of the label, inside the edge.
        return pixelprobe::pixelAt(box.platform().getImage(), int(box.content->getButtonRect(button).left) + 6,
                                   int(centre.y));
    };
    const pixelprobe::Rgba face{225, 225, 225, 255};
    const pixelprobe::Rgba pressed{200, 200, 200, 255};
    EXPECT_EQ(faceAt(MessageBoxButton::Retry), face);
    box.platform().keyDown(VstKeyCode{0, mivokit::VKEY_SPACE, 0});
    // pump lets the redraw reach the offscreen image before it is read.
    box.platform().pump();
    EXPECT_EQ(faceAt(MessageBoxButton::Retry), pressed);
    EXPECT_EQ(faceAt(MessageBoxButton::Cancel), face);
    const pixelprobe::PngOnFailure keep(box.platform().getImage());
    box.platform().keyUp(VstKeyCode{0, mivokit::VKEY_SPACE, 0});
    // Releasing Space answers with the button that was drawn pressed.
    EXPECT_EQ(box.answers, std::vector<MessageBoxButton>{MessageBoxButton::Retry});
}

TEST(MessageBoxContent, OtherKeysAnswerNothing)
{
    BoxFixture box("Disk full.", MessageBoxKind::RetryCancel);
    // A character key ('r') and F1 are both left unhandled.
    EXPECT_EQ(box.platform().keyDown(VstKeyCode{'r', 0, 0}), mivokit::kKeyNotHandled);
    EXPECT_EQ(box.platform().keyDown(VstKeyCode{0, mivokit::VKEY_F1, 0}), mivokit::kKeyNotHandled);
    EXPECT_TRUE(box.answers.empty());
}

// Tab and Right move the focus to the next button, Shift+Tab and Left to the one before, round
// the row; Return, keypad Enter and Space then press the button it is on, and Escape still cancels.
struct FocusCase : mivotest::NamedCase {
    MessageBoxKind kind;
    std::vector<VstKeyCode> moves;
    std::uint8_t answerKey;
    MessageBoxButton answer;
};

class BoxFocus : public testing::TestWithParam<FocusCase> {};

TEST_P(BoxFocus, MovesByKeyAndTheFocusedButtonIsPressed)
{
    BoxFixture box("Disk full.", GetParam().kind);
    ASSERT_TRUE(box.open);
    // Each move is pressed and released; the focus keys must report handled yet answer nothing.
    for (const VstKeyCode& move : GetParam().moves) {
        EXPECT_EQ(box.platform().keyDown(move), mivokit::kKeyHandled);
        box.platform().keyUp(move);
    }
    EXPECT_TRUE(box.answers.empty()) << "a focus key answered";
    const VstKeyCode key{0, GetParam().answerKey, 0};
    box.platform().keyDown(key);
    box.platform().keyUp(key);
    EXPECT_EQ(box.answers, std::vector<MessageBoxButton>{GetParam().answer});
}

constexpr VstKeyCode kTab{0, mivokit::VKEY_TAB, 0};
constexpr VstKeyCode kShiftTab{0, mivokit::VKEY_TAB, mivokit::MODIFIER_SHIFT};
constexpr VstKeyCode kRight{0, mivokit::VKEY_RIGHT, 0};
constexpr VstKeyCode kLeft{0, mivokit::VKEY_LEFT, 0};

// In RetryCancel the row has two buttons, so one move in either direction from Retry lands on
// Cancel and two bring the focus back; in Ok the single button keeps the focus through every move.
INSTANTIATE_TEST_SUITE_P(
    Table, BoxFocus,
    testing::Values(
        FocusCase{{"TabThenReturnIsCancel"}, MessageBoxKind::RetryCancel, {kTab}, mivokit::VKEY_RETURN, MessageBoxButton::Cancel},
        FocusCase{{"RightThenSpaceIsCancel"}, MessageBoxKind::RetryCancel, {kRight}, mivokit::VKEY_SPACE, MessageBoxButton::Cancel},
        FocusCase{{"ShiftTabWrapsToCancel"}, MessageBoxKind::RetryCancel, {kShiftTab}, mivokit::VKEY_ENTER, MessageBoxButton::Cancel},
        FocusCase{{"LeftWrapsToCancel"}, MessageBoxKind::RetryCancel, {kLeft}, mivokit::VKEY_RETURN, MessageBoxButton::Cancel},
        FocusCase{{"TabTwiceWrapsToRetry"}, MessageBoxKind::RetryCancel, {kTab, kTab}, mivokit::VKEY_RETURN, MessageBoxButton::Retry},
        FocusCase{{"RightThenLeftIsRetry"}, MessageBoxKind::RetryCancel, {kRight, kLeft}, mivokit::VKEY_SPACE, MessageBoxButton::Retry},
        FocusCase{{"EscapeCancelsWhereverTheFocus"}, MessageBoxKind::RetryCancel, {kRight, kLeft}, mivokit::VKEY_ESCAPE, MessageBoxButton::Cancel},
        FocusCase{{"TabInOkStaysOnOk"}, MessageBoxKind::Ok, {kTab, kShiftTab, kLeft}, mivokit::VKEY_RETURN, MessageBoxButton::Ok}),
    mivotest::CaseName());

// The focus is drawn where it is, as the blue edge of one button alone, and a Space held down
// keeps its button while Tab is typed.
TEST(MessageBoxContent, TheFocusIsDrawnOnTheFocusedButtonAlone)
{
    BoxFixture box("Disk full.", MessageBoxKind::RetryCancel);
    ASSERT_TRUE(box.open);
    const pixelprobe::Rgba blue{0, 95, 184, 255};
    const auto edgeIsBlue = [&box, blue](MessageBoxButton button) {
        const CRect rect = box.content->getButtonRect(button);
        // The left edge is probed at half height, with a tolerance of 40 per channel.
        return pixelprobe::pixelNear(box.platform().getImage(), int(rect.left), int(rect.top + rect.bottom) / 2, blue, 40);
    };
    EXPECT_TRUE(edgeIsBlue(MessageBoxButton::Retry));
    EXPECT_FALSE(edgeIsBlue(MessageBoxButton::Cancel));
    // Tab moves the focus from Retry to Cancel.
    box.platform().keyDown(kTab);
    box.platform().pump();
    const pixelprobe::PngOnFailure keep(box.platform().getImage());
    EXPECT_FALSE(edgeIsBlue(MessageBoxButton::Retry));
    EXPECT_TRUE(edgeIsBlue(MessageBoxButton::Cancel));

    box.platform().keyDown(VstKeyCode{0, mivokit::VKEY_SPACE, 0});
    // Tab is typed while Space is down on Cancel; the release still answers Cancel, the button
    // Space went down on.
    box.platform().keyDown(kTab);
    box.platform().keyUp(VstKeyCode{0, mivokit::VKEY_SPACE, 0});
    EXPECT_EQ(box.answers, std::vector<MessageBoxButton>{MessageBoxButton::Cancel});
}

TEST(MessageBoxContent, AClickOnAButtonAnswersItAndAPressDraggedOffAnswersNothing)
{
    BoxFixture box("Disk full.", MessageBoxKind::RetryCancel);
    box.platform().mouseDown(box.centreOf(MessageBoxButton::Retry));
    // Released at (5, 5), away from Retry, so the press answers nothing.
    box.platform().mouseUp(CPoint(5, 5));
    EXPECT_TRUE(box.answers.empty());
    // click presses and releases at the same point, on Cancel.
    box.platform().click(box.centreOf(MessageBoxButton::Cancel));
    EXPECT_EQ(box.answers, std::vector<MessageBoxButton>{MessageBoxButton::Cancel});
}

TEST(MessageBoxContent, ShowsEveryLineAboveItsButtons)
{
    BoxFixture box("The file could not be written.\nRetry?", MessageBoxKind::RetryCancel);
    ASSERT_TRUE(box.open);
    cairo_surface_t* image = box.platform().getImage();
    const pixelprobe::PngOnFailure keep(image);
    const CRect text = box.content->getTextRect();
    const pixelprobe::Rgba background{240, 240, 240, 255};
    // Ink on both lines, and nothing between the text and the buttons.
    const CRect firstLine(text.left, text.top, text.right, text.top + 18);
    // Each line is 18 pixels tall, the same height the wrap and scroll tests use.
    const CRect secondLine(text.left, text.top + 18, text.right, text.top + 36);
    for (const CRect& line : {firstLine, secondLine}) {
        // inkBox finds pixels that differ from the background by more than 40; a box over 10
        // pixels wide means the line holds text.
        const pixelprobe::PixelRect ink = pixelprobe::inkBox(
            image, {int(line.left), int(line.top), int(line.right), int(line.bottom)}, background, 40);
        EXPECT_GT(ink.width(), 10) << "line at " << line.top;
    }
    EXPECT_GT(text.getWidth() , 200) << "the first line is the widest";
    const CRect retry = box.content->getButtonRect(MessageBoxButton::Retry);
    const CRect cancel = box.content->getButtonRect(MessageBoxButton::Cancel);
    EXPECT_LT(retry.right, cancel.left);
    EXPECT_GE(retry.top, text.bottom);
    EXPECT_LE(cancel.right, box.content->getViewSize().right);
    // A RetryCancel box has no Ok button, so that rectangle is empty.
    EXPECT_TRUE(box.content->getButtonRect(MessageBoxButton::Ok).isEmpty());
}

// The end-of-batch list of nine names too long for the destination: every line wider than the box
// wraps, at spaces where it has them and between characters in a name without any, and every line
// drawn ends inside the text area, clear of its right edge.
TEST(MessageBoxContent, WrapsLinesWiderThanTheBoxAndKeepsEveryCharacter)
{
    std::string text = "9 of 9 files refused:";
    for (int index = 0; index < 9; ++index) {
        // Names of 200 x's, and 240 for the last, have no space to break at, so they must be split
        // between characters.
        text += "\nU22" + std::to_string(index) + "_" + std::string(index < 8 ? 200 : 240, 'x') +
                ".wav: the file name is too long: its output's name may need 268 bytes, the destination folder takes "
                "at most 255";
    }
    BoxFixture box(text, MessageBoxKind::Ok);
    ASSERT_TRUE(box.open);
    const std::vector<std::string>& lines = box.content->getLines();
    EXPECT_GT(lines.size(), 19u) << "each reason over two lines at least";
    // Every character in order: the lines joined again at the spaces and line ends they replaced.
    std::string kept;
    for (const std::string& line : lines) {
        kept += line;
    }
    std::string expected;
    // Line ends and spaces are removed from the source but only spaces from the joined lines,
    // because wrapping may drop a space where it breaks.
    for (const char c : text) {
        if (c != ' ' && c != '\n') {
            expected += c;
        }
    }
    std::string keptWithoutSpaces;
    for (const char c : kept) {
        if (c != ' ') {
            keptWithoutSpaces += c;
        }
    }
    EXPECT_EQ(keptWithoutSpaces, expected);

    const CRect textRect = box.content->getTextRect();
    // The text area is at most 760 wide, and its height is 18 for each wrapped line.
    EXPECT_LE(textRect.getWidth(), 760);
    EXPECT_EQ(textRect.getHeight(), 18.0 * static_cast<double>(lines.size()));
    cairo_surface_t* image = box.platform().getImage();
    const pixelprobe::PngOnFailure keep(image);
    const pixelprobe::Rgba background{240, 240, 240, 255};
    for (std::size_t index = 0; index < lines.size(); ++index) {
        const int top = static_cast<int>(textRect.top) + 18 * static_cast<int>(index);
        // The probe reaches 16 pixels past the text area, so ink running over the right edge would
        // be found.
        const pixelprobe::PixelRect ink = pixelprobe::inkBox(
            image, {int(textRect.left), top, int(textRect.right) + 16, top + 18}, background, 40);
        EXPECT_GT(ink.width(), 10) << "line " << index << ": " << lines[index];
        EXPECT_LT(ink.right, int(textRect.right)) << "line " << index << ": " << lines[index];
    }
}

// Sixty lines in a box limited to 400 pixels: it shows as many as fit above its button, the bar
// beside them tells the part in view, and the wheel and the keys scroll within the text's ends.
TEST(MessageBoxContent, ATextTallerThanAllowedScrollsByWheelAndKeys)
{
    std::string text = "Line 0";
    for (int index = 1; index < 60; ++index) {
        text += "\nLine " + std::to_string(index);
    }
    BoxFixture box(text, MessageBoxKind::Ok, 400);
    ASSERT_TRUE(box.open);
    MessageBoxContent& content = *box.content;
    EXPECT_LE(content.getViewSize().getHeight(), 400);
    // (400 - 48 - 26) / 18 = 326 / 18, which integer division rounds down to 18 lines shown.
    EXPECT_EQ(content.getShownLineCount(), (400 - 3 * 16 - 26) / 18);
    EXPECT_EQ(content.getTextRect().getHeight(), 18.0 * content.getShownLineCount());
    EXPECT_LE(content.getButtonRect(MessageBoxButton::Ok).bottom, content.getViewSize().bottom);
    EXPECT_GE(content.getButtonRect(MessageBoxButton::Ok).top, content.getTextRect().bottom);

    const CRect text0 = content.getTextRect();
    // barX is a column inside the scroll bar, to the right of the text area.
    const int barX = int(text0.right) + 4 + 3;
    const pixelprobe::Rgba thumb{120, 120, 120, 255};
    const pixelprobe::Rgba track{215, 215, 215, 255};
    {
        cairo_surface_t* image = box.platform().getImage();
        const pixelprobe::PngOnFailure keep(image, "_top");
        // At the top, the thumb covers the bar's first pixels and the track shows at its last.
        EXPECT_TRUE(pixelprobe::pixelNear(image, barX, int(text0.top) + 1, thumb, 2));
        EXPECT_TRUE(pixelprobe::pixelNear(image, barX, int(text0.bottom) - 2, track, 2));
    }

    const int shown = content.getShownLineCount();
    // Each step starts where the one before left off: a wheel notch towards the user moves 3
    // lines; Down moves 1; PageDown moves shown - 1, here 17, to 21; End goes to 60 - 18 = 42, the
    // last first line; Down there, and Up and PageUp at the top, change nothing; a notch away
    // moves back 3, to 39.
    const struct
    {
        const char* step;
        std::function<void()> act;
        int firstShown;
    } steps[] = {
        {"WheelTowardsTheUser", [&] { EXPECT_TRUE(box.platform().wheel(CPoint(50, 50), -1)); }, 3},
        {"Down", [&] { EXPECT_EQ(box.platform().keyDown(VstKeyCode{0, mivokit::VKEY_DOWN, 0}), mivokit::kKeyHandled); }, 4},
        {"PageDown", [&] { box.platform().keyDown(VstKeyCode{0, mivokit::VKEY_PAGEDOWN, 0}); }, 4 + shown - 1},
        {"End", [&] { box.platform().keyDown(VstKeyCode{0, mivokit::VKEY_END, 0}); }, 60 - shown},
        {"DownAtTheEnd", [&] { box.platform().keyDown(VstKeyCode{0, mivokit::VKEY_DOWN, 0}); }, 60 - shown},
        {"WheelAwayFromTheUser", [&] { box.platform().wheel(CPoint(50, 50), 1); }, 60 - shown - 3},
        {"Home", [&] { box.platform().keyDown(VstKeyCode{0, mivokit::VKEY_HOME, 0}); }, 0},
        {"UpAtTheTop", [&] { box.platform().keyDown(VstKeyCode{0, mivokit::VKEY_UP, 0}); }, 0},
        {"PageUpAtTheTop", [&] { box.platform().keyDown(VstKeyCode{0, mivokit::VKEY_PAGEUP, 0}); }, 0},
    };
    for (const auto& step : steps) {
        step.act();
        EXPECT_EQ(content.getFirstShownLine(), step.firstShown) << step.step;
    }
    // 60 is past the last first line; the thumb is expected at the bar's end and the track at its
    // top.
    content.scrollTo(60);
    cairo_surface_t* image = box.platform().getImage();
    const pixelprobe::PngOnFailure keep(image, "_end");
    EXPECT_TRUE(pixelprobe::pixelNear(image, barX, int(text0.bottom) - 2, thumb, 2)) << "the thumb at the bar's end";
    EXPECT_TRUE(pixelprobe::pixelNear(image, barX, int(text0.top) + 1, track, 2));
    // Scrolling by wheel or by keys answers nothing.
    EXPECT_TRUE(box.answers.empty());
}

// A text that fits is not limited and takes no scrolling keys.
TEST(MessageBoxContent, ATextThatFitsTakesNoScrollingKeys)
{
    BoxFixture box("Disk full.", MessageBoxKind::Ok, 400);
    // One line fits under the 400 limit, so it is shown whole.
    EXPECT_EQ(box.content->getShownLineCount(), 1);
    for (const std::uint8_t key : {mivokit::VKEY_UP, mivokit::VKEY_DOWN, mivokit::VKEY_PAGEDOWN, mivokit::VKEY_END}) {
        EXPECT_EQ(box.platform().keyDown(VstKeyCode{0, key, 0}), mivokit::kKeyNotHandled);
    }
    // wheel returns false when the content does not use the notch.
    EXPECT_FALSE(box.platform().wheel(CPoint(50, 20), -1));
}

} // namespace
