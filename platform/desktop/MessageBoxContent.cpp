/*
 * Builds and runs what a message box window shows: the text is split into lines, wrapped to a
 * width measured in the box's font, and laid out above a row of buttons sized from the widest
 * line. layOut rebuilds every child view, so limitHeight can shrink the text to fewer shown lines
 * after construction. The TextPane and Button views keep a reference to the content: the pane
 * reads its lines and scroll position when drawing, and the buttons report through answer(). Keys
 * are checked in order: focus moves first, then answering keys (pressed on key down, answered on
 * key up), then scrolling keys.
 */
#include "MessageBoxContent.h"

#include "CDrawContext.h"
#include "CFontDesc.h"
#include "ImageSurface.h"
#include "Utf8Text.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace mivodesktop {

namespace {

using mivokit::CColor;
using mivokit::CDrawContext;
using mivokit::CPoint;
using mivokit::CRect;
using mivokit::CView;

// Layout sizes in pixels. The content is a margin, the shown lines, a margin, the button row and a
// margin tall. For 3 lines that is 16 + 54 + 16 + 26 + 16 = 128.
constexpr int kMargin = 16;
constexpr int kLineHeight = 18;
constexpr int kMinTextWidth = 260;
constexpr int kMaxTextWidth = 760;
constexpr int kButtonWidth = 90;
constexpr int kButtonHeight = 26;
constexpr int kButtonGap = 10;
constexpr double kFontSize = 13;
// The fewest lines of text a box shows, however small its screen.
constexpr int kFewestShownLines = 3;
constexpr int kWheelLines = 3;  // lines a wheel step scrolls
// The bar sits this far right of the text column and is this wide; 4 + 6 = 10 fits inside the
// 16-pixel right margin.
constexpr int kScrollBarGap = 4;
constexpr int kScrollBarWidth = 6;

const CColor kButtonFace{225, 225, 225, 255};
const CColor kButtonPressed{200, 200, 200, 255};
const CColor kButtonEdge{130, 130, 130, 255};
const CColor kFocusEdge{0, 95, 184, 255};
const CColor kScrollTrack{215, 215, 215, 255};
const CColor kScrollThumb{120, 120, 120, 255};

// Drawing and measuring both use this description, so measured widths match the drawn text.
mivokit::SharedPointer<mivokit::CFontDesc> textFont()
{
    return mivokit::makeOwned<mivokit::CFontDesc>("Arial", kFontSize);
}

// Splits at each '\n' and drops one trailing '\r' per line, so CRLF text shows no stray character.
// An empty text gives one empty line, and a final newline gives a trailing empty line: "a\n" gives
// {"a", ""}.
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

// The return after the switch covers values outside the three listed.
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

// The text: the lines the box shows, from its first shown line, and beside them, when they do not all
// show, a bar whose thumb tells which part of the text is in view.
class TextPane final : public CView {
public:
    // The pane takes no mouse input itself; the content around it handles the wheel.
    TextPane(const CRect& size, const MessageBoxContent& box) : CView(size), box_(box) { setMouseEnabled(false); }

    void draw(CDrawContext& context) override
    {
        // The pane reaches into the right margin, where the bar goes.
        CRect rect = getViewSize();
        // Narrows the rectangle back to the text column, so the lines are laid out left of the
        // bar.
        rect.right -= kScrollBarGap + kScrollBarWidth;
        context.setFont(textFont().get());
        context.setFontColor(MessageBoxContent::kTextColour);
        const std::vector<std::string>& lines = box_.getLines();
        const int first = box_.getFirstShownLine();
        const int shown = box_.getShownLineCount();
        // Stops at the shown count or at the last line, whichever comes first; layOut and scrollTo
        // keep the first line within the text.
        for (int index = 0; index < shown && first + index < static_cast<int>(lines.size()); ++index) {
            const double top = rect.top + kLineHeight * index;
            context.drawString(lines[static_cast<std::size_t>(first + index)],
                               CRect(rect.left, top, rect.right, top + kLineHeight), mivokit::TextAlign::Left);
        }
        // The bar appears only when some lines are hidden, which also keeps `total` above zero in
        // drawScrollBar.
        if (shown < static_cast<int>(lines.size())) {
            drawScrollBar(context, rect, first, shown, static_cast<int>(lines.size()));
        }
        setDirty(false);
    }

private:
    // In the right margin, as high as the text.
    static void drawScrollBar(CDrawContext& context, const CRect& text, int first, int shown, int total)
    {
        const CRect track(text.right + kScrollBarGap, text.top, text.right + kScrollBarGap + kScrollBarWidth,
                          text.bottom);
        context.setFillColor(kScrollTrack);
        context.drawRect(track, mivokit::DrawStyle::Filled);
        const double height = track.getHeight();
        // The thumb spans the shown fraction of the track. For example, a 54-pixel track with
        // first 2, shown 3 and total 10 gives a top of 54 * 2 / 10 = 10.8 and a bottom of 54 * 5 /
        // 10 = 27 below the track's top.
        const double top = track.top + height * first / total;
        const double bottom = track.top + height * (first + shown) / total;
        context.setFillColor(kScrollThumb);
        context.drawRect(CRect(track.left, top, track.right, bottom), mivokit::DrawStyle::Filled);
    }

