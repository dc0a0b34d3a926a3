// What a message box window shows: its text and buttons, drawn with the kit.
#pragma once

#include "CColor.h"
#include "CViewContainer.h"
#include "IMessageBox.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace mivodesktop {

// The content of a message box: the text, one line per line of it, above the buttons (OK, or Retry
// and Cancel) at the bottom right. The default button (OK or Retry) has the focus, drawn as its
// blue edge. A click on a button, Enter or Space (the focused button) and Escape (Cancel, or OK
// in an OK box) answer through the handler; the window around it closes.
// A key answers when it is let go, as a click does: the button shows pressed while it is down.
// So the key's release still finds the box's window, which has the focus: a box closed at the
// press would leave the release to another window (or to none, when a program that sends it
// looks for the box's window), and the server would keep the key down for the next box.
// Repeats of the key held (presses without releases) change nothing, and the release of a key
// whose press the box never had answers nothing. The content takes keys once it is its frame's
// focus view.
// GUI thread only.
class MessageBoxContent final : public mivokit::CViewContainer {
public:
    using AnswerHandler = std::function<void(MessageBoxButton)>;

    static constexpr mivokit::CColor kBackground{240, 240, 240, 255};
    static constexpr mivokit::CColor kTextColour{20, 20, 20, 255};

    // The content's size for `text` follows from its longest line and its number of lines.
    MessageBoxContent(const std::string& text, MessageBoxKind kind, AnswerHandler onAnswer);
    CView* newCopy() const override { return nullptr; }

    // Where the text lines lie and where `button` lies (an empty rectangle when the box has no such
    // button), in the content's own coordinates.
    mivokit::CRect getTextRect() const noexcept { return textRect_; }
    mivokit::CRect getButtonRect(MessageBoxButton button) const;

    std::int32_t onKeyDown(const mivokit::VstKeyCode& key) override;
    std::int32_t onKeyUp(const mivokit::VstKeyCode& key) override;

    // Tells the handler once; later answers are ignored.
    void answer(MessageBoxButton button);

private:
    // The button key answers, if any.
    std::optional<MessageBoxButton> buttonForKey(const mivokit::VstKeyCode& key) const;
    void showPressed(MessageBoxButton button, bool pressed);

    MessageBoxKind kind_;
    AnswerHandler onAnswer_;
    bool answered_ = false;
    mivokit::CRect textRect_;
    std::vector<std::pair<MessageBoxButton, mivokit::CRect>> buttons_;
    std::vector<mivokit::CView*> buttonViews_;  // owned by the container, in the order of buttons_
    std::optional<std::uint8_t> keyDown_;        // the virtual key that pressed pressedByKey_
    MessageBoxButton pressedByKey_ = MessageBoxButton::Ok;
};

} // namespace mivodesktop
