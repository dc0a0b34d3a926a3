/*
 * Implements the base view's setters, where each change asks the parent to redraw the view's area,
 * and walks up parent pointers to find the frame, test ancestry and convert coordinates. The input
 * handlers here only answer "not implemented" or "not handled". A view reaches the screen only
 * through its parent: invalidation goes to parent_->invalidLocalRect, and the container sets and
 * clears parent_ through attached and removed. The destructor and forgetCompletely ensure that no
 * container keeps a pointer to a deleted child.
 */
#include "CView.h"

#include "CBitmap.h"
#include "CDrawContext.h"
#include "CFrame.h"
#include "CViewContainer.h"
#include "IDropTarget.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace mivokit {

CView::CView(const CRect& size) : size_(size) {}

CView::CView(const CView& other)
    : ReferenceCounted(other),
      size_(other.size_),
      background_(other.background_),
      alpha_(other.alpha_),
      visible_(other.visible_),
      mouseEnabled_(other.mouseEnabled_),
      transparent_(other.transparent_),
      wantsFocus_(other.wantsFocus_)
{
}

CView::~CView()
{
    // Whoever gave back the last reference, the container must not keep a pointer to a deleted
    // child.
    if (parent_ != nullptr) {
        // detachDeletedChild erases the pointer without calling back into this half-destroyed view
        // and without a forget.
        parent_->detachDeletedChild(this);
    }
}

CView* CView::newCopy() const
{
    return new CView(*this);
}

void CView::setViewSize(const CRect& size, bool invalidate)
{
    if (size == size_) {
        return;
    }
    // Invalidating before and after the change redraws both the area the view leaves and the one
    // it moves to. For example, moving from (0,0,10,10) to (20,0,30,10) repaints both rectangles.
    if (invalidate) {
        invalid();
    }
    size_ = size;
    if (invalidate) {
        invalid();
    }
}

void CView::setVisible(bool visible)
{
    if (visible == visible_) {
        return;
    }
    // A view that disappears must be drawn over while it still counts as visible, one that appears
    // once it does.
    if (!visible) {
        invalidArea();
    }
    visible_ = visible;
    if (visible) {
        invalidArea();
    }
}

void CView::setMouseEnabled(bool enabled)
{
    mouseEnabled_ = enabled;
}

void CView::setAlphaValue(float alpha)
{
    if (std::isnan(alpha)) {
        return;
    }
    // NaN is rejected first because clamping NaN yields NaN. For example, 1.5 becomes 1, and when
    // the alpha is already 1 nothing is redrawn.
    alpha = std::clamp(alpha, 0.0f, 1.0f);
    if (alpha == alpha_) {
        return;
    }
    alpha_ = alpha;
    // invalidArea is used rather than invalid because going to or from alpha 0 changes isVisible,
    // and invalidRect ignores views that are not visible.
    invalidArea();
}

void CView::setTransparency(bool transparent)
{
    if (transparent != transparent_) {
        transparent_ = transparent;
        invalid();
    }
}

void CView::setBackground(CBitmap* background)
{
    background_ = SharedPointer<CBitmap>(background);
    invalid();
}

void CView::setDirty(bool dirty)
{
    dirty_ = dirty;
    if (dirty) {
        invalid();
    }
}

void CView::invalidRect(const CRect& rect)
{
    // Without a parent there is no route to the frame, and while the view is not visible a request
    // is dropped.
    if (parent_ == nullptr || !isVisible()) {
        return;
    }
    checkGuiThread();
    parent_->invalidLocalRect(rect);
}

void CView::invalidArea()
{
    if (parent_ != nullptr) {
        checkGuiThread();
        parent_->invalidLocalRect(size_);
    }
}

CFrame* CView::getFrame() const noexcept
{
    // Climbs parent pointers until a view reports itself as a frame; a subtree that is not
    // attached to a frame gives null.
    for (const CView* view = this; view != nullptr; view = view->parent_) {
        if (CFrame* frame = view->asFrame()) {
            return frame;
        }
    }
    return nullptr;
}

bool CView::isInside(const CView* ancestor) const noexcept
{
    for (const CView* view = this; view != nullptr; view = view->parent_) {
        if (view == ancestor) {
            return true;
        }
    }
    return false;
}

void CView::draw(CDrawContext& context)
{
    if (background_) {
        context.drawBitmap(*background_, size_);
    }
    setDirty(false);
}

void CView::drawRect(CDrawContext& context, const CRect& /*updateRect*/)
{
    draw(context);
}

bool CView::hitTest(const CPoint& where, const CButtonState& /*buttons*/) const
{
    return size_.pointInside(where);
}

MouseEventResult CView::onMouseDown(const CPoint& /*where*/, const CButtonState& /*buttons*/)
{
    return kMouseEventNotImplemented;
}

MouseEventResult CView::onMouseUp(const CPoint& /*where*/, const CButtonState& /*buttons*/)
{
    return kMouseEventNotImplemented;
}

MouseEventResult CView::onMouseMoved(const CPoint& /*where*/, const CButtonState& /*buttons*/)
{
    return kMouseEventNotImplemented;
}

bool CView::onWheel(const CPoint& /*where*/, float /*distance*/, const CButtonState& /*buttons*/)
{
    return false;
}

std::int32_t CView::onKeyDown(const VstKeyCode& /*key*/)
{
    return kKeyNotHandled;
}

std::int32_t CView::onKeyUp(const VstKeyCode& /*key*/)
{
    return kKeyNotHandled;
}

IDropTarget* CView::getDropTarget()
{
    // dynamic_cast gives null when the concrete class does not derive from IDropTarget.
    return dynamic_cast<IDropTarget*>(this);
}

CPoint CView::localToFrame(const CPoint& where) const
{
    CPoint point = where;
    // Adds each enclosing container's top-left corner until the frame is reached; the frame's own
    // position is not added. For example, in a container at (10,20) inside the frame, (5,5)
    // becomes (15,25).
    for (const CViewContainer* container = parent_; container != nullptr && container->asFrame() == nullptr;
         container = container->getParentView()) {
        point.offset(container->getViewSize().left, container->getViewSize().top);
    }
    return point;
}

CPoint CView::frameToLocal(const CPoint& where) const
{
    // Subtracts the frame position of the parent's origin; in the example above, (15,25) maps back
    // to (5,5).
    const CPoint origin = localToFrame(CPoint(0, 0));
    return where - origin;
}

void CView::attached(CViewContainer* parent)
{
    parent_ = parent;
}

void CView::removed(CViewContainer* /*parent*/)
{
    parent_ = nullptr;
}

void CView::checkGuiThread() const
{
#ifndef NDEBUG
    // Only views inside a frame are checked, since the frame decides the thread; the check is
    // compiled out when NDEBUG is defined.
    if (const CFrame* frame = getFrame()) {
        assert(frame->isOnGuiThread() && "a view in a frame is used outside the frame's GUI thread");
    }
#endif
}

void forgetCompletely(CView* view)
{
    if (view == nullptr) {
        return;
    }
    // The view is taken out while it is still whole, so the container clears its pointers by the
    // normal path. Passing false leaves the container's reference in the count, so the loop below
    // gives it back too.
    if (CViewContainer* parent = view->getParentView()) {
        parent->removeView(view, false);
    }
    // The count is read once, because the last forget deletes the view and its count can then no
    // longer be read.
    for (auto count = view->getReferenceCount(); count > 0; --count) {
        view->forget();
    }
}

} // namespace mivokit
