#include "XcbMainWindow.h"

#include "HostBitmaps.h"
#include "HostProductNames.h"
#include "VstKeyCode.h"
#include "XcbKeyboard.h"
#include "XcbWindowManagerHints.h"
#include "XdndTarget.h"

#include <span>
#include <vector>

namespace {

// Event masks: the main window draws nothing of its own (its background is black and its content
// covers it) but takes the keys that come up from the windows inside it; the shield takes the
// pointer and nothing else. The main window and the editor's window are told when the pointer
// crosses them (isPointerInEditor); crossings do not go on up to parents, and selecting them takes
// nothing from the plug-in's windows or from what comes up from them.
constexpr std::uint32_t kCrossingEvents = XCB_EVENT_MASK_ENTER_WINDOW | XCB_EVENT_MASK_LEAVE_WINDOW;
constexpr std::uint32_t kMainWindowEvents = XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_KEY_PRESS | kCrossingEvents;
constexpr std::uint32_t kEditorWindowEvents = kCrossingEvents;
constexpr std::uint32_t kShieldEvents =
    XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_POINTER_MOTION;

} // namespace

XcbMainWindow::XcbMainWindow(std::unique_ptr<mivokit::XcbConnection> connection, const MainWindowSize& size)
    : connection_(std::move(connection)), size_(size)
{
    xcb_connection_t* c = connection_->get();
    keyboard_ = std::make_unique<mivokit::XcbKeyboard>(c);
    mainWindow_ = xcb_generate_id(c);
    const std::uint32_t values[] = {connection_->getScreen()->black_pixel, kMainWindowEvents};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, mainWindow_, connection_->getRoot(), kWindowX, kWindowY,
                      static_cast<std::uint16_t>(size_.clientWidth), static_cast<std::uint16_t>(size_.clientHeight), 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK,
                      values);

    hints_ = std::make_unique<mivokit::XcbWindowManagerHints>(*connection_, mainWindow_);
    hints_->setTitle(kProductName);
    hints_->setClass(kWindowClass, kWindowClass);
    hints_->setPosition(kWindowX, kWindowY, size_.clientWidth, size_.clientHeight, true);
    hints_->setFixedSize(size_.clientWidth, size_.clientHeight);
    hints_->takeDeleteWindow();
    std::vector<std::span<const std::uint8_t>> icons;
    for (const mivoresources::EmbeddedIcon& icon : mivoresources::hostIconImages()) {
        icons.emplace_back(icon.bytes, icon.sizeInBytes);
    }
    hints_->setIcon(icons);
    connection_->flush();
}

XcbMainWindow::~XcbMainWindow()
{
    dropTarget_.reset();
    lookahead_.reset();
    keyboard_.reset();
    xcb_destroy_window(connection_->get(), mainWindow_);
    connection_->sync();
}

void XcbMainWindow::createEditorWindow()
{
    if (editorWindow_ != XCB_WINDOW_NONE) {
        return;
    }
    xcb_connection_t* c = connection_->get();
    const auto width = static_cast<std::uint16_t>(size_.editorWidth);
    const auto height = static_cast<std::uint16_t>(size_.editorHeight);
    // Crossings only: pointer and key input the plug-in's windows leave goes on to the main window.
    editorWindow_ = xcb_generate_id(c);
    const std::uint32_t editorValues[] = {connection_->getScreen()->black_pixel, kEditorWindowEvents};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, editorWindow_, mainWindow_, kEditorWindowX, kEditorWindowY, width,
                      height, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT,
                      XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, editorValues);
    shieldWindow_ = xcb_generate_id(c);
    const std::uint32_t shieldValues[] = {kShieldEvents};
    xcb_create_window(c, 0, shieldWindow_, mainWindow_, kEditorWindowX, kEditorWindowY, width, height, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, shieldValues);
    // The content's frame was made before, on its own connection; the editor's window and then the
    // shield go above it whatever order the server saw the requests in.
    const std::uint32_t above[] = {XCB_STACK_MODE_ABOVE};
    xcb_configure_window(c, editorWindow_, XCB_CONFIG_WINDOW_STACK_MODE, above);
    xcb_configure_window(c, shieldWindow_, XCB_CONFIG_WINDOW_STACK_MODE, above);
    xcb_map_window(c, editorWindow_);
    editorShown_ = true;
    connection_->sync();
}

void XcbMainWindow::acceptDrops(mivokit::IPlatformFrameCallback& frame, std::function<bool()> refuse)
{
    refuseDrops_ = std::move(refuse);
    dropTarget_ = std::make_unique<mivokit::XdndTarget>(*connection_, mainWindow_, frame);
    dropTarget_->advertise();
    connection_->flush();
}

