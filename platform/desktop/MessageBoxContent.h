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
// and Cancel) at the bottom right. A line wider than the box's widest text (760 pixels) wraps at
// its spaces, and a word wider than that alone between characters, so that every character shows.
// A box limited in height (limitHeight) shows as many lines as fit and scrolls through the rest: the
// wheel (three lines a step), Up and Down (a line), Page Up and Page Down (a page less a line), Home
// and End; a bar in the right margin shows which part is in view.
// The focus, drawn as a button's blue edge, is first on the default button (OK or Retry); Tab and
// Right move it to the next button, Shift+Tab and Left to the one before, round the row, as on
// every X desktop. A click on a button, Return, keypad Enter or Space (the focused button) and
// Escape (Cancel, or OK in an OK box) answer through the handler; the window around it closes.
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
    // The text's lines, top to bottom, once wrapped; the first one in view and how many are.
    const std::vector<std::string>& getLines() const noexcept { return lines_; }
    int getFirstShownLine() const noexcept { return firstLine_; }
    int getShownLineCount() const noexcept { return shownLines_; }

    // Makes the content no taller than maxHeight pixels by showing fewer lines (three at the
    // least), which then scroll; nothing when it is not taller. The buttons move up with the text.
    void limitHeight(int maxHeight);
    // Brings line firstLine (kept within the text) to the top of the view.
    void scrollTo(int firstLine);

    bool onWheel(const mivokit::CPoint& where, float distance, const mivokit::CButtonState& buttons) override;
    mivokit::CRect getButtonRect(MessageBoxButton button) const;

    std::int32_t onKeyDown(const mivokit::VstKeyCode& key) override;
    std::int32_t onKeyUp(const mivokit::VstKeyCode& key) override;

    // Tells the handler once; later answers are ignored.
    void answer(MessageBoxButton button);

private:
    // The button key answers, if any.
    std::optional<MessageBoxButton> buttonForKey(const mivokit::VstKeyCode& key) const;
    // The button that has the focus: the one Return, Enter and Space press.
    MessageBoxButton getFocusedButton() const;
    // How far key moves the focus along the row of buttons: 1, -1, or 0 for a key that does not.
    static int focusStepForKey(const mivokit::VstKeyCode& key);
    void moveFocus(int step);
    void showPressed(MessageBoxButton button, bool pressed);

    MessageBoxKind kind_;
    AnswerHandler onAnswer_;
    bool answered_ = false;
    // Lays the text out showing `shownLines` lines, and the buttons under it.
    void layOut(int shownLines);
    // Up, Down, Page Up, Page Down, Home and End scroll a text that does not show whole.
    bool scrollByKey(std::uint8_t virtualKey);

    mivokit::CRect textRect_;
    std::vector<std::string> lines_;
    int textWidth_ = 0;
    int firstLine_ = 0;
    int shownLines_ = 0;
    mivokit::CView* textPane_ = nullptr;
    std::vector<std::pair<MessageBoxButton, mivokit::CRect>> buttons_;
    std::vector<mivokit::CView*> buttonViews_;  // owned by the container, in the order of buttons_
    std::size_t focused_ = 0;                    // index in buttons_ of the button with the focus
    std::optional<std::uint8_t> keyDown_;        // the virtual key that pressed pressedByKey_
    MessageBoxButton pressedByKey_ = MessageBoxButton::Ok;
};

} // namespace mivodesktop
