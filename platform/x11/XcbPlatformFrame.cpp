#include "XcbPlatformFrame.h"

#include "CView.h"
#include "ImageSurface.h"
#include "XcbCursors.h"
#include "XcbKeyboard.h"
#include "XcbPopupWindow.h"
#include "XcbWindowSurface.h"
#include "XdndTarget.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstring>
#include <iterator>
#include <utility>

namespace mivokit {

namespace {

// Rounds of handling events and drawing in one pump: drawing can make XCB read further events
// from the socket (a reply's wait reads what comes before it), which are handled in another round.
// The bound keeps a flood of events from holding the pump; what is left waits for the next one.
constexpr int kMaxPumpRounds = 8;

// X windows are 1 to 32767 pixels a side.
int windowSide(CCoord side)
{
    if (!(side >= 1)) {
        return 1;
    }
    return side > 32767 ? 32767 : static_cast<int>(std::ceil(side));
}

} // namespace

std::unique_ptr<XcbPlatformFrame> XcbPlatformFrame::create(IPlatformFrameCallback& frame, const CRect& size,
                                                           xcb_window_t parent, const char* displayName)
{
    std::unique_ptr<XcbConnection> connection = XcbConnection::open(displayName);
    if (!connection) {
        return nullptr;
    }
    xcb_connection_t* c = connection->get();
    const bool topLevel = parent == XCB_WINDOW_NONE;
    const xcb_window_t parentWindow = topLevel ? connection->getRoot() : parent;
    // The parent must exist; the new window takes its visual, which Cairo needs to know.
    const XcbReplyPtr<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, parentWindow), nullptr));
    if (!attributes || attributes->_class != XCB_WINDOW_CLASS_INPUT_OUTPUT) {
        return nullptr;
    }
    xcb_visualtype_t* visual = connection->findVisual(attributes->visual);
    if (visual == nullptr) {
        return nullptr;
    }
    const int width = windowSide(size.getWidth());
    const int height = windowSide(size.getHeight());
    const xcb_window_t window = xcb_generate_id(c);
    // In the order of the value-mask bits.
    const std::uint32_t values[] = {
        XCB_BACK_PIXMAP_NONE,   // the server never clears the window: every pixel is copied from the image
        XCB_GRAVITY_NORTH_WEST, // a resize keeps the pixels that stay
        XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_BUTTON_PRESS |
            XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_POINTER_MOTION,
    };
    const XcbReplyPtr<xcb_generic_error_t> error(xcb_request_check(
        c, xcb_create_window_checked(c, XCB_COPY_FROM_PARENT, window, parentWindow, 0, 0,
                                     static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height), 0,
                                     XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT,
                                     XCB_CW_BACK_PIXMAP | XCB_CW_BIT_GRAVITY | XCB_CW_EVENT_MASK, values)));
    if (error) {
        return nullptr;
    }
    if (!topLevel) {
        xcb_map_window(c, window); // a top-level window is mapped at the first pump
    }
    xcb_flush(c);
    return std::unique_ptr<XcbPlatformFrame>(
        new XcbPlatformFrame(frame, std::move(connection), window, parentWindow, visual, width, height));
}

XcbPlatformFrame::XcbPlatformFrame(IPlatformFrameCallback& frame, std::unique_ptr<XcbConnection> connection,
                                   xcb_window_t window, xcb_window_t parent, xcb_visualtype_t* visual, int width,
                                   int height)
    : frame_(frame),
      connection_(std::move(connection)),
      window_(window),
      parent_(parent),
      topLevel_(parent == connection_->getRoot()),
      keyboard_(std::make_unique<XcbKeyboard>(connection_->get())),
      cursors_(std::make_unique<XcbCursors>(connection_->get(), connection_->getScreen())),
      image_(makeImageSurface(CRect(0, 0, width, height))),
      windowSurface_(std::make_unique<XcbWindowSurface>(connection_->get(), window, visual, width, height)),
      guiThread_(std::this_thread::get_id()),
      timers_(std::make_shared<TimerQueue>([this] { return getTicks(); }))
{
    dirty_.add(bounds(), bounds());
    mapped_ = !topLevel_;
    if (topLevel_) {
        hints_ = std::make_unique<XcbWindowManagerHints>(*connection_, window_);
        hints_->takeDeleteWindow();
        dropTarget_ = std::make_unique<XdndTarget>(*connection_, window_, frame_);
        dropTarget_->advertise();
    }
}