void XcbMainWindow::stopDrops()
{
    dropTarget_.reset();
}

void XcbMainWindow::show(bool alwaysOnTop)
{
    if (mapped_) {
        return;
    }
    // Before mapping the state is a property of the window; the window manager reads it at the map.
    hints_->setAlwaysOnTop(alwaysOnTop, false);
    xcb_map_window(connection_->get(), mainWindow_);
    mapped_ = true;
    connection_->flush();
}

void XcbMainWindow::setEditorShown(bool shown)
{
    if (editorWindow_ == XCB_WINDOW_NONE || shown == editorShown_) {
        return;
    }
    editorShown_ = shown;
    if (shown) {
        xcb_map_window(connection_->get(), editorWindow_);
    } else {
        xcb_unmap_window(connection_->get(), editorWindow_);
    }
    applyShield();
    connection_->flush();
}

void XcbMainWindow::setEditorEnabled(bool enabled)
{
    editorEnabled_ = enabled;
    applyShield();
    connection_->flush();
}

void XcbMainWindow::applyShield()
{
    const bool wanted = editorWindow_ != XCB_WINDOW_NONE && editorShown_ && !editorEnabled_;
    if (wanted == shieldMapped_) {
        return;
    }
    shieldMapped_ = wanted;
    if (wanted) {
        xcb_map_window(connection_->get(), shieldWindow_);
    } else {
        xcb_unmap_window(connection_->get(), shieldWindow_);
    }
}

void XcbMainWindow::setAlwaysOnTop(bool on)
{
    hints_->setAlwaysOnTop(on, mapped_);
    connection_->flush();
}

bool XcbMainWindow::hasQueuedEvents()
{
    if (!lookahead_) {
        lookahead_.reset(xcb_poll_for_queued_event(connection_->get()));
    }
    return lookahead_ != nullptr;
}

void XcbMainWindow::pump()
{
    for (;;) {
        mivokit::XcbReplyPtr<xcb_generic_event_t> event =
            lookahead_ ? std::move(lookahead_)
                       : mivokit::XcbReplyPtr<xcb_generic_event_t>(xcb_poll_for_event(connection_->get()));
        if (!event) {
            break;
        }
        dispatch(*event);
    }
    // The server went away: nothing can be shown any more; the program closes as if asked to.
    if (connection_->hasError() && !lost_) {
        lost_ = true;
        if (onClose_) {
            onClose_();
        }
    }
}

void XcbMainWindow::dispatch(const xcb_generic_event_t& event)
{
    switch (event.response_type & 0x7f) {
    case XCB_KEY_PRESS: {
        const auto& press = reinterpret_cast<const xcb_key_press_event_t&>(event);
        const std::optional<mivokit::VstKeyCode> key = keyboard_->translate(press.detail, press.state);
        if (key && key->virt == mivokit::VKEY_ESCAPE && onEscape_) {
            onEscape_();
        }
        break;
    }
    case XCB_ENTER_NOTIFY:
    case XCB_LEAVE_NOTIFY:
        onCrossing(reinterpret_cast<const xcb_enter_notify_event_t&>(event),
                   (event.response_type & 0x7f) == XCB_ENTER_NOTIFY);
        break;
    case XCB_MAPPING_NOTIFY:
        keyboard_->onMappingNotify(
            reinterpret_cast<xcb_mapping_notify_event_t*>(const_cast<xcb_generic_event_t*>(&event)));
        break;
    case XCB_CLIENT_MESSAGE: {
        const auto& message = reinterpret_cast<const xcb_client_message_event_t&>(event);
        if (message.window == mainWindow_ && hints_->isDeleteWindow(message)) {
            if (onClose_) {
                onClose_();
            }
            break;
        }
        [[fallthrough]];
    }
    case XCB_SELECTION_NOTIFY:
        if (dropTarget_) {
            dropTarget_->handle(event, refuseDrops_ && refuseDrops_());
        }
        break;
    default:
        break;
    }
}

void XcbMainWindow::onCrossing(const xcb_enter_notify_event_t& crossing, bool enter)
{
    if (crossing.event == editorWindow_) {
        // A pointer grab of the plug-in's (an open menu's list) takes the pointer away with a crossing
        // of mode Grab: the user is still at the editor.
        if (enter || crossing.mode != XCB_NOTIFY_MODE_GRAB) {
            pointerInEditor_ = enter;
        }
    } else if (crossing.event == mainWindow_ && crossing.mode == XCB_NOTIFY_MODE_UNGRAB) {
        // The grab ended with the pointer somewhere in the main window: the editor's window, which
        // the server tells after its parent, has its own crossing when the pointer is over it.
        pointerInEditor_ = false;
    }
}
