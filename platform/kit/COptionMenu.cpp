#include "COptionMenu.h"

#include "CBitmap.h"
#include "CDrawContext.h"
#include "CFrame.h"
#include "CairoHandles.h"
#include "IPopupPresenter.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace mivokit {

namespace {

// The popup's look: a dark list with a light frame, readable with the light text colours of the
// editors' menus.
constexpr CColor kPopupBackColour{40, 40, 40, 255};
constexpr CColor kPopupFrameColour{110, 110, 110, 255};
constexpr CColor kPopupHighlightColour{80, 80, 80, 255};
constexpr CCoord kPopupBorder = 1;
constexpr CCoord kSeparatorHeight = 7;
constexpr CCoord kMarkMargin = 18;  // left of the titles: room for the current entry's mark
constexpr CCoord kRightMargin = 10; // right of the titles
constexpr CCoord kMarkSize = 6;
// Entries are the font's size plus room above and below, and never less than this.
constexpr CCoord kMinEntryHeight = 16;
constexpr CCoord kEntryPadding = 8;
// Font sizes beyond this are taken as this for the layout, so that no size makes a popup taller
// than an image can be.
constexpr CCoord kMaxLayoutFontSize = 200;

struct PopupLayout {
    CCoord width = 0;
    CCoord height = 0;
    std::vector<CRect> rows; // one per entry, separators included
};

CCoord widestTitle(const std::vector<CMenuItem>& entries, CFontDesc* font)
{
    CairoSurfacePtr scratch(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1));
    CDrawContext context(scratch.get());
    context.setFont(font);
    CCoord widest = 0;
    for (const CMenuItem& entry : entries) {
        if (!entry.isSeparator()) {
            widest = std::max(widest, context.getStringWidth(entry.getDisplayTitle()));
        }
    }
    return widest;
}

PopupLayout layOutPopup(const std::vector<CMenuItem>& entries, CFontDesc* font, CCoord menuWidth)
{
    const CCoord fontSize = font != nullptr ? font->getSize() : 0;
    const CCoord entryHeight =
        std::isfinite(fontSize) && fontSize > 0
            ? std::max(kMinEntryHeight, std::ceil(std::min(fontSize, kMaxLayoutFontSize)) + kEntryPadding)
            : kMinEntryHeight;
    PopupLayout layout;
    layout.width = std::max(std::ceil(menuWidth),
                            std::ceil(widestTitle(entries, font)) + kMarkMargin + kRightMargin + 2 * kPopupBorder);
    CCoord top = kPopupBorder;
    for (const CMenuItem& entry : entries) {
        const CCoord height = entry.isSeparator() ? kSeparatorHeight : entryHeight;
        layout.rows.emplace_back(kPopupBorder, top, layout.width - kPopupBorder, top + height);
        top += height;
    }
    layout.height = top + kPopupBorder;
    return layout;
}

} // namespace

// The popup's view: the entries in rows, the current one marked, the one under the pointer
// highlighted. It holds a reference to its menu, and keeps a copy of the entries and the look it
// was opened with (the menu closes the popup when its entries change).
class OptionMenuList final : public CView {
public:
    OptionMenuList(COptionMenu& menu, IPopupPresenter& presenter)
        : CView(CRect()),
          menu_(&menu),
          presenter_(&presenter),
          entries_(menu.entries_),
          layout_(layOutPopup(entries_, menu.getFont(), menu.getWidth())),
          font_(menu.getFont()),
          fontColour_(menu.getFontColor()),
          antialias_(menu.getAntialias()),
          current_(menu.getCurrentIndex(true))
    {
        menu_->remember();
        setViewSize(CRect(0, 0, layout_.width, layout_.height), false);
    }

    ~OptionMenuList() override
    {
        if (COptionMenu* menu = std::exchange(menu_, nullptr)) {
            menu->listGone(this);
            menu->forget();
        }
    }

    CView* newCopy() const override { return nullptr; }

    IPopupPresenter& getPresenter() const noexcept { return *presenter_; }
    // The menu is being deleted (its references were given back for it): no calls into it now.
    void detachMenu() noexcept { menu_ = nullptr; }

