/*
 * Connects a tree of kit views to a platform window: it opens and closes the platform frame,
 * scales between the window's pixels and kit pixels by the zoom, and routes drawing, mouse, wheel,
 * key and drag events into the tree. Each platformOn entry point runs inside an EventScope, which
 * counts nesting in eventDepth_, so that actions passed to doAfterEventProcessing during handling
 * run only after the outermost handler returns. A stack of modal sessions overrides normal
 * routing: the newest session's view takes mouse presses, moves, wheel, keys and drops. The focus
 * view, modal sessions and drag target are dropped by onViewLeaving when their view leaves the
 * tree.
 */
#include "CFrame.h"

#include "CDrawContext.h"
#include "IPopupPresenter.h"
#include "ITimerService.h"
#include "PlatformFrameFactory.h"

#include <algorithm>
#include <cmath>

namespace mivokit {

namespace {

// True for finite, non-negative sizes; a NaN fails both comparisons, and a zero size passes.
bool isFiniteSize(CCoord width, CCoord height) noexcept
{
    return std::isfinite(width) && std::isfinite(height) && width >= 0 && height >= 0;
}

} // namespace

// Scopes may nest when a handler's calls lead back into another platform entry point; only the
// outermost scope's end runs the queue.
CFrame::EventScope::EventScope(CFrame& frame) : frame_(frame), keepAlive_(&frame)
{
    ++frame_.eventDepth_;
}

CFrame::EventScope::~EventScope()
{
    // Back at depth 0, any queued actions run with the depth raised again by runDeferredActions.
    if (--frame_.eventDepth_ == 0) {
        frame_.runDeferredActions();
    }
}

// The frame always sits at origin (0, 0); the position in `size` is dropped and only its width and
// height are kept.
CFrame::CFrame(const CRect& size, VSTGUIEditorInterface* editor)
    : CViewContainer(CRect(CPoint(0, 0), size.getSize())), editor_(editor), guiThread_(std::this_thread::get_id())
{
}

CFrame::~CFrame()
{
    // Closing first lets the drag target be told to leave while its view is still a child.
    close();
    // While the frame is still a frame: removing the children ends the modal sessions and clears
    // the pointers the frame keeps to them.
    removeAll(true);
    modalSessions_.clear();
}

bool CFrame::open(void* parent)
{
    // A second open fails and leaves the open platform frame untouched.
    if (platformFrame_) {
        return false;
    }
    // The opening thread becomes the one checkGuiThread expects.
    guiThread_ = std::this_thread::get_id();
    platformFrame_ = makePlatformFrame(*this, getViewSize(), parent);
    if (!platformFrame_) {
        return false;
    }
    // Settings made before open are replayed onto the new platform frame; the default cursor needs
    // no call.
    if (takesKeys_) {
        platformFrame_->setTakesKeys(true);
    }
    if (cursor_ != CCursorType::Default) {
        platformFrame_->setMouseCursor(cursor_);
    }
    invalid();
    return true;
}

void CFrame::close()
{
    if (!platformFrame_) {
        return;
    }
    leaveDragTarget();
    cancelMouseCapture();
    platformFrame_.reset();
}

void CFrame::pump()
{
    if (!platformFrame_) {
        return;
    }
    // A handler run by the pump may release the last outside reference to the frame; this one
    // keeps `this` valid until pump returns.
    const SharedPointer<CFrame> keepAlive(this);
    platformFrame_->pump();
}

// Sizes are in the window's pixels. A size the platform refuses leaves the frame's size unchanged.
bool CFrame::setSize(CCoord width, CCoord height)
{
    if (!isFiniteSize(width, height)) {
        return false;
    }
    const CRect size(0, 0, width, height);
    if (size == getViewSize()) {
        return true;
    }
    if (platformFrame_ && !platformFrame_->setSize(size)) {
        return false;
    }
    // The CView version is called directly, because CFrame::setViewSize would lead back here.
    CView::setViewSize(size, false);
    invalid();
    return true;
}

void CFrame::setViewSize(const CRect& size, bool /*invalidate*/)
{
    // Only width and height count; the origin and the invalidate flag are ignored, and the
    // platform is asked through setSize.
    setSize(size.getWidth(), size.getHeight());
}

bool CFrame::setZoom(double zoom)
{
    if (!std::isfinite(zoom) || zoom <= 0) {
        return false;
    }
    if (zoom == zoom_) {
        return true;
    }
    // The kit size is read at the old zoom: 400 by 300 at zoom 1 becomes setSize(800, 600) at zoom
    // 2, and getLocalBounds then gives 400 by 300 again.
    const CPoint kitSize = getLocalBounds().getSize();
    const double previous = zoom_;
    zoom_ = zoom;
    if (!setSize(kitSize.x * zoom, kitSize.y * zoom)) {
        // On failure the old zoom is restored so local bounds match the unchanged size.
        zoom_ = previous;
        return false;
    }
    // setSize returns early without redrawing when the window size stays equal, as for a zero
    // size, yet the drawing scale has changed.
    invalid();
    return true;
}

CFrame::ModalViewSessionId CFrame::beginModalViewSession(CView* view)
{
    // Returns 0 for null, the frame itself, or a view that already has a parent.
    if (view == nullptr || view->getParentView() != nullptr || view == this) {
        return 0;
    }
    view->remember(); // the session's own reference, given back when it ends
    if (!addView(view)) {
        view->forget();
        return 0;
    }
    // Ids start at 1 and skip 0 when they wrap.
    if (++lastSessionId_ == 0) { // after 2^32 sessions: 0 means "no session"
        ++lastSessionId_;
    }
    modalSessions_.push_back({lastSessionId_, view});
    return lastSessionId_;
}

bool CFrame::endModalViewSession(ModalViewSessionId id)
{
    const auto session = std::find_if(modalSessions_.begin(), modalSessions_.end(),
                                       [id](const ModalSession& s) { return s.id == id; });
    if (id == 0 || session == modalSessions_.end()) {
        return false;
    }
    CView* view = session->view;
    // The session is erased before removeView, since removing the view reaches onViewLeaving,
    // which erases sessions by view too.
    modalSessions_.erase(session);
    removeView(view, true);
    return true;
}

CView* CFrame::getModalView() const noexcept
{
    // The newest session wins even after an older one has ended out of order.
    return modalSessions_.empty() ? nullptr : modalSessions_.back().view;
}

void CFrame::doAfterEventProcessing(std::function<void()> action)
{
    if (!action) {
        return;
    }
    // Inside event handling the action is queued; otherwise it runs at once.
    if (eventDepth_ > 0) {
        deferredActions_.push_back(std::move(action));
    } else {
        action();
    }
}

void CFrame::runDeferredActions()
{
    // Counts as event handling itself, so that an action deferring another one queues it behind
    // the others instead of running it inside its own call.
    ++eventDepth_;
    // The queue is read afresh each round, so actions queued by actions run in the same pass,
    // behind those queued before them.
    while (!deferredActions_.empty()) {
        // Moved out and popped before the call, so an action that queues more cannot disturb the
        // element it runs from.
        const std::function<void()> action = std::move(deferredActions_.front());
        deferredActions_.pop_front();
        action();
    }
    --eventDepth_;
}

TickCount CFrame::getTicks() const
{
    // Before open or after close there is no clock, timer service or popup presenter: 0 or null.
    return platformFrame_ ? platformFrame_->getTicks() : 0;
}

ITimerService* CFrame::getTimerService() const
{
    return platformFrame_ ? platformFrame_->getTimerService() : nullptr;
}

IPopupPresenter* CFrame::getPopupPresenter() const
{
    return platformFrame_ ? platformFrame_->getPopupPresenter() : nullptr;
}

void CFrame::setCursor(CCursorType cursor)
{
    // Kept so that open can replay it.
    cursor_ = cursor;
    if (platformFrame_) {
        platformFrame_->setMouseCursor(cursor);
    }
}

void CFrame::setTakesKeys(bool takesKeys)
{
    takesKeys_ = takesKeys;
    if (platformFrame_) {
        platformFrame_->setTakesKeys(takesKeys);
    }
}

void CFrame::setFocusView(CView* view)
{
    // Ignored when unchanged, or for the frame itself or a view that is not a descendant of the
    // frame; null clears the focus.
    if (view == focusView_ || (view != nullptr && (view == this || !isChild(view, true)))) {
        return;
    }
    CView* previous = focusView_;
    // The new focus is stored before looseFocus and takeFocus run, so those calls see it.
    focusView_ = view;
    if (previous != nullptr) {
        previous->looseFocus();
    }
    if (focusView_ != nullptr) {
        focusView_->takeFocus();
    }
}

void CFrame::onViewLeaving(CView* view, bool viewIsAlive) noexcept
{
    // Focus, modal sessions and drag target inside the leaving view are dropped; a view being
    // destroyed gets no looseFocus call.
    if (focusView_ != nullptr && focusView_->isInside(view)) {
        CView* previous = focusView_;
        focusView_ = nullptr;
        if (viewIsAlive) {
            previous->looseFocus();
        }
    }
    std::erase_if(modalSessions_, [view](const ModalSession& s) { return s.view->isInside(view); });
    if (dragTargetView_ != nullptr && dragTargetView_->isInside(view)) {
        // The drag target is forgotten without onDragLeave.
        dragTarget_ = nullptr;
        dragTargetView_ = nullptr;
    }
}

void CFrame::invalidRect(const CRect& rect)
{
    if (!platformFrame_) {
        return;
    }
    checkGuiThread();
    // Areas outside the frame are cut off, and an empty remainder asks the platform for nothing.
    const CRect clipped = CRect(rect).intersect(getViewSize());
    if (!clipped.isEmpty()) {
        platformFrame_->invalidRect(clipped);
    }
}

CPoint CFrame::toLocal(const CPoint& inParent) const
{
    // At zoom 2, (100, 50) in the window becomes (50, 25) in kit pixels.
    return {inParent.x / zoom_, inParent.y / zoom_};
}

CRect CFrame::toParent(const CRect& local) const
{
    // Outwards to whole device pixels, so that no partly covered pixel is left out.
    return {std::floor(local.left * zoom_), std::floor(local.top * zoom_), std::ceil(local.right * zoom_),
            std::ceil(local.bottom * zoom_)};
}

CRect CFrame::getLocalBounds() const
{
    return {0, 0, getWidth() / zoom_, getHeight() / zoom_};
}

void CFrame::drawRect(CDrawContext& context, const CRect& updateRect)
{
    // Exactly the device pixels asked for: the platform has cleared only those, and a translucent
    // view drawn again over pixels it was not asked to redraw would be blended twice.
    const CRect localUpdate(updateRect.left / zoom_, updateRect.top / zoom_, updateRect.right / zoom_,
                            updateRect.bottom / zoom_);
    context.pushClip(localUpdate);
    drawContents(context, localUpdate);
    context.popClip();
}

void CFrame::platformDrawRect(cairo_surface_t* surface, const CRect& updateRect)
{
    checkGuiThread();
    const SharedPointer<CFrame> keepAlive(this);
    // The context scales by the zoom so that the views draw in kit pixels.
    CDrawContext context(surface, zoom_);
    drawRect(context, CRect(updateRect).intersect(getViewSize()));
}

MouseEventResult CFrame::onMouseDown(const CPoint& where, const CButtonState& buttons)
{
    CView* modal = getModalView();
    // A press already in progress keeps its normal routing, so its moves and release reach the
    // view that took it.
    if (modal == nullptr || getMouseDownView() != nullptr) {
        return CViewContainer::onMouseDown(where, buttons);
    }
    // The modal view takes the press wherever it is; nothing under it sees it.
    if (!modal->isVisible() || !modal->getMouseEnabled()) {
        return kMouseEventNotHandled;
    }
    // The modal view gets the point in the frame's kit pixels.
    return sendMouseDown(modal, toLocal(where), buttons);
}

MouseEventResult CFrame::onMouseMoved(const CPoint& where, const CButtonState& buttons)
{
    CView* modal = getModalView();
    if (modal == nullptr || getMouseDownView() != nullptr) {
        return CViewContainer::onMouseMoved(where, buttons);
    }
    if (!modal->isVisible() || !modal->getMouseEnabled()) {
        return kMouseEventNotHandled;
    }
    const SharedPointer<CView> keepAlive(modal);
    return modal->onMouseMoved(toLocal(where), buttons);
}

bool CFrame::onWheel(const CPoint& where, float distance, const CButtonState& buttons)
{
    CView* modal = getModalView();
    if (modal == nullptr) {
        return CViewContainer::onWheel(where, distance, buttons);
    }
    if (!modal->isVisible() || !modal->getMouseEnabled()) {
        return false;
    }
    const SharedPointer<CView> keepAlive(modal);
    return modal->onWheel(toLocal(where), distance, buttons);
}

std::int32_t CFrame::onKeyDown(const VstKeyCode& key)
{
    return dispatchKey(key, true);
}

std::int32_t CFrame::onKeyUp(const VstKeyCode& key)
{
    return dispatchKey(key, false);
}

std::int32_t CFrame::dispatchKey(const VstKeyCode& key, bool down)
{
    CView* modal = getModalView();
    CView* view = focusView_;
    // The walk starts at the modal view when the focus lies outside it.
    if (modal != nullptr && (view == nullptr || !view->isInside(modal))) {
        view = modal;
    }
    // The walk ends at the frame, or above the modal view while one is set.
    const CView* end = modal != nullptr ? modal->getParentView() : this;
    // Views that are hidden or not mouse-enabled are skipped, but the walk goes on to their
    // parents; the frame itself is never asked, because its own onKeyDown would dispatch again.
    while (view != nullptr && view != end && view != this) {
        const SharedPointer<CView> keepAlive(view);
        if (view->isVisible() && view->getMouseEnabled()) {
            const std::int32_t result = down ? view->onKeyDown(key) : view->onKeyUp(key);
            if (result != kKeyNotHandled) {
                return result;
            }
        }
        view = view->getParentView();
    }
    return kKeyNotHandled;
}

MouseEventResult CFrame::platformOnMouseDown(const CPoint& where, const CButtonState& buttons)
{
    // Each platform entry point runs as event handling, so deferred actions wait for it.
    const EventScope scope(*this);
    return onMouseDown(where, buttons);
}

MouseEventResult CFrame::platformOnMouseUp(const CPoint& where, const CButtonState& buttons)
{
    const EventScope scope(*this);
    return onMouseUp(where, buttons);
}

MouseEventResult CFrame::platformOnMouseMoved(const CPoint& where, const CButtonState& buttons)
{
    const EventScope scope(*this);
    return onMouseMoved(where, buttons);
}

bool CFrame::platformOnMouseWheel(const CPoint& where, float distance, const CButtonState& buttons)
{
    const EventScope scope(*this);
    return onWheel(where, distance, buttons);
}

std::int32_t CFrame::platformOnKeyDown(const VstKeyCode& key)
{
    const EventScope scope(*this);
    return onKeyDown(key);
}

std::int32_t CFrame::platformOnKeyUp(const VstKeyCode& key)
{
    const EventScope scope(*this);
    return onKeyUp(key);
}

IDropTarget* CFrame::findTarget(const CPoint& where, CView*& targetView, CPoint& whereInTargetParent)
{
    // targetView stays null unless a target is found.
    targetView = nullptr;
    CView* modal = getModalView();
    if (modal == nullptr) {
        return findDropTarget(where, targetView, whereInTargetParent);
    }
    // While a modal view is set, only it and what lies inside it can take a drop.
    if (!modal->isVisible() || !modal->getMouseEnabled()) {
        return nullptr;
    }
    if (CViewContainer* container = modal->asViewContainer()) {
        return container->findDropTarget(toLocal(where), targetView, whereInTargetParent);
    }
    IDropTarget* target = modal->getDropTarget();
    if (target != nullptr) {
        targetView = modal;
        whereInTargetParent = toLocal(where);
    }
    return target;
}

DragOperation CFrame::trackDrag(const DragEventData& data, bool entering)
{
    CView* view = nullptr;
    CPoint where;
    IDropTarget* target = findTarget(data.where, view, where);
    // When the target or its view changes, even during a move, the old one gets onDragLeave and
    // the new one onDragEnter.
    if (target != dragTarget_ || view != dragTargetView_) {
        leaveDragTarget();
        entering = true;
    }
    dragTarget_ = target;
    dragTargetView_ = view;
    lastDragData_ = data;
    // The point is kept in the target parent's coordinates, for the onDragLeave that may follow.
    lastDragData_.where = where;
    lastDragAnswer_ = DragOperation::None;
    if (target != nullptr) {
        const SharedPointer<CView> keepAlive(view);
        lastDragAnswer_ = entering ? target->onDragEnter(lastDragData_) : target->onDragMove(lastDragData_);
    }
    return lastDragAnswer_;
}

void CFrame::leaveDragTarget()
{
    IDropTarget* target = dragTarget_;
    CView* view = dragTargetView_;
    // Cleared before onDragLeave runs, so a call back into the frame finds no target to leave
    // twice.
    dragTarget_ = nullptr;
    dragTargetView_ = nullptr;
    lastDragAnswer_ = DragOperation::None;
    if (target != nullptr) {
        const SharedPointer<CView> keepAlive(view);
        target->onDragLeave(lastDragData_);
    }
}

DragOperation CFrame::platformOnDragEnter(const DragEventData& data)
{
    const EventScope scope(*this);
    // A target left over from an earlier drag is told to leave first.
    leaveDragTarget();
    return trackDrag(data, true);
}

DragOperation CFrame::platformOnDragMove(const DragEventData& data)
{
    const EventScope scope(*this);
    return trackDrag(data, false);
}

void CFrame::platformOnDragLeave(const DragEventData& /*data*/)
{
    const EventScope scope(*this);
    leaveDragTarget();
}

bool CFrame::platformOnDrop(const DragEventData& data)
{
    const EventScope scope(*this);
    CView* view = nullptr;
    CPoint where;
    IDropTarget* target = findTarget(data.where, view, where);
    if (target != dragTarget_ || view != dragTargetView_) {
        // A drop normally lands where the last move was; a target found elsewhere is entered
        // first, so that it can answer before it gets anything.
        trackDrag(data, true);
    }
    if (dragTarget_ == nullptr) {
        return false;
    }
    // A target that answered None is only told to leave and gets no drop.
    if (lastDragAnswer_ == DragOperation::None) {
        leaveDragTarget();
        return false;
    }
    IDropTarget* dropTarget = dragTarget_;
    const SharedPointer<CView> keepAlive(dragTargetView_);
    // Cleared before onDrop, which replaces onDragLeave; the target gets no leave call after the
    // drop.
    dragTarget_ = nullptr;
    dragTargetView_ = nullptr;
    lastDragAnswer_ = DragOperation::None;
    DragEventData dropData = data;
    dropData.where = where;
    return dropTarget->onDrop(dropData);
}

void CFrame::platformRunEvent(const std::function<void()>& handler)
{
    const EventScope scope(*this);
    // An empty handler still ends the scope, which runs actions deferred earlier.
    if (handler) {
        handler();
    }
}

void CFrame::platformOnWindowLost()
{
    // Calls made while closing may release the last outside reference to the frame.
    const SharedPointer<CFrame> keepAlive(this);
    close();
}

} // namespace mivokit
