/*
 * Implements the container as a vector of child pointers in drawing order, each child owning one
 * reference, with insertion refused when it would create a cycle or give a view two parents.
 * Drawing shifts the context to the container's corner and draws each visible child clipped to the
 * update area. A press goes to the topmost child that takes it, and a child that asks for moves
 * and release is kept in mouseDownView_, so later moves, releases and further presses skip hit
 * testing. Removal clears that pointer and tells the frame through onViewLeaving before the child
 * leaves, while a child that is being deleted is detached without callbacks into it.
 */
#include "CViewContainer.h"

#include "CDrawContext.h"
#include "CFrame.h"
#include "IDropTarget.h"

#include <algorithm>

namespace mivokit {

CViewContainer::CViewContainer(const CRect& size) : CView(size) {}

CViewContainer::CViewContainer(const CViewContainer& other)
    : CView(other), backgroundColor_(other.backgroundColor_)
{
    // Each copy comes with one reference, which addView takes over; a child whose newCopy returns
    // null is skipped.
    for (const CView* child : other.children_) {
        if (CView* copy = child->newCopy()) {
            addView(copy);
        }
    }
}

CViewContainer::~CViewContainer()
{
    // Gives back each child's reference; a child held elsewhere survives, because removeView has
    // already cleared its parent.
    removeAll(true);
}

CView* CViewContainer::newCopy() const
{
    return new CViewContainer(*this);
}

bool CViewContainer::canTake(const CView* view) const noexcept
{
    // A view in a container, or one that holds this container, would make the tree a graph.
    return view != nullptr && view != this && view->getParentView() == nullptr && !isInside(view);
}

void CViewContainer::insertChild(CView* view, std::vector<CView*>::iterator position)
{
    children_.insert(position, view);
    // attached must come before invalid, because invalid reaches the frame through parent_ and is
    // ignored while the view has none.
    view->attached(this);
    view->invalid();
}

bool CViewContainer::addView(CView* view)
{
    if (!canTake(view)) {
        return false;
    }
    insertChild(view, children_.end());
    return true;
}

bool CViewContainer::addView(CView* view, CView* before)
{
    // Looking up `before` first means a null or foreign `before` fails without touching the view;
    // inserting at its position puts the new view just under it.
    const auto position = std::find(children_.begin(), children_.end(), before);
    if (position == children_.end() || !canTake(view)) {
        return false;
    }
    insertChild(view, position);
    return true;
}

bool CViewContainer::removeView(CView* view, bool withForget)
{
    const auto position = std::find(children_.begin(), children_.end(), view);
    if (position == children_.end()) {
        return false;
    }
    // The view is redrawn while it is still attached, since invalid needs the parent link to reach
    // the frame.
    view->invalid();
    releaseReferencesTo(view); // may call into the view (looseFocus), which may change the children
    // Searched again because a callback in releaseReferencesTo may already have removed the view;
    // then nothing is left to do, and true is still answered.
    const auto stillHere = std::find(children_.begin(), children_.end(), view);
    if (stillHere == children_.end()) {
        return true;
    }
    children_.erase(stillHere);
    // removed clears the view's parent pointer; after a forget the view may already be deleted, so
    // it is not touched afterwards.
    view->removed(this);
    if (withForget) {
        view->forget();
    }
    return true;
}

void CViewContainer::removeAll(bool withForget)
{
    // Taking the last child each time keeps the loop valid when a removal changes the vector; an
    // empty container does nothing.
    while (!children_.empty()) {
        removeView(children_.back(), withForget);
    }
}

// Runs from CView's destructor, when the child's subclass parts are already gone, so it makes no
// virtual calls on the child and does not forget it.
void CViewContainer::detachDeletedChild(CView* child) noexcept
{
    const auto position = std::find(children_.begin(), children_.end(), child);
    if (position == children_.end()) {
        return;
    }
    if (mouseDownView_ == child) {
        mouseDownView_ = nullptr;
    }
    if (CFrame* frame = getFrame()) {
        // Unlike releaseReferencesTo, it passes false to onViewLeaving, which is the call used for
        // a child that is being deleted.
        frame->onViewLeaving(child, false);
    }
    children_.erase(position);
    // The child's rectangle is still intact while its CView destructor runs, so the area it
    // covered can be redrawn.
    invalidLocalRect(child->getViewSize());
}

void CViewContainer::releaseReferencesTo(CView* view) noexcept
{
    if (mouseDownView_ == view) {
        mouseDownView_ = nullptr;
    }
    if (CFrame* frame = getFrame()) {
        frame->onViewLeaving(view, true);
    }
}

bool CViewContainer::isChild(const CView* view, bool deep) const noexcept
{
    if (view == nullptr || view == this) {
        return false;
    }
    // The deep test walks up from `view` through its parents instead of searching down the tree,
    // so its cost is the depth of `view`.
    return deep ? view->isInside(this) : view->getParentView() == this;
}

CView* CViewContainer::getView(std::size_t index) const noexcept
{
    // Any index out of range, including every index into an empty container, gives null.
    return index < children_.size() ? children_[index] : nullptr;
}

CView* CViewContainer::getViewAt(const CPoint& where, bool deep, bool mouseEnabledOnly) const
{
    // Reverse order visits the topmost child first, which is the order in which children take
    // mouse input.
    for (auto child = children_.rbegin(); child != children_.rend(); ++child) {
        CView* view = *child;
        if (!view->isVisible() || (mouseEnabledOnly && !view->getMouseEnabled()) ||
            !view->getViewSize().pointInside(where)) {
            continue;
        }
        if (deep) {
            if (const CViewContainer* container = view->asViewContainer()) {
                // The point is moved into the inner container's coordinates, and when nothing
                // inside matches, the container itself is answered. For example, (15,25) in a
                // child container at (10,20) is searched as (5,5).
                if (CView* inner = container->getViewAt(container->toLocal(where), true, mouseEnabledOnly)) {
                    return inner;
                }
            }
        }
        return view;
    }
    return nullptr;
}

void CViewContainer::setBackgroundColor(const CColor& color)
{
    if (color != backgroundColor_) {
        backgroundColor_ = color;
        invalid();
    }
}

void CViewContainer::draw(CDrawContext& context)
{
    drawRect(context, getViewSize());
}

void CViewContainer::drawRect(CDrawContext& context, const CRect& updateRect)
{
    const CRect& size = getViewSize();
    // For example, an update of (0,0,50,50) on a container at (10,20,110,120) intersects to
    // (10,20,50,50) and is shifted to (0,0,40,30), the same area in the coordinates the pushed
    // offset gives the context.
    CRect localUpdate = CRect(updateRect).intersect(size);
    localUpdate.offset(-size.left, -size.top);
    context.pushOffset(size.getTopLeft());
    drawContents(context, localUpdate);
    context.popOffset();
}

void CViewContainer::drawContents(CDrawContext& context, const CRect& localUpdate)
{
    checkGuiThread();
    drawBackgroundRect(context, localUpdate);
    // The incoming alpha is the opacity set by the parent. Each child multiplies it by its own, so
    // 0.5 times 0.5 draws at 0.25, and the value is restored after the loop.
    const float alpha = context.getGlobalAlpha();
    // By index: a view that changes the tree while it draws must not invalidate the walk.
    for (std::size_t index = 0; index < children_.size(); ++index) {
        CView* child = children_[index];
        if (!child->isVisible()) {
            continue;
        }
        // Both rectangles are in container coordinates, which are the child's parent coordinates
        // that drawRect expects.
        const CRect clip = CRect(child->getViewSize()).intersect(localUpdate);
        if (clip.isEmpty()) {
            continue;
        }
        context.pushClip(clip);
        context.setGlobalAlpha(alpha * child->getAlphaValue());
        child->drawRect(context, clip);
        context.popClip();
    }
    context.setGlobalAlpha(alpha);
    setDirty(false);
}

void CViewContainer::drawBackgroundRect(CDrawContext& context, const CRect& localUpdate)
{
    const CRect bounds = getLocalBounds();
    if (!getTransparency()) {
        context.setFillColor(backgroundColor_);
        // The colour fills only the updated part, while the bitmap below is drawn over the whole
        // bounds.
        context.drawRect(CRect(bounds).intersect(localUpdate), DrawStyle::Filled);
    }
    if (CBitmap* background = getBackground()) {
        context.drawBitmap(*background, bounds);
    }
}

MouseEventResult CViewContainer::sendMouseDown(CView* child, const CPoint& localWhere, const CButtonState& buttons)
{
    // Holding a reference keeps the child alive if its handler removes it with a forget during the
    // call.
    const SharedPointer<CView> keepAlive(child);
    const MouseEventResult result = child->onMouseDown(localWhere, buttons);
    // The handler may have taken the child out of the tree; then it gets nothing more.
    if ((result == kMouseEventHandled || result == kMouseDownHandledNoMoveOrUp) && isChild(child)) {
        if (result == kMouseEventHandled) {
            // Only kMouseEventHandled records the child as the receiver of moves and release;
            // kMouseDownHandledNoMoveOrUp still gives focus but sets no capture.
            mouseDownView_ = child;
        }
        if (child->wantsFocus()) {
            if (CFrame* frame = getFrame()) {
                frame->setFocusView(child);
            }
        }
    }
    return result;
}

namespace {

bool isTaken(MouseEventResult result) noexcept
{
    return result == kMouseEventHandled || result == kMouseDownHandledNoMoveOrUp;
}

} // namespace

template <class Offer>
bool CViewContainer::offerTopmostFirst(const CPoint& local, const CButtonState& buttons, Offer&& offer)
{
    // index-- > 0 tests before it decrements, so the loop runs from size-1 down to 0 and an empty
    // vector never wraps the unsigned index.
    for (std::size_t index = children_.size(); index-- > 0;) {
        CView* child = children_[index];
        if (!child->isVisible() || !child->getMouseEnabled() || !child->hitTest(local, buttons)) {
            continue;
        }
        const SharedPointer<CView> keepAlive(child);
        if (offer(child)) {
            return true;
        }
        // For example, with 5 children and index 4, a handler that removes 3 children leaves a
        // size of 2. The index becomes 2, and the next child tried is 1.
        index = std::min(index, children_.size()); // the handler may have removed views
    }
    return false;
}

MouseEventResult CViewContainer::onMouseDown(const CPoint& where, const CButtonState& buttons)
{
    const CPoint local = toLocal(where);
    if (mouseDownView_ != nullptr) {
        // A further button pressed during a press goes where the first one went.
        const SharedPointer<CView> keepAlive(mouseDownView_);
        return mouseDownView_->onMouseDown(local, buttons);
    }
    MouseEventResult result = kMouseEventNotHandled;
    const bool taken = offerTopmostFirst(local, buttons, [&](CView* child) {
        result = sendMouseDown(child, local, buttons);
        return isTaken(result);
    });
    // A press that no child took answers kMouseEventNotHandled even when the last child answered
    // kMouseEventNotImplemented.
    return taken ? result : kMouseEventNotHandled;
}

void CViewContainer::cancelMouseCapture() noexcept
{
    // Clears the capture chain from the innermost container outward; a plain view holds no
    // capture, so it ends the recursion.
    if (CViewContainer* container = mouseDownView_ != nullptr ? mouseDownView_->asViewContainer() : nullptr) {
        container->cancelMouseCapture();
    }
    mouseDownView_ = nullptr;
}

MouseEventResult CViewContainer::onMouseUp(const CPoint& where, const CButtonState& buttons)
{
    CView* target = mouseDownView_;
    if (target == nullptr) {
        return kMouseEventNotHandled;
    }
    // Cleared before the call, so the capture never outlives the release and a press started from
    // inside the handler is hit-tested normally.
    mouseDownView_ = nullptr;
    const SharedPointer<CView> keepAlive(target);
    return target->onMouseUp(toLocal(where), buttons);
}

MouseEventResult CViewContainer::onMouseMoved(const CPoint& where, const CButtonState& buttons)
{
    const CPoint local = toLocal(where);
    if (mouseDownView_ != nullptr) {
        const SharedPointer<CView> keepAlive(mouseDownView_);
        return mouseDownView_->onMouseMoved(local, buttons);
    }
    MouseEventResult result = kMouseEventNotHandled;
    const bool taken = offerTopmostFirst(local, buttons, [&](CView* child) {
        // Without a capture, moves are offered topmost first like presses, but they never set a
        // capture.
        result = child->onMouseMoved(local, buttons);
        return isTaken(result);
    });
    return taken ? result : kMouseEventNotHandled;
}

bool CViewContainer::onWheel(const CPoint& where, float distance, const CButtonState& buttons)
{
    const CPoint local = toLocal(where);
    // The wheel ignores mouseDownView_ and goes to the topmost child under the point that takes
    // it.
    return offerTopmostFirst(local, buttons, [&](CView* child) { return child->onWheel(local, distance, buttons); });
}

void CViewContainer::invalidLocalRect(const CRect& localRect)
{
    // For example, a local rectangle (0,0,500,500) on a container at (10,20,110,120) becomes
    // (10,20,510,520) and is clipped to (10,20,110,120). An empty result, such as an area outside
    // the container, is dropped.
    const CRect inParent = CRect(toParent(localRect)).intersect(getViewSize());
    if (!inParent.isEmpty()) {
        invalidRect(inParent);
    }
}

CPoint CViewContainer::toLocal(const CPoint& inParent) const
{
    return inParent - getViewSize().getTopLeft();
}

CRect CViewContainer::toParent(const CRect& local) const
{
    return CRect(local).offset(getViewSize().getTopLeft());
}

CRect CViewContainer::getLocalBounds() const
{
    // For example, a container at (10,20,110,120) has local bounds (0,0,100,100).
    return CRect(CPoint(0, 0), getViewSize().getSize());
}

IDropTarget* CViewContainer::findDropTarget(const CPoint& whereInParent, CView*& targetView, CPoint& whereInTargetParent)
{
    const CPoint local = toLocal(whereInParent);
    // Only the topmost child under the point: what it covers cannot be dropped on.
    for (auto child = children_.rbegin(); child != children_.rend(); ++child) {
        CView* view = *child;
        if (!view->isVisible() || !view->getMouseEnabled() || !view->getViewSize().pointInside(local)) {
            continue;
        }
        if (CViewContainer* container = view->asViewContainer()) {
            if (IDropTarget* target = container->findDropTarget(local, targetView, whereInTargetParent)) {
                return target;
            }
        } else if (IDropTarget* target = view->getDropTarget()) {
            targetView = view;
            whereInTargetParent = local;
            return target;
        }
        // Stops after the topmost hit child even when it gave no target, so a view under it cannot
        // take the drop; the search then falls back to this container.
        break;
    }
    if (IDropTarget* target = getDropTarget()) {
        targetView = this;
        // The container is its own target, so the point stays in its parent's coordinates, as it
        // was passed in.
        whereInTargetParent = whereInParent;
        return target;
    }
    return nullptr;
}

} // namespace mivokit