XcbPlatformFrame::~XcbPlatformFrame()
{
    *alive_ = false;
    // The popup's content may call back into the frame while it goes (a menu redraws itself); the
    // frame no longer reaches this platform frame by then.
    closePopup();
    // Cairo keeps state per connection until its device is finished; finished before the
    // connection closes, it can never be taken for a later connection at the same address.
    cairo_device_t* device = cairo_device_reference(windowSurface_->getDevice());
    windowSurface_.reset();
    if (device != nullptr) {
        cairo_device_finish(device);
        cairo_device_destroy(device);
    }
    cursors_.reset();
    keyboard_.reset();
    if (!connection_->hasError()) {
        if (!windowDestroyed_) {
            xcb_destroy_window(connection_->get(), window_);
        }
        // Waits until the server has taken the windows away: a host that destroys its own window
        // or looks at its children after the editor closed finds them gone.
        connection_->sync();
    }
}

CRect XcbPlatformFrame::bounds() const noexcept
{
    return imageSurfaceBounds(image_.get());
}

bool XcbPlatformFrame::isGone() const noexcept
{
    return lost_ || windowDestroyed_ || connection_->hasError();
}

void XcbPlatformFrame::invalidRect(const CRect& rect)
{
    if (std::this_thread::get_id() != guiThread_) {
        redrawRequested_.store(true, std::memory_order_release);
        return;
    }
    dirty_.add(rect, bounds());
}

void XcbPlatformFrame::setMouseCursor(CCursorType cursor)
{
    if (isGone()) {
        return;
    }
    const std::uint32_t value = cursors_->get(cursor);
    xcb_change_window_attributes(connection_->get(), window_, XCB_CW_CURSOR, &value);
    connection_->flush();
}

TickCount XcbPlatformFrame::getTicks() const
{
    const auto sinceStart = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<TickCount>(std::chrono::duration_cast<std::chrono::milliseconds>(sinceStart).count());
}

ITimerService* XcbPlatformFrame::getTimerService()
{
    return timers_.get();
}

IPopupPresenter* XcbPlatformFrame::getPopupPresenter()
{
    return this;
}

bool XcbPlatformFrame::postKeyToParent(const VstKeyCode& key)
{
    if (topLevel_ || isGone()) {
        return false;
    }
    const std::optional<XcbKeyboard::Key> found = keyboard_->findKey(key);
    if (!found) {
        return false;
    }
    xcb_key_press_event_t press{};
    press.response_type = XCB_KEY_PRESS;
    press.detail = found->keycode;
    press.time = XCB_CURRENT_TIME;
    press.root = connection_->getRoot();
    press.event = parent_;
    press.child = window_; // the parent's child the key came over
    press.state = found->state;
    press.same_screen = 1;
    xcb_connection_t* c = connection_->get();
    const XcbReplyPtr<xcb_generic_error_t> error(xcb_request_check(
        c, xcb_send_event_checked(c, 1, parent_, XCB_EVENT_MASK_KEY_PRESS, sendEventBytes(press).data())));
    return !error && !connection_->hasError();
}

bool XcbPlatformFrame::setSize(const CRect& size)
{
    if (isGone()) {
        return false;
    }
    const int width = windowSide(size.getWidth());
    const int height = windowSide(size.getHeight());
    CairoSurfacePtr image = makeImageSurface(CRect(0, 0, width, height));
    if (!image) {
        return false;
    }
    const std::uint32_t values[] = {static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)};
    xcb_configure_window(connection_->get(), window_, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, values);
    if (fixedSize_ && hints_) {
        hints_->setFixedSize(width, height);
    }
    image_ = std::move(image);
    windowSurface_->setSize(width, height);
    dirty_.clear();
    uncovered_.clear();
    dirty_.add(bounds(), bounds());
    connection_->flush();
    return true;
}

CRect XcbPlatformFrame::getSize() const
{
    return bounds();
}

std::uint32_t XcbPlatformFrame::windowEventMask() const noexcept
{
    std::uint32_t mask = XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_BUTTON_PRESS |
                         XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_POINTER_MOTION;
    if (takesKeys_) {
        // The keymap comes with every focus the window takes (KeymapNotify after FocusIn).
        mask |= XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_KEY_RELEASE | XCB_EVENT_MASK_KEYMAP_STATE;
    }
    return mask;
}

