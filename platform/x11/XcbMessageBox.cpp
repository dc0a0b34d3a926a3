/*
 * Builds a kit frame around a MessageBoxContent, opens it as a top-level dialog, and runs its own
 * pump loop until the content's callback sets the answer or the frame closes. Escape, the close
 * button and the buttons all end in that one callback, so every way out fills the same optional.
 * Between pumps, the modal wait sleeps on the box's connection beside the program's frames and
 * pumps those with their input ignored.
 */
#include "XcbMessageBox.h"

#include "CFrame.h"
#include "MessageBoxContent.h"
#include "XcbModalWait.h"
#include "XcbPlatformFrame.h"

#include <optional>

namespace mivokit {

namespace {

using mivodesktop::MessageBoxButton;
using mivodesktop::MessageBoxKind;

// The longest the nested pump sleeps between looks at the box.
constexpr std::uint32_t kWaitStepMs = 100;
// Kept free above and below a box that fills the screen's height.
constexpr int kScreenMargin = 40;

} // namespace

XcbMessageBox::XcbMessageBox(XcbModalWait& wait, std::string windowClass)
    : wait_(wait), windowClass_(std::move(windowClass))
{
    installXcbPlatformFrameFactory();
}

MessageBoxButton XcbMessageBox::show(const std::string& caption, const std::string& text, MessageBoxKind kind)
{
    // The answer for Escape, for the window manager's close button, and for a box that could not
    // be opened or shown.
    const MessageBoxButton escapeAnswer = kind == MessageBoxKind::Ok ? MessageBoxButton::Ok : MessageBoxButton::Cancel;
    std::optional<MessageBoxButton> answer;
    // The callback writes into `answer` on this stack frame; the loop below looks at it after each
    // pump.
    auto* content = new mivodesktop::MessageBoxContent(text, kind, [&answer](MessageBoxButton button) { answer = button; });
    const SharedPointer<CFrame> frame = makeOwned<CFrame>(content->getViewSize());
    frame->addView(content);
    frame->setFocusView(content);
    frame->setTakesKeys(true);
    if (!frame->open(nullptr)) {
        return escapeAnswer;
    }
    auto* platform = dynamic_cast<XcbPlatformFrame*>(frame->getPlatformFrame());
    if (platform == nullptr || platform->getWindowManagerHints() == nullptr) {
        frame->close();
        return escapeAnswer;
    }
    XcbWindowManagerHints& hints = *platform->getWindowManagerHints();
    hints.setTitle(caption);
    hints.setClass("messagebox", windowClass_);
    hints.setDialogType();
    const xcb_screen_t* screen = platform->getConnection().getScreen();
    // A text longer than the screen scrolls inside a box that fits on it, with room for the window
    // manager's frame.
    content->limitHeight(screen->height_in_pixels - 2 * kScreenMargin);
    // The frame was made at the content's size before limitHeight, so it shrinks only when the
    // limit cut the content's height.
    if (content->getViewSize().getHeight() < frame->getViewSize().getHeight()) {
        frame->setSize(content->getViewSize().getWidth(), content->getViewSize().getHeight());
    }
    const CRect size = frame->getViewSize();
    const int width = static_cast<int>(size.getWidth());
    const int height = static_cast<int>(size.getHeight());
    platform->setFixedSize(true);
    // Centred on the screen: a 400 by 200 box on a 1920 by 1080 screen goes to 760, 440.
    hints.setPosition((screen->width_in_pixels - width) / 2, (screen->height_in_pixels - height) / 2, width, height, true);
    platform->setAlwaysOnTop(true);
    platform->setCloseHandler([content, escapeAnswer] { content->answer(escapeAnswer); });

    // Focus is asked for once, after the first Expose has shown the window: a window not yet
    // viewable cannot take it.
    bool focused = false;
    while (!answer && frame->isOpen()) {
        frame->pump();
        // Looked up again each round: the pump may have closed the frame and deleted its platform
        // frame.
        auto* current = dynamic_cast<XcbPlatformFrame*>(frame->getPlatformFrame());
        if (answer || current == nullptr) {
            break;
        }
        if (!focused && current->hasBeenShown()) {
            current->requestFocus();
            focused = true;
        }
        XcbEventSource* box[] = {current};
        // Sleeps at most kWaitStepMs on the box's connection and the program's frames, and pumps
        // only the latter; the box is pumped at the loop's top.
        wait_.waitAlongside(box, kWaitStepMs);
    }
    frame->close();
    // A frame that closed without an answer, its window lost, gives the Escape answer.
    return answer.value_or(escapeAnswer);
}

} // namespace mivokit