    // The content this pane was added to as a child.
    const MessageBoxContent& box_;
};

// A push button that answers when released over itself; the focused one has a blue edge.
class Button final : public CView {
public:
    Button(const CRect& size, MessageBoxButton button, bool focused, MessageBoxContent& box)
        : CView(size), button_(button), focused_(focused), box_(box)
    {
    }

    void draw(CDrawContext& context) override
    {
        const CRect rect = getViewSize();
        context.setFillColor(pressed_ ? kButtonPressed : kButtonFace);
        context.setFrameColor(focused_ ? kFocusEdge : kButtonEdge);
        context.setLineWidth(focused_ ? 2 : 1);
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

    void setFocused(bool focused)
    {
        focused_ = focused;
        setDirty(true);
    }

    mivokit::MouseEventResult onMouseDown(const CPoint& /*where*/, const mivokit::CButtonState& buttons) override
    {
        // Only a plain left press arms the button; other presses are left unhandled.
        if (!buttons.isLeftButtonOnly()) {
            return mivokit::kMouseEventNotHandled;
        }
        setPressed(true);
        return mivokit::kMouseEventHandled;
    }

    // The pressed look is cleared either way, but only a release inside the button answers, so
    // dragging off before releasing cancels the click.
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
    bool focused_;
    MessageBoxContent& box_;
    bool pressed_ = false;
};

// Measures text in the box's font.
class TextMeasure {
public:
    // Widths are measured on a 1x1 scratch surface. If that surface cannot be made, every width is
    // 0: no line wraps and the box takes the minimum text width.
    TextMeasure() : scratch_(mivokit::makeImageSurface(CRect(0, 0, 1, 1)))
    {
        if (scratch_) {
            context_.emplace(scratch_.get());
            context_->setFont(textFont().get());
        }
    }
    double width(const std::string& text) { return context_ ? context_->getStringWidth(text) : 0; }

private:
    mivokit::CairoSurfacePtr scratch_;
    std::optional<CDrawContext> context_;
};

// In UTF-8, bytes of the form 10xxxxxx continue a character, so a split never falls before one.
bool isContinuationByte(char byte)
{
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

// `word` split into pieces no wider than `maxWidth`, at character boundaries (a path or file name
// without spaces).
std::vector<std::string> splitWord(const std::string& word, int maxWidth, TextMeasure& measure)
{
    std::vector<std::string> pieces;
    std::string piece;
    // Takes one whole character at a time: a lead byte and the continuation bytes after it.
    for (std::size_t at = 0; at < word.size();) {
        std::size_t end = at + 1;
        while (end < word.size() && isContinuationByte(word[end])) {
            ++end;
        }
        const std::string character = word.substr(at, end - at);
        // A character that would make the piece too wide starts a new piece. A piece is never
        // empty, so a single character wider than maxWidth still forms a piece of its own.
        if (!piece.empty() && measure.width(piece + character) > maxWidth) {
            pieces.push_back(std::move(piece));
            piece.clear();
        }
        piece += character;
        at = end;
    }
    // An empty word gives no pieces.
    if (!piece.empty()) {
        pieces.push_back(std::move(piece));
    }
    return pieces;
}

// Each line wrapped at its spaces so that no line is wider than `maxWidth`; a word wider than
// that alone is split between characters. Every character of the text is kept, in order.
std::vector<std::string> wrapLines(const std::vector<std::string>& lines, int maxWidth, TextMeasure& measure)
{
    std::vector<std::string> wrapped;
    for (const std::string& line : lines) {
        // A line that fits is kept as it is, spaces and all.
        if (measure.width(line) <= maxWidth) {
            wrapped.push_back(line);
            continue;
        }
        std::string current;
        std::size_t start = 0;
        // The `<=` test lets the text after the last space be taken as the final word; setting
        // `end` to the size then moves `start` past the end. Two spaces in a row yield an empty
        // word, which joins as an extra space.
        while (start <= line.size()) {
            std::size_t end = line.find(' ', start);
            if (end == std::string::npos) {
                end = line.size();
            }
            const std::string word = line.substr(start, end - start);
            // The word is joined to the open line with the space it was split at.
            const std::string longer = current.empty() ? word : current + ' ' + word;
            if (measure.width(longer) <= maxWidth) {
                current = longer;
            } else {
                // The open line is closed and the word starts the next one. If the word alone is
                // too wide it is split, and its last piece stays open for the words that follow.
                if (!current.empty()) {
                    wrapped.push_back(std::move(current));
                    current.clear();
                }
                std::vector<std::string> pieces = splitWord(word, maxWidth, measure);
                for (std::size_t index = 0; index + 1 < pieces.size(); ++index) {
                    wrapped.push_back(std::move(pieces[index]));
                }
                // An empty word after a full line leaves the new line empty.
                current = pieces.empty() ? std::string() : std::move(pieces.back());
            }
            start = end + 1;
        }
        // The last open line is pushed even when it is empty.
        wrapped.push_back(std::move(current));
    }
    return wrapped;
}

// The width of the widest line in the text font, in pixels.
int widestLine(const std::vector<std::string>& lines, TextMeasure& measure)
{
    double widest = 0;
    for (const std::string& line : lines) {
        widest = std::max(widest, measure.width(line));
    }
    // Rounded up so that the widest line fits within a whole-pixel width.
    return static_cast<int>(std::ceil(widest));
}

} // namespace

MessageBoxContent::MessageBoxContent(const std::string& text, MessageBoxKind kind, AnswerHandler onAnswer)
    : CViewContainer(CRect(0, 0, 1, 1)), kind_(kind), onAnswer_(std::move(onAnswer))
{
    TextMeasure measure;
    lines_ = wrapLines(linesOf(text), kMaxTextWidth, measure);
    textWidth_ = std::clamp(widestLine(lines_, measure), kMinTextWidth, kMaxTextWidth);
    setBackgroundColor(kBackground);
    layOut(static_cast<int>(lines_.size()));
}

void MessageBoxContent::layOut(int shownLines)
{
    shownLines_ = shownLines;
    // Keeps the shown lines within the text: with 10 lines and 3 shown, the first line ranges over
    // 0..7. The upper bound never drops below 0, because shownLines never exceeds the line count:
    // the constructor passes it, and limitHeight passes only less.
    firstLine_ = std::clamp(firstLine_, 0, static_cast<int>(lines_.size()) - shownLines_);
    // The stored pointers and rectangles are cleared along with the container's views, so they
    // never refer to removed children.
    removeAll();
    buttons_.clear();
    buttonViews_.clear();
    const int width = textWidth_ + 2 * kMargin;
    textRect_ = CRect(kMargin, kMargin, kMargin + textWidth_, kMargin + kLineHeight * shownLines_);
    const int buttonTop = static_cast<int>(textRect_.bottom) + kMargin;
    const int height = buttonTop + kButtonHeight + kMargin;
    setViewSize(CRect(0, 0, width, height), false);

    // The pane reaches past the text column by the bar's gap and width, into the right margin.
    textPane_ = new TextPane(
        CRect(textRect_.left, textRect_.top, textRect_.right + kScrollBarGap + kScrollBarWidth, textRect_.bottom), *this);
    addView(textPane_);
    const std::vector<MessageBoxButton> order = kind_ == MessageBoxKind::Ok
                                                    ? std::vector<MessageBoxButton>{MessageBoxButton::Ok}
                                                    : std::vector<MessageBoxButton>{MessageBoxButton::Retry,
                                                                                    MessageBoxButton::Cancel};
    // Starts the row far enough left that the last button ends at the right margin. With a width
    // of 292 and two buttons, right = 292 - 16 - 100 = 176, so Retry spans 86..176 and Cancel
    // spans 186..276.
    int right = width - kMargin - (kButtonWidth + kButtonGap) * (static_cast<int>(order.size()) - 1);
    for (std::size_t index = 0; index < order.size(); ++index) {
        const CRect rect(right - kButtonWidth, buttonTop, right, buttonTop + kButtonHeight);
        buttons_.emplace_back(order[index], rect);
        // focused_ survives a relayout, so the focused button keeps its focus after limitHeight.
        buttonViews_.push_back(new Button(rect, order[index], index == focused_, *this));
        addView(buttonViews_.back());
        right += kButtonWidth + kButtonGap;
    }
}

void MessageBoxContent::limitHeight(int maxHeight)
{
    const int around = 3 * kMargin + kButtonHeight;  // above and below the text, and the buttons
    // The text gets what is left after 74 pixels of margins and buttons, in whole lines. A
    // maxHeight of 300 gives (300 - 74) / 18 = 12 lines. The floor of 3 lines can make the box
    // taller than maxHeight.
    const int fitting = std::max(kFewestShownLines, (maxHeight - around) / kLineHeight);
    // The layout only ever shrinks; a text that already fits is left as built.
    if (fitting < static_cast<int>(lines_.size())) {
        layOut(fitting);
    }
}

void MessageBoxContent::scrollTo(int firstLine)
{
    // Requests out of range are clamped, so End can pass the line count and land on the last page.
    const int clamped = std::clamp(firstLine, 0, static_cast<int>(lines_.size()) - shownLines_);
    if (clamped != firstLine_) {
        firstLine_ = clamped;
        // The pane is null only before the first layOut.
        if (textPane_ != nullptr) {
            textPane_->invalid();
        }
    }
}

bool MessageBoxContent::onWheel(const CPoint& /*where*/, float distance, const mivokit::CButtonState& /*buttons*/)
{
    // When every line shows, the wheel is left unhandled.
    if (shownLines_ >= static_cast<int>(lines_.size())) {
        return false;
    }
    // A positive distance scrolls toward the start. A distance of 1 moves three lines up, 0.4
    // moves one (0.4 * 3 = 1.2 rounds to 1), and a negative distance moves down.
    scrollTo(firstLine_ - static_cast<int>(std::lround(distance * kWheelLines)));
    return true;
}

bool MessageBoxContent::scrollByKey(std::uint8_t virtualKey)
{
    if (shownLines_ >= static_cast<int>(lines_.size())) {
        return false;
    }
    // A page keeps one line of the previous view: with 5 lines shown, Page Down moves 4; with 1
    // shown it still moves 1.
    const int page = std::max(1, shownLines_ - 1);
    switch (virtualKey) {
    case mivokit::VKEY_UP:
        scrollTo(firstLine_ - 1);
        return true;
    case mivokit::VKEY_DOWN:
        scrollTo(firstLine_ + 1);
        return true;
    case mivokit::VKEY_PAGEUP:
        scrollTo(firstLine_ - page);
        return true;
    case mivokit::VKEY_PAGEDOWN:
        scrollTo(firstLine_ + page);
        return true;
    case mivokit::VKEY_HOME:
        scrollTo(0);
        return true;
    case mivokit::VKEY_END:
        scrollTo(static_cast<int>(lines_.size()));
        return true;
    default:
        return false;
    }
}

CRect MessageBoxContent::getButtonRect(MessageBoxButton button) const
{
    for (const auto& [which, rect] : buttons_) {
        if (which == button) {
            return rect;
        }
    }
    // Returned when this kind of box has no such button.
    return {};
}

MessageBoxButton MessageBoxContent::getFocusedButton() const
{
    // focused_ stays a valid index: layOut builds the same number of buttons for the kind each
    // time, and moveFocus wraps modulo that count.
    return buttons_[focused_].first;
}

std::optional<MessageBoxButton> MessageBoxContent::buttonForKey(const mivokit::VstKeyCode& key) const
{
    switch (key.virt) {
    case mivokit::VKEY_ESCAPE:
        return kind_ == MessageBoxKind::Ok ? MessageBoxButton::Ok : MessageBoxButton::Cancel;
    case mivokit::VKEY_RETURN:
    case mivokit::VKEY_ENTER:
    case mivokit::VKEY_SPACE:
        return getFocusedButton();
    default:
        return std::nullopt;
    }
}

int MessageBoxContent::focusStepForKey(const mivokit::VstKeyCode& key)
{
    switch (key.virt) {
    case mivokit::VKEY_TAB:
        return (key.modifier & mivokit::MODIFIER_SHIFT) != 0 ? -1 : 1;
    case mivokit::VKEY_RIGHT:
        return 1;
    case mivokit::VKEY_LEFT:
        return -1;
    default:
        return 0;
    }
}

void MessageBoxContent::moveFocus(int step)
{
    const auto count = static_cast<int>(buttons_.size());
    // Wraps round the row in both directions. Adding the count keeps the remainder non-negative:
    // from 0 with a step of -1 and two buttons, (0 - 1) % 2 = -1, then (-1 + 2) % 2 = 1.
    const auto next = static_cast<std::size_t>(((static_cast<int>(focused_) + step) % count + count) % count);
    // With one button, the next index equals the current one and nothing is redrawn.
    if (next == focused_) {
        return;
    }
    // buttonViews_ holds only the Button views made in layOut.
    static_cast<Button*>(buttonViews_[focused_])->setFocused(false);
    focused_ = next;
    static_cast<Button*>(buttonViews_[focused_])->setFocused(true);
}

std::int32_t MessageBoxContent::onKeyDown(const mivokit::VstKeyCode& key)
{
    // Tab, Left and Right are taken before any other key, so Left and Right never scroll.
    if (const int step = focusStepForKey(key); step != 0) {
        // The button an answering key holds down stays the one it answers.
        if (!keyDown_) {
            moveFocus(step);
        }
        return mivokit::kKeyHandled;
    }
    const std::optional<MessageBoxButton> button = buttonForKey(key);
    if (!button) {
        // Not an answering key: Up, Down, Page Up, Page Down, Home and End scroll a long text.
        return scrollByKey(key.virt) ? mivokit::kKeyHandled : mivokit::kKeyNotHandled;
    }
    // A repeat, or a second answering key while the first is down, changes nothing.
    if (!keyDown_) {
        // The key and its button are recorded, so the release answers the button pressed even if
        // an identical key event arrives in between.
        keyDown_ = key.virt;
        pressedByKey_ = *button;
        showPressed(*button, true);
    }
    return mivokit::kKeyHandled;
}

std::int32_t MessageBoxContent::onKeyUp(const mivokit::VstKeyCode& key)
{
    // Keys that answer nothing are left to other handlers.
    if (!buttonForKey(key)) {
        return mivokit::kKeyNotHandled;
    }
    // Only the release of the key whose press armed a button answers. A release without that
    // press, or of a different answering key, is taken but does nothing.
    if (keyDown_ && *keyDown_ == key.virt) {
        keyDown_.reset();
        showPressed(pressedByKey_, false);
        answer(pressedByKey_);
    }
    return mivokit::kKeyHandled;
}

void MessageBoxContent::showPressed(MessageBoxButton button, bool pressed)
{
    // Every entry for the button is updated, although each kind has a button only once.
    for (std::size_t index = 0; index < buttons_.size(); ++index) {
        if (buttons_[index].first == button) {
            static_cast<Button*>(buttonViews_[index])->setPressed(pressed);
        }
    }
}

void MessageBoxContent::answer(MessageBoxButton button)
{
    // std::exchange returns the old flag, so every call after the first returns here.
    if (std::exchange(answered_, true)) {
        return;
    }
    // An empty handler is allowed; the answer is then only recorded.
    if (onAnswer_) {
        onAnswer_(button);
    }
}

} // namespace mivodesktop