void XcbPlatformFrame::setTakesKeys(bool takesKeys)
{
    if (takesKeys == takesKeys_) {
        return;
    }
    takesKeys_ = takesKeys;
    if (isGone()) {
        return;
    }
    const std::uint32_t mask = windowEventMask();
    xcb_change_window_attributes(connection_->get(), window_, XCB_CW_EVENT_MASK, &mask);
    if (takesKeys_) {
        // What is down now was pressed for some other window.
        xcb_connection_t* c = connection_->get();
        XcbReplyPtr<xcb_query_keymap_reply_t> keymap(xcb_query_keymap_reply(c, xcb_query_keymap(c), nullptr));
        std::array<std::uint8_t, 32> keys{};
        if (keymap != nullptr) {
            std::copy(std::begin(keymap->keys), std::end(keymap->keys), keys.begin());
        }
        heldKeys_.setDown(keys);
    }
    connection_->flush();
}

int XcbPlatformFrame::getFd() const
{
    return connection_->getFd();
}

bool XcbPlatformFrame::hasQueuedEvents()
{
    if (!lookahead_ && !connection_->hasError()) {
        lookahead_.reset(xcb_poll_for_queued_event(connection_->get()));
    }
    return lookahead_ != nullptr;
}

std::optional<std::uint32_t> XcbPlatformFrame::getMsUntilNextTimer() const
{
    const std::optional<TickCount> deadline = timers_->nextDeadline();
    if (!deadline) {
        return std::nullopt;
    }
    const TickCount now = getTicks();
    return tickReached(*deadline, now) ? 0 : ticksBetween(now, *deadline);
}

XcbReplyPtr<xcb_generic_event_t> XcbPlatformFrame::nextEvent()
{
    if (lookahead_) {
        return std::move(lookahead_);
    }
    return XcbReplyPtr<xcb_generic_event_t>(xcb_poll_for_event(connection_->get()));
}

bool XcbPlatformFrame::sync()
{
    if (isGone()) {
        return false;
    }
    connection_->flush();
    return connection_->sync();
}

void XcbPlatformFrame::pump()
{
    if (lost_) {
        return;
    }
    const std::shared_ptr<bool> alive = alive_;
    if (!mapped_ && !isGone()) {
        xcb_map_window(connection_->get(), window_);
        mapped_ = true;
    }
    if (redrawRequested_.exchange(false, std::memory_order_acquire)) {
        dirty_.add(bounds(), bounds());
    }
    for (int round = 0; round < kMaxPumpRounds && !isGone(); ++round) {
        while (XcbReplyPtr<xcb_generic_event_t> event = nextEvent()) {
            dispatch(event.get());
            if (!*alive) {
                return;
            }
        }
        if (round == 0) {
            // The queue outlives a callback that closes the frame (and with it this object).
            const std::shared_ptr<TimerQueue> timers = timers_;
            timers->fireDue();
            if (!*alive) {
                return;
            }
        }
        if (popupWindow_ && !popupWindow_->hasGrab()) {
            popupWindow_->grabPointer(); // another client's grab may have ended
        }
        paint();
        if (!*alive) {
            return;
        }
        connection_->flush();
        if (!hasQueuedEvents()) {
            break;
        }
    }
    if (isGone()) {
        loseWindow();
    }
}

void XcbPlatformFrame::loseWindow()
{
    lost_ = true;
    closePopup(); // without telling whoever opened it: nothing was chosen
    frame_.platformOnWindowLost();
}

void XcbPlatformFrame::paint()
{
    const std::shared_ptr<bool> alive = alive_;
    for (const CRect& region : dirty_.take()) {
        clearImageRect(image_.get(), region);
        frame_.platformDrawRect(image_.get(), region);
        if (!*alive) {
            return;
        }
        uncovered_.add(region, bounds());
    }
    cairo_surface_flush(image_.get());
    const std::vector<CRect> regions = uncovered_.take();
    windowSurface_->show(image_.get(), regions);
    if (popupUncovered_ && popupWindow_ && popupImage_) {
        popupWindow_->show(popupImage_.get());
    }
    popupUncovered_ = false;
}

