// A message box for tests: records what it was asked and answers from a script.
#pragma once

#include "IMessageBox.h"

#include <deque>
#include <vector>

namespace mivodesktop {

class ScriptedMessageBox final : public IMessageBox {
public:
    struct Shown {
        std::string caption;
        std::string text;
        MessageBoxKind kind;
    };

    // The answers of the next boxes, in order. A box shown with no answer left is closed as by
    // Escape (Cancel, or OK in an OK box).
    void answer(MessageBoxButton button) { answers_.push_back(button); }

    MessageBoxButton show(const std::string& caption, const std::string& text, MessageBoxKind kind) override;

    const std::vector<Shown>& getShown() const noexcept { return shown_; }

private:
    std::deque<MessageBoxButton> answers_;
    std::vector<Shown> shown_;
};

} // namespace mivodesktop
