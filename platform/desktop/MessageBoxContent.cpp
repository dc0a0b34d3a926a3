#include "MessageBoxContent.h"

#include "CDrawContext.h"
#include "CFontDesc.h"
#include "ImageSurface.h"
#include "Utf8Text.h"

#include <algorithm>
#include <cmath>

namespace mivodesktop {

namespace {

using mivokit::CColor;
using mivokit::CDrawContext;
using mivokit::CPoint;
using mivokit::CRect;
using mivokit::CView;

constexpr int kMargin = 16;
constexpr int kLineHeight = 18;
constexpr int kMinTextWidth = 260;
constexpr int kMaxTextWidth = 760;
constexpr int kButtonWidth = 90;
constexpr int kButtonHeight = 26;
constexpr int kButtonGap = 10;
constexpr double kFontSize = 13;

const CColor kButtonFace{225, 225, 225, 255};
const CColor kButtonPressed{200, 200, 200, 255};
const CColor kButtonEdge{130, 130, 130, 255};
const CColor kDefaultEdge{0, 95, 184, 255};

mivokit::SharedPointer<mivokit::CFontDesc> textFont()
{
    return mivokit::makeOwned<mivokit::CFontDesc>("Arial", kFontSize);
}

std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find('\n', start);
        std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        lines.push_back(mivokit::toValidUtf8(line));
        if (end == std::string::npos) {
            return lines;
        }
        start = end + 1;
    }
}

const char* labelOf(MessageBoxButton button)
{
    switch (button) {
    case MessageBoxButton::Ok:
        return "OK";
    case MessageBoxButton::Retry:
        return "Retry";
    case MessageBoxButton::Cancel:
        return "Cancel";
    }
    return "";
}

// One line of text.
class TextLine final : public CView {
public:
    TextLine(const CRect& size, std::string text) : CView(size), text_(std::move(text)) { setMouseEnabled(false); }

    void draw(CDrawContext& context) override
    {
        context.setFont(textFont().get());
        context.setFontColor(MessageBoxContent::kTextColour);
        context.drawString(text_, getViewSize(), mivokit::TextAlign::Left);
        setDirty(false);
    }

private:
    std::string text_;
};

// A push button that answers when released over itself.
class Button final : public CView {
public:
    Button(const CRect& size, MessageBoxButton button, bool isDefault, MessageBoxContent& box)
        : CView(size), button_(button), isDefault_(isDefault), box_(box)
    {
    }

    void draw(CDrawContext& context) override
    {
        const CRect rect = getViewSize();
        context.setFillColor(pressed_ ? kButtonPressed : kButtonFace);
        context.setFrameColor(isDefault_ ? kDefaultEdge : kButtonEdge);
        context.setLineWidth(isDefault_ ? 2 : 1);
        context.drawRect(rect, mivokit::DrawStyle::FilledAndStroked);
        context.setFont(textFont().get());
        context.setFontColor(MessageBoxContent::kTextColour);
        context.drawString(labelOf(button_), rect, mivokit::TextAlign::Centre);
        setDirty(false);
    }

    void setPressed(bool pressed)
    {
        pressed_ = pressed;
        setDirty(true);
    }

    mivokit::MouseEventResult onMouseDown(const CPoint& /*where*/, const mivokit::CButtonState& buttons) override
    {
        if (!buttons.isLeftButtonOnly()) {
            return mivokit::kMouseEventNotHandled;
        }
        setPressed(true);
        return mivokit::kMouseEventHandled;
    }

    mivokit::MouseEventResult onMouseUp(const CPoint& where, const mivokit::CButtonState& /*buttons*/) override
    {
        const bool over = getViewSize().pointInside(where);
        setPressed(false);
        if (over) {
            box_.answer(button_);
        }
        return mivokit::kMouseEventHandled;
    }

private:
    MessageBoxButton button_;
    bool isDefault_;
    MessageBoxContent& box_;
    bool pressed_ = false;
};

// The width of the widest line in the text font, in pixels.
int widestLine(const std::vector<std::string>& lines)
{
    mivokit::CairoSurfacePtr scratch = mivokit::makeImageSurface(CRect(0, 0, 1, 1));
    if (!scratch) {
        return kMinTextWidth;
    }
    CDrawContext context(scratch.get());
    context.setFont(textFont().get());
    double widest = 0;
    for (const std::string& line : lines) {
        widest = std::max(widest, context.getStringWidth(line));
    }
    return static_cast<int>(std::ceil(widest));
}

} // namespace