void XcbPlatformFrame::setFixedSize(bool fixed)
{
    fixedSize_ = fixed;
    if (!hints_ || isGone()) {
        return;
    }
    if (fixed) {
        const CRect size = bounds();
        hints_->setFixedSize(static_cast<int>(size.getWidth()), static_cast<int>(size.getHeight()));
    } else {
        xcb_delete_property(connection_->get(), window_, XCB_ATOM_WM_NORMAL_HINTS);
        connection_->flush();
    }
}

void XcbPlatformFrame::setAlwaysOnTop(bool above)
{
    if (hints_ && !isGone()) {
        hints_->setAlwaysOnTop(above, mapped_);
    }
}

void XcbPlatformFrame::setCloseHandler(std::function<void()> handler)
{
    onCloseRequest_ = std::move(handler);
}

void XcbPlatformFrame::requestFocus()
{
    if (isGone()) {
        return;
    }
    // Errors (the window is not viewable yet) come back as events and are ignored. When the
    // window goes, the focus follows the pointer again, as it did before without a window manager.
    xcb_set_input_focus(connection_->get(), XCB_INPUT_FOCUS_POINTER_ROOT, window_, XCB_CURRENT_TIME);
    connection_->flush();
}

void XcbPlatformFrame::onWindowManagerEvent(xcb_generic_event_t* event)
{
    const std::uint8_t type = event->response_type & 0x7f;
    if (type == XCB_CLIENT_MESSAGE && hints_ &&
        hints_->isDeleteWindow(*reinterpret_cast<xcb_client_message_event_t*>(event))) {
        if (onCloseRequest_) {
            // A copy: the handler may close the frame, and this object with it.
            const std::function<void()> handler = onCloseRequest_;
            frame_.platformRunEvent(handler);
        }
        return;
    }
    if (dropTarget_) {
        dropTarget_->handle(*event, ignoresInput_);
    }
}

void XcbPlatformFrame::dispatch(xcb_generic_event_t* event)
{
    // The top bit marks events another client sent.
    const std::uint8_t type = event->response_type & 0x7f;
    if (ignoresInput_ && (type == XCB_BUTTON_PRESS || type == XCB_BUTTON_RELEASE || type == XCB_MOTION_NOTIFY ||
                          type == XCB_KEY_PRESS || type == XCB_KEY_RELEASE)) {
        return;
    }
    switch (type) {
    case XCB_EXPOSE: {
        const auto* expose = reinterpret_cast<xcb_expose_event_t*>(event);
        if (expose->window == window_) {
            uncovered_.add(CRect(expose->x, expose->y, expose->x + expose->width, expose->y + expose->height), bounds());
            shown_ = true;
        } else if (popupWindow_ && expose->window == popupWindow_->getWindow()) {
            popupUncovered_ = true;
        }
        break;
    }
    case XCB_BUTTON_PRESS:
        onButtonPress(*reinterpret_cast<xcb_button_press_event_t*>(event));
        break;
    case XCB_BUTTON_RELEASE:
        onButtonRelease(*reinterpret_cast<xcb_button_release_event_t*>(event));
        break;
    case XCB_MOTION_NOTIFY:
        onMotion(*reinterpret_cast<xcb_motion_notify_event_t*>(event));
        break;
    case XCB_KEY_PRESS:
        onKey(*reinterpret_cast<xcb_key_press_event_t*>(event), true);
        break;
    case XCB_KEY_RELEASE:
        onKey(*reinterpret_cast<xcb_key_press_event_t*>(event), false);
        break;
    case XCB_DESTROY_NOTIFY:
        if (reinterpret_cast<xcb_destroy_notify_event_t*>(event)->window == window_) {
            windowDestroyed_ = true; // the parent went, and took this window with it
        }
        break;
    case XCB_MAPPING_NOTIFY:
        keyboard_->onMappingNotify(reinterpret_cast<xcb_mapping_notify_event_t*>(event));
        break;
    case XCB_KEYMAP_NOTIFY:
        if (takesKeys_) {
            // The event leaves out the first byte of the keymap (key codes 0 to 7, never used).
            const auto* keymap = reinterpret_cast<xcb_keymap_notify_event_t*>(event);
            std::array<std::uint8_t, 32> keys{};
            std::copy(std::begin(keymap->keys), std::end(keymap->keys), keys.begin() + 1);
            heldKeys_.refresh(keys);
        }
        break;
    case XCB_CLIENT_MESSAGE:
    case XCB_SELECTION_NOTIFY:
        onWindowManagerEvent(event);
        break;
    default:
        // Errors (response type 0) of requests whose window went meanwhile, and events not asked
        // for, need nothing.
        break;
    }
}