    void draw(CDrawContext& context) override
    {
        const CRect bounds = getViewSize();
        context.setFillColor(kPopupBackColour);
        context.setFrameColor(kPopupFrameColour);
        context.setLineWidth(1);
        context.drawRect(bounds, DrawStyle::FilledAndStroked);
        context.setFont(font_.get());
        for (std::size_t index = 0; index < entries_.size(); ++index) {
            const CRect& row = layout_.rows[index];
            if (entries_[index].isSeparator()) {
                const CCoord middle = std::floor((row.top + row.bottom) / 2);
                context.setFrameColor(kPopupFrameColour);
                context.drawLine(CPoint(row.left + 4, middle), CPoint(row.right - 5, middle));
                continue;
            }
            if (static_cast<int>(index) == hovered_) {
                context.setFillColor(kPopupHighlightColour);
                context.drawRect(row, DrawStyle::Filled);
            }
            if (static_cast<int>(index) == current_) {
                const CCoord top = std::floor((row.top + row.bottom - kMarkSize) / 2);
                const CCoord left = row.left + (kMarkMargin - kMarkSize) / 2;
                context.setFillColor(fontColour_);
                context.drawRect(CRect(left, top, left + kMarkSize, top + kMarkSize), DrawStyle::Filled);
            }
            context.setFontColor(fontColour_);
            context.drawString(entries_[index].getDisplayTitle(),
                               CRect(row.left + kMarkMargin, row.top, row.right - kRightMargin, row.bottom),
                               TextAlign::Left, antialias_);
        }
        setDirty(false);
    }

    MouseEventResult onMouseDown(const CPoint& where, const CButtonState& /*buttons*/) override
    {
        hovered_ = entryAt(where);
        return kMouseEventHandled;
    }

    MouseEventResult onMouseMoved(const CPoint& where, const CButtonState& /*buttons*/) override
    {
        hovered_ = entryAt(where);
        return kMouseEventHandled;
    }

    MouseEventResult onMouseUp(const CPoint& where, const CButtonState& /*buttons*/) override
    {
        const int index = entryAt(where);
        if (index < 0) {
            return kMouseEventHandled; // over a separator or the border: the popup stays
        }
        // Both live on until the choice has been handled, whatever closing the popup releases.
        const SharedPointer<CView> keepList(this);
        const SharedPointer<COptionMenu> menu(menu_);
        presenter_->closePopup();
        if (menu) {
            menu->choose(index);
        }
        return kMouseEventHandled;
    }

private:
    // The entry that can be chosen at `where`, or -1.
    int entryAt(const CPoint& where) const
    {
        for (std::size_t index = 0; index < entries_.size(); ++index) {
            if (layout_.rows[index].pointInside(where)) {
                return entries_[index].isSeparator() ? -1 : static_cast<int>(index);
            }
        }
        return -1;
    }

    COptionMenu* menu_; // one reference held, unless detached
    IPopupPresenter* presenter_;
    std::vector<CMenuItem> entries_;
    PopupLayout layout_;
    SharedPointer<CFontDesc> font_;
    CColor fontColour_;
    bool antialias_;
    int current_;
    int hovered_ = -1;
};

COptionMenu::COptionMenu(const CRect& size, IControlListener* listener, std::int32_t tag, CBitmap* background,
                         CBitmap* backgroundWhenClicked, std::int32_t style)
    : CParamDisplay(size, listener, tag, background, style), backgroundWhenClicked_(backgroundWhenClicked)
{
    setMin(0);
    setMax(0);
}

COptionMenu::COptionMenu(const COptionMenu& other)
    : CParamDisplay(other),
      entries_(other.entries_),
      backgroundWhenClicked_(other.backgroundWhenClicked_),
      lastButtons_(other.lastButtons_)
{
}

COptionMenu::~COptionMenu()
{
    // Only when the menu's references were given back for it while its popup still exists.
    if (OptionMenuList* list = std::exchange(list_, nullptr)) {
        list->detachMenu();
        if (popupOpen_ && list->getPresenter().getPopupContent() == list) {
            list->getPresenter().closePopup();
        }
    }
}

CView* COptionMenu::newCopy() const
{
    return new COptionMenu(*this);
}

void COptionMenu::addEntry(std::string title)
{
    entries_.emplace_back(std::move(title));
    entriesChanged();
}

void COptionMenu::addSeparator()
{
    entries_.emplace_back(std::string(), CMenuItem::kSeparator);
    entriesChanged();
}

void COptionMenu::removeAllEntry()
{
    entries_.clear();
    entriesChanged();
}

void COptionMenu::entriesChanged()
{
    closePopup();
    setMax(static_cast<float>(std::max<std::int32_t>(getNbEntries() - 1, 0)));
    setValue(getValue()); // back into the new range
    invalid();
}

const CMenuItem* COptionMenu::getEntry(std::int32_t index) const noexcept
{
    return index >= 0 && index < getNbEntries() ? &entries_[static_cast<std::size_t>(index)] : nullptr;
}

