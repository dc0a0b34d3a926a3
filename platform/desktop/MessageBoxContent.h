// What a message box window shows: its text and buttons, drawn with the kit.
#pragma once

#include "CColor.h"
#include "CViewContainer.h"
#include "IMessageBox.h"

#include <functional>
#include <string>
#include <vector>

namespace mivodesktop {

// The content of a message box: the text, one line per line of it, above the buttons (OK, or Retry
// and Cancel) at the bottom right. A line wider than the box's widest text (760 pixels) wraps at
// its spaces, and a word wider than that alone between characters, so that every character shows. A click on a button, Enter (the default button: OK or Retry) and
// Escape (Cancel, or OK in an OK box) answer through the handler; the window around it closes.
// The content takes keys once it is its frame's focus view.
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
    // The lines shown, top to bottom, once wrapped.
    const std::vector<std::string>& getLines() const noexcept { return lines_; }
    mivokit::CRect getButtonRect(MessageBoxButton button) const;

    std::int32_t onKeyDown(const mivokit::VstKeyCode& key) override;

    // Tells the handler once; later answers are ignored.
    void answer(MessageBoxButton button);

private:
    MessageBoxKind kind_;
    AnswerHandler onAnswer_;
    bool answered_ = false;
    mivokit::CRect textRect_;
    std::vector<std::string> lines_;
    std::vector<std::pair<MessageBoxButton, mivokit::CRect>> buttons_;
};

} // namespace mivodesktop