void XcbPlatformFrame::onButtonPress(const xcb_button_press_event_t& event)
{
    if (popupContent_) {
        onPopupPress(event);
        return;
    }
    if (event.event != window_) {
        return;
    }
    const CPoint where(event.event_x, event.event_y);
    if (const std::optional<float> steps = wheelStepsFromX(event.detail)) {
        frame_.platformOnMouseWheel(where, *steps, buttonStateFromX(event.state));
        return;
    }
    const std::int32_t button = buttonBitFromX(event.detail);
    if (button == 0) {
        return;
    }
    CButtonState buttons(button | modifiersFromX(event.state));
    if (doubleClicks_.isDoubleClick(event.detail, event.time, event.event_x, event.event_y)) {
        buttons |= kDoubleClick;
    }
    frame_.platformOnMouseDown(where, buttons);
}

void XcbPlatformFrame::onButtonRelease(const xcb_button_release_event_t& event)
{
    if (wheelStepsFromX(event.detail) || buttonBitFromX(event.detail) == 0) {
        return; // the wheel's releases, and buttons the kit has no bit for
    }
    if (std::exchange(swallowRelease_, false)) {
        return;
    }
    if (popupContent_) {
        onPopupRelease(event);
        return;
    }
    if (event.event != window_) {
        return;
    }
    frame_.platformOnMouseUp(CPoint(event.event_x, event.event_y),
                             CButtonState(buttonBitFromX(event.detail) | modifiersFromX(event.state)));
}

void XcbPlatformFrame::onMotion(const xcb_motion_notify_event_t& event)
{
    const CButtonState buttons = buttonStateFromX(event.state);
    if (popupContent_) {
        runPopupEvent(event.root_x, event.root_y,
                      [&](CView& content, const CPoint& at) { content.onMouseMoved(at, buttons); });
        return;
    }
    if (event.event == window_) {
        frame_.platformOnMouseMoved(CPoint(event.event_x, event.event_y), buttons);
    }
}

void XcbPlatformFrame::onKey(const xcb_key_press_event_t& event, bool down)
{
    // A key event selected before setTakesKeys(false) may still come after it.
    if (!takesKeys_ || event.event != window_) {
        return;
    }
    // The server repeats a held key as a release and a press with one time stamp. Views get the
    // repeats as presses alone, so that a release is the key let go; the record of held keys sees
    // the pair, as it sees the pairs whose press has not come in yet.
    const bool repeat = !down && isRepeatRelease(event);
    if (!(down ? heldKeys_.passPress(event.detail, event.time) : heldKeys_.passRelease(event.detail, event.time)) ||
        repeat) {
        return;
    }
    const std::optional<VstKeyCode> key = keyboard_->translate(event.detail, event.state);
    if (!key) {
        return;
    }
    if (down) {
        frame_.platformOnKeyDown(*key);
    } else {
        frame_.platformOnKeyUp(*key);
    }
}

bool XcbPlatformFrame::isRepeatRelease(const xcb_key_release_event_t& release)
{
    // The server sends the pair at once; the press is read with the release, or waits in the
    // connection's buffer.
    if (!lookahead_ && !connection_->hasError()) {
        lookahead_.reset(xcb_poll_for_event(connection_->get()));
    }
    if (!lookahead_ || (lookahead_->response_type & 0x7f) != XCB_KEY_PRESS) {
        return false;
    }
    const auto& press = reinterpret_cast<const xcb_key_press_event_t&>(*lookahead_);
    return press.detail == release.detail && press.time == release.time && press.event == release.event;
}