std::int32_t COptionMenu::getCurrentIndex(bool countSeparator) const noexcept
{
    if (entries_.empty()) {
        return -1;
    }
    // setValue keeps the value a whole index inside the list.
    const auto index = std::clamp(static_cast<std::int32_t>(std::lround(getValue())), 0, getNbEntries() - 1);
    if (countSeparator) {
        return index;
    }
    const auto separators = std::count_if(entries_.begin(), entries_.begin() + index,
                                          [](const CMenuItem& entry) { return entry.isSeparator(); });
    return index - static_cast<std::int32_t>(separators);
}

const CMenuItem* COptionMenu::getCurrent() const noexcept
{
    return getEntry(getCurrentIndex(true));
}

bool COptionMenu::setCurrent(std::int32_t index, bool countSeparator)
{
    std::int32_t position = index;
    if (!countSeparator) {
        position = -1;
        for (std::int32_t entry = 0, titled = 0; entry < getNbEntries(); ++entry) {
            if (!entries_[static_cast<std::size_t>(entry)].isSeparator() && titled++ == index) {
                position = entry;
                break;
            }
        }
    }
    if (getEntry(position) == nullptr) {
        return false;
    }
    setValue(static_cast<float>(position));
    invalid();
    return true;
}

void COptionMenu::setValue(float value)
{
    if (std::isnan(value)) {
        return;
    }
    CParamDisplay::setValue(std::round(std::clamp(value, std::min(getMin(), getMax()), std::max(getMin(), getMax()))));
}

void COptionMenu::setMouseEnabled(bool enabled)
{
    CParamDisplay::setMouseEnabled(enabled);
    if (!enabled) {
        closePopup();
    }
}

void COptionMenu::setBackgroundWhenClicked(CBitmap* bitmap)
{
    backgroundWhenClicked_ = SharedPointer<CBitmap>(bitmap);
    invalid();
}

std::string COptionMenu::getDisplayText() const
{
    const CMenuItem* current = getCurrent();
    return current != nullptr ? current->getDisplayTitle() : std::string();
}

void COptionMenu::draw(CDrawContext& context)
{
    drawBack(context, popupOpen_ && backgroundWhenClicked_ ? backgroundWhenClicked_.get() : getBackground());
    drawText(context, getDisplayText());
    setDirty(false);
}

MouseEventResult COptionMenu::onMouseDown(const CPoint& /*where*/, const CButtonState& buttons)
{
    return popupAfterEvent(buttons) ? kMouseDownHandledNoMoveOrUp : kMouseEventNotHandled;
}

bool COptionMenu::popupAfterEvent(const CButtonState& buttons)
{
    lastButtons_ = buttons;
    CFrame* frame = getFrame();
    if (!buttons.has(kLButton | kRButton | kApple) || frame == nullptr) {
        return false;
    }
    frame->doAfterEventProcessing([menu = SharedPointer<COptionMenu>(this)] { menu->popup(); });
    return true;
}

bool COptionMenu::popup()
{
    CFrame* frame = getFrame();
    IPopupPresenter* presenter = frame != nullptr ? frame->getPopupPresenter() : nullptr;
    if (!getMouseEnabled() || presenter == nullptr || entries_.empty() || list_ != nullptr) {
        return false;
    }
    auto* list = new OptionMenuList(*this, *presenter);
    const CPoint belowMenu = localToFrame(CPoint(getViewSize().left, getViewSize().bottom));
    // The popup tells the menu that it closed through its own end (listGone), whichever way it
    // closes, so no dismissal call is needed.
    const bool shown = presenter->openPopup(list, belowMenu, frame->getZoom(), nullptr);
    if (shown) {
        list_ = list;
        popupOpen_ = true;
        invalid();
    }
    list->forget(); // the presenter holds the list while it is shown
    return shown;
}

void COptionMenu::closePopup()
{
    if (list_ != nullptr && popupOpen_ && list_->getPresenter().getPopupContent() == list_) {
        list_->getPresenter().closePopup();
    }
}

CRect COptionMenu::getPopupEntryRect(std::int32_t index) const
{
    if (getEntry(index) == nullptr) {
        return {};
    }
    return layOutPopup(entries_, getFont(), getWidth()).rows[static_cast<std::size_t>(index)];
}

void COptionMenu::choose(std::int32_t index)
{
    popupOpen_ = false;
    invalid();
    const CMenuItem* entry = getEntry(index);
    // A release that closes the popup of a menu locked meanwhile chooses nothing.
    if (entry == nullptr || entry->isSeparator() || !getMouseEnabled()) {
        return;
    }
    beginEdit();
    setValue(static_cast<float>(index));
    valueChanged();
    endEdit();
}

void COptionMenu::listGone(OptionMenuList* list)
{
    if (list != list_) {
        return;
    }
    list_ = nullptr;
    if (popupOpen_) {
        popupOpen_ = false;
        invalid();
    }
}

} // namespace mivokit
