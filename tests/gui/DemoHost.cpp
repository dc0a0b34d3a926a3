/*
 * Creates the host's main window and the editor's child window on its own connection, then records
 * what the server reports for the main window: its first expose, its key presses translated to VST
 * key codes with whether another client sent them, and its button presses. hasQueuedEvents and
 * pump share a single lookahead event, so pump handles an event that hasQueuedEvents has already
 * taken from the queue instead of losing it. If the connection fails, the constructor stops early
 * and the destructor does nothing.
 */
#include "DemoHost.h"

namespace guidemo {

DemoHost::DemoHost(int editorWidth, int editorHeight) : connection_(mivokit::XcbConnection::open())
{
    // Without a connection, isOpen() is false and both windows stay XCB_WINDOW_NONE.
    if (!connection_) {
        return;
    }
    keyboard_ = std::make_unique<mivokit::XcbKeyboard>(connection_->get());
    xcb_connection_t* c = connection_->get();
    mainWindow_ = xcb_generate_id(c);
    // XCB takes the values in ascending order of their mask bits, so the back pixel comes before
    // the event mask.
    const std::uint32_t mainValues[] = {
        kStripColour,
        XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_BUTTON_PRESS,
    };
    // With the demo editor's 360 x 120, the main window is 360 x 195.
    xcb_create_window(c, XCB_COPY_FROM_PARENT, mainWindow_, connection_->getRoot(), 0, 0,
                      static_cast<std::uint16_t>(editorWidth), static_cast<std::uint16_t>(editorHeight + kStripHeight),
                      0, XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK,
                      mainValues);
    // The editor's window asks for no events: keys over it go on to the main window.
    editorWindow_ = xcb_generate_id(c);
    const std::uint32_t editorValues[] = {connection_->getScreen()->black_pixel};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, editorWindow_, mainWindow_, 0, kStripHeight,
                      static_cast<std::uint16_t>(editorWidth), static_cast<std::uint16_t>(editorHeight), 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_BACK_PIXEL, editorValues);
    // The child is mapped first; it becomes viewable only when its parent is mapped, so both
    // appear together.
    xcb_map_window(c, editorWindow_);
    xcb_map_window(c, mainWindow_);
    connection_->flush();
}

DemoHost::~DemoHost()
{
    if (!connection_) {
        return;
    }
    // Destroying the main window also destroys its editor child window.
    lookahead_.reset();
    keyboard_.reset();
    xcb_destroy_window(connection_->get(), mainWindow_);
    connection_->flush();
}

int DemoHost::getFd() const
{
    return connection_->getFd();
}

bool DemoHost::hasQueuedEvents()
{
    if (!lookahead_) {
        // Looks only at events the connection has already read, without reading the socket; the
        // event is kept so pump handles it next.
        lookahead_.reset(xcb_poll_for_queued_event(connection_->get()));
    }
    return lookahead_ != nullptr;
}

void DemoHost::pump()
{
    for (;;) {
        mivokit::XcbReplyPtr<xcb_generic_event_t> event =
            lookahead_ ? std::move(lookahead_)
                       : mivokit::XcbReplyPtr<xcb_generic_event_t>(xcb_poll_for_event(connection_->get()));
        if (!event) {
            return;
        }
        // The 0x80 bit marks an event that a client sent itself; masking it off leaves the event
        // type.
        const bool sent = (event->response_type & 0x80) != 0;
        switch (event->response_type & 0x7f) {
        case XCB_EXPOSE:
            shown_ = true;
            break;
        case XCB_KEY_PRESS: {
            const auto* press = reinterpret_cast<xcb_key_press_event_t*>(event.get());
            // A key that has no VST key code is dropped.
            if (const std::optional<mivokit::VstKeyCode> key = keyboard_->translate(press->detail, press->state)) {
                keys_.push_back({*key, sent});
            }
            break;
        }
        case XCB_BUTTON_PRESS:
            ++presses_;
            break;
        case XCB_MAPPING_NOTIFY:
            // Later key presses are translated with the new keyboard mapping.
            keyboard_->onMappingNotify(reinterpret_cast<xcb_mapping_notify_event_t*>(event.get()));
            break;
        default:
            break;
        }
    }
}

} // namespace guidemo