void XcbPlatformFrame::onPopupPress(const xcb_button_press_event_t& event)
{
    if (wheelStepsFromX(event.detail) || buttonBitFromX(event.detail) == 0) {
        return;
    }
    // With the grab, presses come relative to the popup; without it (another client held the
    // pointer), to our own windows. The screen position serves both.
    if (!popupWindow_->contains(event.root_x, event.root_y)) {
        dismissPopup();
        swallowRelease_ = true;
        return;
    }
    popupPressed_ = true;
    const CButtonState buttons(buttonBitFromX(event.detail) | modifiersFromX(event.state));
    runPopupEvent(event.root_x, event.root_y,
                  [&](CView& content, const CPoint& at) { content.onMouseDown(at, buttons); });
}

void XcbPlatformFrame::onPopupRelease(const xcb_button_release_event_t& event)
{
    // The release of the press that opened the popup, and of presses the popup did not get, go
    // nowhere: a release alone would choose the entry under the pointer.
    if (!std::exchange(popupPressed_, false)) {
        return;
    }
    const CButtonState buttons(buttonBitFromX(event.detail) | modifiersFromX(event.state));
    runPopupEvent(event.root_x, event.root_y,
                  [&](CView& content, const CPoint& at) { content.onMouseUp(at, buttons); });
}

template <class Call>
void XcbPlatformFrame::runPopupEvent(int xOnScreen, int yOnScreen, Call&& call)
{
    if (!popupContent_ || !popupWindow_) {
        return;
    }
    // The content may close the popup in its handler; it lives on until the handler returns.
    const SharedPointer<CView> content = popupContent_;
    const CPoint where = popupPointToContent(
        *content, popupZoom_, CPoint(xOnScreen - popupWindow_->getX(), yOnScreen - popupWindow_->getY()));
    const std::shared_ptr<bool> alive = alive_;
    frame_.platformRunEvent([&] { call(*content, where); });
    if (*alive && popupContent_.get() == content.get()) {
        showPopup();
    }
}

void XcbPlatformFrame::dismissPopup()
{
    std::function<void()> onDismissed = std::move(onPopupDismissed_);
    closePopup();
    if (onDismissed) {
        frame_.platformRunEvent(onDismissed);
    }
}

void XcbPlatformFrame::showPopup()
{
    popupImage_ = drawPopupImage(*popupContent_, popupZoom_);
    if (popupImage_) {
        popupWindow_->show(popupImage_.get());
    }
}

bool XcbPlatformFrame::openPopup(CView* content, const CPoint& topLeftInFrame, double zoom,
                                 std::function<void()> onDismissed)
{
    if (isGone() || popupContent_ || content == nullptr || content->getParentView() != nullptr ||
        !std::isfinite(zoom) || zoom <= 0) {
        return false;
    }
    CairoSurfacePtr image = drawPopupImage(*content, zoom);
    if (!image) {
        return false;
    }
    // Where the frame's window lies on the screen now.
    xcb_connection_t* c = connection_->get();
    const XcbReplyPtr<xcb_translate_coordinates_reply_t> origin(xcb_translate_coordinates_reply(
        c, xcb_translate_coordinates(c, window_, connection_->getRoot(), 0, 0), nullptr));
    if (!origin) {
        return false;
    }
    const CRect imageSize = imageSurfaceBounds(image.get());
    popupWindow_ = XcbPopupWindow::create(*connection_, origin->dst_x + static_cast<int>(std::lround(topLeftInFrame.x * zoom)),
                                          origin->dst_y + static_cast<int>(std::lround(topLeftInFrame.y * zoom)),
                                          static_cast<int>(imageSize.getWidth()), static_cast<int>(imageSize.getHeight()));
    if (!popupWindow_) {
        return false;
    }
    popupContent_ = SharedPointer<CView>(content);
    popupZoom_ = zoom;
    onPopupDismissed_ = std::move(onDismissed);
    popupImage_ = std::move(image);
    popupPressed_ = false;
    popupWindow_->grabPointer();
    popupWindow_->show(popupImage_.get());
    connection_->flush();
    return true;
}

void XcbPlatformFrame::closePopup()
{
    onPopupDismissed_ = nullptr;
    popupPressed_ = false;
    popupWindow_.reset();
    popupImage_.reset();
    popupContent_.reset();
}

CView* XcbPlatformFrame::getPopupContent() const
{
    return popupContent_.get();
}

xcb_window_t XcbPlatformFrame::getPopupWindow() const noexcept
{
    return popupWindow_ ? popupWindow_->getWindow() : xcb_window_t{XCB_WINDOW_NONE};
}

} // namespace mivokit
