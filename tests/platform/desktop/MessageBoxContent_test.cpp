// The message box's content in an offscreen frame: its keys, its buttons, and how it looks.

#include "MessageBoxContent.h"

#include "CFrame.h"
#include "NamedCase.h"
#include "OffscreenPlatformFrame.h"
#include "OffscreenWindow.h"
#include "PixelProbe.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

using mivodesktop::MessageBoxButton;
using mivodesktop::MessageBoxContent;
using mivodesktop::MessageBoxKind;
using mivokit::CPoint;
using mivokit::CRect;
using mivokit::VstKeyCode;

class BoxFixture {
public:
    BoxFixture(const std::string& text, MessageBoxKind kind)
        : content(new MessageBoxContent(text, kind, [this](MessageBoxButton button) { answers.push_back(button); }))
    {
        frame = new mivokit::CFrame(content->getViewSize());
        frame->addView(content);
        frame->setFocusView(content);
        open = frame->open(window.getHandle());
    }
    ~BoxFixture() { frame->forget(); }

    mivokit::OffscreenPlatformFrame& platform() { return *window.getPlatformFrame(); }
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
    const VstKeyCode key{0, GetParam().key, 0};
    EXPECT_EQ(box.platform().keyDown(key), mivokit::kKeyHandled);
    box.platform().keyDown(key);
    EXPECT_TRUE(box.answers.empty()) << "answered while the key is down";
    EXPECT_EQ(box.platform().keyUp(key), mivokit::kKeyHandled);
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
    box.platform().keyUp(VstKeyCode{0, mivokit::VKEY_RETURN, 0});
    EXPECT_TRUE(box.answers.empty());
    box.platform().keyDown(VstKeyCode{0, mivokit::VKEY_SPACE, 0});
    box.platform().keyDown(VstKeyCode{0, mivokit::VKEY_ESCAPE, 0});
    box.platform().keyUp(VstKeyCode{0, mivokit::VKEY_ESCAPE, 0});
    EXPECT_TRUE(box.answers.empty());
    box.platform().keyUp(VstKeyCode{0, mivokit::VKEY_SPACE, 0});
    EXPECT_EQ(box.answers, std::vector<MessageBoxButton>{MessageBoxButton::Retry});
}

// While Space is down the focused button (Retry, the default) is drawn pressed, the other not.
TEST(MessageBoxContent, TheFocusedButtonShowsPressedWhileSpaceIsDown)
{
    BoxFixture box("Disk full.", MessageBoxKind::RetryCancel);
    ASSERT_TRUE(box.open);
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
    box.platform().pump();
    EXPECT_EQ(faceAt(MessageBoxButton::Retry), pressed);
    EXPECT_EQ(faceAt(MessageBoxButton::Cancel), face);
    const pixelprobe::PngOnFailure keep(box.platform().getImage());
    box.platform().keyUp(VstKeyCode{0, mivokit::VKEY_SPACE, 0});
    EXPECT_EQ(box.answers, std::vector<MessageBoxButton>{MessageBoxButton::Retry});
}

TEST(MessageBoxContent, OtherKeysAnswerNothing)
{
    BoxFixture box("Disk full.", MessageBoxKind::RetryCancel);
    EXPECT_EQ(box.platform().keyDown(VstKeyCode{'r', 0, 0}), mivokit::kKeyNotHandled);
    EXPECT_EQ(box.platform().keyDown(VstKeyCode{0, mivokit::VKEY_TAB, 0}), mivokit::kKeyNotHandled);
    EXPECT_TRUE(box.answers.empty());
}

TEST(MessageBoxContent, AClickOnAButtonAnswersItAndAPressDraggedOffAnswersNothing)
{
    BoxFixture box("Disk full.", MessageBoxKind::RetryCancel);
    box.platform().mouseDown(box.centreOf(MessageBoxButton::Retry));
    box.platform().mouseUp(CPoint(5, 5));
    EXPECT_TRUE(box.answers.empty());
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
    const CRect secondLine(text.left, text.top + 18, text.right, text.top + 36);
    for (const CRect& line : {firstLine, secondLine}) {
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
    EXPECT_TRUE(box.content->getButtonRect(MessageBoxButton::Ok).isEmpty());
}

} // namespace
