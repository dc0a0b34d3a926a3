// A menu button: shows the current entry's title, and on a click shows its entries in a popup.
#pragma once

#include "CMenuItem.h"
#include "CParamDisplay.h"
#include "MouseEvents.h"
#include "ReferenceCounted.h"

#include <cstdint>
#include <string>
#include <vector>

namespace mivokit {

class CBitmap;
class OptionMenuList;

// Value: the index of the current entry, separators counted, from 0 (the minimum) to the number of
// entries - 1 (the maximum); so the normalised value is the index over that maximum. Values come
// from outside too (normalised floats of the plug-in): setValue ignores NaN, clamps into the range
// and snaps to the nearest index, so no value ever turns into an index outside the list.
//
// Drawing: as a CParamDisplay, with the background bitmap, or the "clicked" bitmap while the popup
// is open. The text is the current entry's display title ("&&" shown as "&"); kNoTextStyle leaves
// it out, kCenteredTextStyle centres it.
//
// Mouse: a press with the left button, the right button or kApple opens the popup once the event
// has been handled (deferred through the frame), and asks for no moves or release. The popup is a
// view of its own shown through the frame's popup presenter, below the menu: a window on X11, a
// second image offscreen. Nothing waits for it: no nested event loop runs, so a plug-in editor
// never blocks its host's GUI thread while the menu is open. A release over an entry of the popup
// closes it and chooses the entry: the value becomes its index and the listener hears
// controlBeginEdit, valueChanged and controlEndEdit, also when the entry was already the current
// one. A click outside the popup closes it and changes nothing. Changing the entries while the
// popup is open closes it. A menu that takes no mouse input opens no popup and chooses nothing:
// switching its mouse input off closes an open popup without a choice, so a menu locked while its
// popup is shown never reports the entry released over afterwards.
// GUI thread only.
class COptionMenu : public CParamDisplay {
public:
    COptionMenu(const CRect& size, IControlListener* listener, std::int32_t tag, CBitmap* background = nullptr,
                CBitmap* backgroundWhenClicked = nullptr, std::int32_t style = 0);
    // Copies the entries and the look; the copy's popup is closed.
    COptionMenu(const COptionMenu& other);
    ~COptionMenu() override;
    CView* newCopy() const override;

    // Appends an entry with a UTF-8 title, or a separator.
    void addEntry(std::string title);
    void addSeparator();
    void removeAllEntry();

    // Entries, separators counted.
    std::int32_t getNbEntries() const noexcept { return static_cast<std::int32_t>(entries_.size()); }
    // The entry at `index` (separators counted), or null; valid until the entries change.
    const CMenuItem* getEntry(std::int32_t index) const noexcept;

    // The current entry's index, with separators counted or not (then the number of titled
    // entries before it); -1 without entries.
    std::int32_t getCurrentIndex(bool countSeparator = false) const noexcept;
    // The current entry, or null without entries.
    const CMenuItem* getCurrent() const noexcept;
    // Makes entry `index` the current one (counted as asked) and redraws; false, changing nothing,
    // when there is no such entry.
    bool setCurrent(std::int32_t index, bool countSeparator = true);

    void setValue(float value) override;
    // Switching mouse input off closes the popup, without a choice.
    void setMouseEnabled(bool enabled) override;

    CBitmap* getBackgroundWhenClicked() const noexcept { return backgroundWhenClicked_.get(); }
    void setBackgroundWhenClicked(CBitmap* bitmap);

    // The buttons and modifier keys of the last press that reached the menu.
    CButtonState getLastButtonState() const noexcept { return lastButtons_; }

    // Remembers `buttons` as the last button state. When they hold the left button, the right
    // button or kApple and the menu is in a frame, asks the frame to open the popup once the
    // current event has been handled, and answers true. (A host-aware menu calls this when the host
    // leaves it a press.)
    bool popupAfterEvent(const CButtonState& buttons);
    // Opens the popup now; false when the menu takes no mouse input, is in no open frame, the frame
    // has no popup presenter, there are no entries, or a popup is already shown.
    bool popup();
    bool isPopupOpen() const noexcept { return popupOpen_; }

    // Where entry `index` (separators counted) lies in the popup's view, in kit pixels from its
    // top-left corner; an empty rectangle for no such entry.
    CRect getPopupEntryRect(std::int32_t index) const;

    void draw(CDrawContext& context) override;
    MouseEventResult onMouseDown(const CPoint& where, const CButtonState& buttons) override;

protected:
    std::string getDisplayText() const override;

private:
    friend class OptionMenuList;

    void entriesChanged();
    // The popup closed after a choice of `index` (separators counted).
    void choose(std::int32_t index);
    // The popup `list` is gone (closed one way or another).
    void listGone(OptionMenuList* list);
    void closePopup();

    std::vector<CMenuItem> entries_;
    SharedPointer<CBitmap> backgroundWhenClicked_;
    CButtonState lastButtons_;
    // The popup view while it exists; it holds a reference to the menu.
    OptionMenuList* list_ = nullptr;
    bool popupOpen_ = false;
};

} // namespace mivokit
