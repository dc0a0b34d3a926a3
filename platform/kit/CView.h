// The base of every view of the kit: a rectangle that draws itself and may take input.
#pragma once

#include "CRect.h"
#include "MouseEvents.h"
#include "ReferenceCounted.h"
#include "VstKeyCode.h"

#include <cstdint>
#include <thread>

namespace mivokit {

class CBitmap;
class CDrawContext;
class CFrame;
class CViewContainer;
class IDropTarget;

// Coordinates: a view's size rectangle lies in its parent's coordinate system, and a container
// places its children relative to its own top-left corner. Mouse points reach a view in that same
// system, the one of getViewSize(); so does the context a view draws into.
//
// Ownership: views are reference counted. A new view holds the single reference of whoever made
// it. A container that takes a view takes over that reference (it adds none) and gives it back
// when the view is removed "with forget", or when the container itself goes. A view that is
// deleted while it is still in a container takes itself out of it first, so a container is never
// left with a dangling child, whoever gave back the last reference.
//
// Drawing: a view is drawn when it is visible: its visible flag is set and its alpha value is
// above 0. Changes become visible when the view asks for a redraw (invalid, redraw or
// setDirty(true)); the frame then draws the area again, clipped to it, on the next paint.
//
// GUI thread only. In debug builds, a view in a frame asserts that redraws and draws come from
// the frame's thread, so a worker thread that touches a view fails in the tests.
class CView : public ReferenceCounted {
public:
    explicit CView(const CRect& size);
    // Copies the rectangle, flags, alpha value and background (sharing the bitmap), not the place
    // in a view tree: the copy has no parent and one reference.
    CView(const CView& other);
    CView& operator=(const CView&) = delete;
    ~CView() override;

    // A copy of the view with one reference, of the view's own class. Subclasses that can be
    // copied override it; a class that cannot returns null.
    virtual CView* newCopy() const;

    const CRect& getViewSize() const noexcept { return size_; }
    // Moves or resizes the view; with `invalidate`, redraws the old and the new area.
    virtual void setViewSize(const CRect& size, bool invalidate = true);
    CCoord getWidth() const noexcept { return size_.getWidth(); }
    CCoord getHeight() const noexcept { return size_.getHeight(); }

    // Visible flag set and alpha value above 0.
    bool isVisible() const noexcept { return visible_ && alpha_ > 0.0f; }
    virtual void setVisible(bool visible);

    // A view whose mouse input is disabled takes no mouse events, keys or drops; they go to what
    // lies under it.
    bool getMouseEnabled() const noexcept { return mouseEnabled_; }
    virtual void setMouseEnabled(bool enabled);

    // Opacity 0 to 1 applied to everything the view draws (1 at construction); values outside are
    // clamped, NaN is ignored.
    float getAlphaValue() const noexcept { return alpha_; }
    virtual void setAlphaValue(float alpha);

    // A transparent view draws no background colour of its own (false at construction).
    bool getTransparency() const noexcept { return transparent_; }
    virtual void setTransparency(bool transparent);

    // The bitmap drawn over the whole view; the view holds a reference to it. Null removes it.
    CBitmap* getBackground() const noexcept { return background_.get(); }
    virtual void setBackground(CBitmap* background);

    // A view that wants focus becomes the frame's focus view when it takes a click.
    bool wantsFocus() const noexcept { return wantsFocus_; }
    void setWantsFocus(bool wants) noexcept { wantsFocus_ = wants; }

    // Dirty: the view has changed since it was last drawn. setDirty(true) also asks for a redraw;
    // draw() marks the view clean.
    bool isDirty() const noexcept { return dirty_; }
    virtual void setDirty(bool dirty = true);

    // Asks the frame to draw the whole view again.
    void invalid() { invalidRect(size_); }
    void redraw() { invalid(); }
    // Asks the frame to draw `rect` (parent coordinates) again. Ignored while the view is not
    // visible or not in a frame.
    virtual void invalidRect(const CRect& rect);

    CViewContainer* getParentView() const noexcept { return parent_; }
    // The frame the view is in, or null.
    CFrame* getFrame() const noexcept;
    bool isAttached() const noexcept { return parent_ != nullptr; }
    // True when `ancestor` is this view or one of the containers around it.
    bool isInside(const CView* ancestor) const noexcept;

    virtual CFrame* asFrame() const noexcept { return nullptr; }
    virtual CViewContainer* asViewContainer() noexcept { return nullptr; }

    // Draws the view into `context`, whose origin is the parent's top-left corner. The base draws
    // the background bitmap over the view's rectangle and marks the view clean.
    virtual void draw(CDrawContext& context);
    // Draws the part of the view inside `updateRect` (parent coordinates; the context is already
    // clipped to it). The base draws the whole view.
    virtual void drawRect(CDrawContext& context, const CRect& updateRect);

    // True when the view takes mouse events at `where` (parent coordinates): inside its rectangle.
    virtual bool hitTest(const CPoint& where, const CButtonState& buttons) const;

    // Mouse events, at points in parent coordinates. A view that answers kMouseEventHandled to a
    // press gets the moves and the release of that press, wherever the pointer goes; one that
    // answers kMouseDownHandledNoMoveOrUp gets neither; kMouseEventNotHandled and
    // kMouseEventNotImplemented pass the press on to what lies under the view.
    virtual MouseEventResult onMouseDown(const CPoint& where, const CButtonState& buttons);
    virtual MouseEventResult onMouseUp(const CPoint& where, const CButtonState& buttons);
    virtual MouseEventResult onMouseMoved(const CPoint& where, const CButtonState& buttons);
    // distance: wheel steps, positive away from the user. True when taken.
    virtual bool onWheel(const CPoint& where, float distance, const CButtonState& buttons);

    // Keys reach the frame's focus view first, then the containers around it; each answers
    // kKeyHandled (1) or kKeyNotHandled (-1).
    virtual std::int32_t onKeyDown(const VstKeyCode& key);
    virtual std::int32_t onKeyUp(const VstKeyCode& key);

    // Called when the view becomes the frame's focus view, and when it stops being it.
    virtual void takeFocus() {}
    virtual void looseFocus() {}

    // The drop target of this view, or null; the base answers the view itself when it implements
    // IDropTarget.
    virtual IDropTarget* getDropTarget();

    // The point `where` (parent coordinates) in the frame's kit coordinates, and back.
    CPoint localToFrame(const CPoint& where) const;
    CPoint frameToLocal(const CPoint& where) const;

protected:
    // Called by the container that takes the view and by the one that lets it go.
    virtual void attached(CViewContainer* parent);
    virtual void removed(CViewContainer* parent);

    // Debug builds: asserts that a view in a frame is used on the frame's thread.
    void checkGuiThread() const;

private:
    friend class CViewContainer;

    // Redraws the view's area whether it is visible or not (for changes of visibility itself).
    void invalidArea();

    CRect size_;
    CViewContainer* parent_ = nullptr;
    SharedPointer<CBitmap> background_;
    float alpha_ = 1.0f;
    bool visible_ = true;
    bool mouseEnabled_ = true;
    bool transparent_ = false;
    bool wantsFocus_ = false;
    bool dirty_ = false;
};

// Gives back every reference the view holds, so it is deleted whatever else still holds it, after
// taking it out of its container (without a forget of the container's reference, which the count
// already includes). For owners that must release a view "completely". Null is ignored.
void forgetCompletely(CView* view);

} // namespace mivokit
