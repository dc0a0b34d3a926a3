// A view that holds other views.
#pragma once

#include "CColor.h"
#include "CView.h"

#include <cstddef>
#include <vector>

namespace mivokit {

// Children are kept in drawing order: later children are drawn over earlier ones, and take mouse
// input first. Each child is drawn clipped to its own rectangle, with the container's alpha times
// its own. Children lie in the container's coordinates: (0, 0) is the container's top-left corner.
//
// A container that is not transparent fills its rectangle with its background colour (black at
// construction) before its background bitmap and its children.
//
// The container takes over the reference of a view it is given (it adds none), and gives it back
// when the view is removed with forget or when the container is destroyed. A child that something
// else still holds then lives on without a parent.
// GUI thread only.
class CViewContainer : public CView {
public:
    explicit CViewContainer(const CRect& size);
    // Copies the container's look and a copy of each child (newCopy); children that cannot be
    // copied are left out.
    CViewContainer(const CViewContainer& other);
    ~CViewContainer() override;

    CView* newCopy() const override;
    CViewContainer* asViewContainer() noexcept override { return this; }

    // Appends `view` as the topmost child, taking over the caller's reference. False, with the
    // reference left to the caller, when `view` is null, this container, or already in a container.
    bool addView(CView* view);
    // Inserts `view` just below `before` (drawn under it, hit after it). False, with the reference
    // left to the caller, when `before` is not a child or `view` could not be added.
    bool addView(CView* view, CView* before);
    // Takes `view` out; with `withForget` the container gives back its reference. False when `view`
    // is not a child.
    bool removeView(CView* view, bool withForget = true);
    // Takes every child out, topmost first.
    void removeAll(bool withForget = true);

    // True when `view` is a child; with `deep`, also a child of a child, at any depth.
    bool isChild(const CView* view, bool deep = false) const noexcept;
    std::size_t getNbViews() const noexcept { return children_.size(); }
    // The child at `index` in drawing order, or null.
    CView* getView(std::size_t index) const noexcept;
    // The topmost visible child whose rectangle holds `where` (container coordinates); with `deep`,
    // the deepest such view inside it. With `mouseEnabledOnly`, children whose mouse input is
    // disabled are passed over.
    CView* getViewAt(const CPoint& where, bool deep = false, bool mouseEnabledOnly = false) const;

    void setBackgroundColor(const CColor& color);
    const CColor& getBackgroundColor() const noexcept { return backgroundColor_; }

    void drawRect(CDrawContext& context, const CRect& updateRect) override;
    void draw(CDrawContext& context) override;
    // Fills the part of `localUpdate` (container coordinates) that the container covers: background
    // colour unless transparent, then the background bitmap.
    virtual void drawBackgroundRect(CDrawContext& context, const CRect& localUpdate);

    MouseEventResult onMouseDown(const CPoint& where, const CButtonState& buttons) override;
    MouseEventResult onMouseUp(const CPoint& where, const CButtonState& buttons) override;
    MouseEventResult onMouseMoved(const CPoint& where, const CButtonState& buttons) override;
    bool onWheel(const CPoint& where, float distance, const CButtonState& buttons) override;

    // Redraws `localRect` (container coordinates), clipped to the container.
    virtual void invalidLocalRect(const CRect& localRect);

    // A point of the parent's coordinates in the container's own, and a rectangle back.
    virtual CPoint toLocal(const CPoint& inParent) const;
    virtual CRect toParent(const CRect& local) const;
    // The container's area in its own coordinates.
    virtual CRect getLocalBounds() const;

    // The drop target that covers `where` (container coordinates): under the topmost child that
    // takes the mouse there, the deepest view that is a drop target, else this container's own.
    // `targetView` receives the view, `whereInTargetParent` the point in its parent's coordinates.
    IDropTarget* findDropTarget(const CPoint& where, CView*& targetView, CPoint& whereInTargetParent);

protected:
    // Draws the background and the children inside `localUpdate` (container coordinates), with
    // the context's origin at the container's top-left corner.
    void drawContents(CDrawContext& context, const CRect& localUpdate);

    // Sends a press to `child` (holding it for the call), and keeps it as the receiver of the
    // press's moves and release when it asks for them.
    MouseEventResult sendMouseDown(CView* child, const CPoint& localWhere, const CButtonState& buttons);

    // The child that took the current press, or null.
    CView* getMouseDownView() const noexcept { return mouseDownView_; }
    // Forgets the current press here and in the containers it went through, without telling the
    // views (a window that closes sends no release).
    void cancelMouseCapture() noexcept;

private:
    friend class CView;

    bool canTake(const CView* view) const noexcept;
    // Offers an event at `local` to the visible, mouse-enabled children that take the mouse there,
    // topmost first and each held for its call, until `offer(child)` answers that it was taken.
    template <class Offer>
    bool offerTopmostFirst(const CPoint& local, const CButtonState& buttons, Offer&& offer);
    void insertChild(CView* view, std::vector<CView*>::iterator position);
    // Takes a child out that is being deleted: no callbacks into it, no forget.
    void detachDeletedChild(CView* child) noexcept;
    // Forgets the tree's pointers to `view` (and its children) before it leaves the container.
    void releaseReferencesTo(CView* view) noexcept;

    std::vector<CView*> children_;
    CView* mouseDownView_ = nullptr;
    CColor backgroundColor_ = kBlackCColor;
};

} // namespace mivokit