MessageBoxContent::MessageBoxContent(const std::string& text, MessageBoxKind kind, AnswerHandler onAnswer)
    : CViewContainer(CRect(0, 0, 1, 1)), kind_(kind), onAnswer_(std::move(onAnswer))
{
    const std::vector<std::string> lines = linesOf(text);
    const int textWidth = std::clamp(widestLine(lines), kMinTextWidth, kMaxTextWidth);
    const int width = textWidth + 2 * kMargin;
    textRect_ = CRect(kMargin, kMargin, kMargin + textWidth, kMargin + kLineHeight * static_cast<int>(lines.size()));
    const int buttonTop = static_cast<int>(textRect_.bottom) + kMargin;
    const int height = buttonTop + kButtonHeight + kMargin;
    setViewSize(CRect(0, 0, width, height), false);
    setBackgroundColor(kBackground);

    for (std::size_t index = 0; index < lines.size(); ++index) {
        const int top = kMargin + kLineHeight * static_cast<int>(index);
        addView(new TextLine(CRect(textRect_.left, top, textRect_.right, top + kLineHeight), lines[index]));
    }
    const std::vector<MessageBoxButton> order = kind == MessageBoxKind::Ok
                                                    ? std::vector<MessageBoxButton>{MessageBoxButton::Ok}
                                                    : std::vector<MessageBoxButton>{MessageBoxButton::Retry,
                                                                                    MessageBoxButton::Cancel};
    int right = width - kMargin - (kButtonWidth + kButtonGap) * (static_cast<int>(order.size()) - 1);
    for (std::size_t index = 0; index < order.size(); ++index) {
        const CRect rect(right - kButtonWidth, buttonTop, right, buttonTop + kButtonHeight);
        buttons_.emplace_back(order[index], rect);
        buttonViews_.push_back(new Button(rect, order[index], index == 0, *this));
        addView(buttonViews_.back());
        right += kButtonWidth + kButtonGap;
    }
}

CRect MessageBoxContent::getButtonRect(MessageBoxButton button) const
{
    for (const auto& [which, rect] : buttons_) {
        if (which == button) {
            return rect;
        }
    }
    return {};
}

std::optional<MessageBoxButton> MessageBoxContent::buttonForKey(const mivokit::VstKeyCode& key) const
{
    const MessageBoxButton defaultButton = kind_ == MessageBoxKind::Ok ? MessageBoxButton::Ok : MessageBoxButton::Retry;
    switch (key.virt) {
    case mivokit::VKEY_ESCAPE:
        return kind_ == MessageBoxKind::Ok ? MessageBoxButton::Ok : MessageBoxButton::Cancel;
    case mivokit::VKEY_RETURN:
    case mivokit::VKEY_ENTER:
    case mivokit::VKEY_SPACE: // the focused button, which is the default one
        return defaultButton;
    default:
        return std::nullopt;
    }
}

std::int32_t MessageBoxContent::onKeyDown(const mivokit::VstKeyCode& key)
{
    const std::optional<MessageBoxButton> button = buttonForKey(key);
    if (!button) {
        return mivokit::kKeyNotHandled;
    }
    // A repeat, or a second answering key while the first is down, changes nothing.
    if (!keyDown_) {
        keyDown_ = key.virt;
        pressedByKey_ = *button;
        showPressed(*button, true);
    }
    return mivokit::kKeyHandled;
}

std::int32_t MessageBoxContent::onKeyUp(const mivokit::VstKeyCode& key)
{
    if (!buttonForKey(key)) {
        return mivokit::kKeyNotHandled;
    }
    if (keyDown_ && *keyDown_ == key.virt) {
        keyDown_.reset();
        showPressed(pressedByKey_, false);
        answer(pressedByKey_);
    }
    return mivokit::kKeyHandled;
}

void MessageBoxContent::showPressed(MessageBoxButton button, bool pressed)
{
    for (std::size_t index = 0; index < buttons_.size(); ++index) {
        if (buttons_[index].first == button) {
            static_cast<Button*>(buttonViews_[index])->setPressed(pressed);
        }
    }
}

void MessageBoxContent::answer(MessageBoxButton button)
{
    if (std::exchange(answered_, true)) {
        return;
    }
    if (onAnswer_) {
        onAnswer_(button);
    }
}

} // namespace mivodesktop
