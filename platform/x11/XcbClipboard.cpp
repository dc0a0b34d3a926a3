/*
 * Owns and reads the CLIPBOARD selection through its own X connection and an unmapped input-only
 * window. Every event goes through pump or waitFor, which pass unwanted events to dispatch, so
 * serve answers other clients even while a read is waiting. hasQueuedEvents may park one event in
 * lookahead_, and each reader takes that event before asking xcb for more. setText gets a server
 * time through serverTime, claims the selection and checks the claim; getText answers from text_
 * while owned_ holds and otherwise asks the owner to convert into the MIVO_CLIPBOARD property.
 */
#include "XcbClipboard.h"

#include "Utf8Text.h"
#include "XcbWindowManagerHints.h"

#include <poll.h>

#include <vector>

namespace mivokit {

namespace {

using Clock = std::chrono::steady_clock;

constexpr char kReadProperty[] = "MIVO_CLIPBOARD";
// At most this many 32-bit units of a clipboard text are read (16 MiB).
constexpr std::uint32_t kMaxReadUnits = 4u << 20;

} // namespace

std::unique_ptr<XcbClipboard> XcbClipboard::open(const char* displayName)
{
    std::unique_ptr<XcbConnection> connection = XcbConnection::open(displayName);
    if (!connection) {
        return nullptr;
    }
    xcb_connection_t* c = connection->get();
    const xcb_window_t window = xcb_generate_id(c);
    // Never mapped: it only owns the selection and receives answers. Property changes give the
    // server's time.
    const std::uint32_t values[] = {XCB_EVENT_MASK_PROPERTY_CHANGE};
    // Only the PropertyChange mask is needed, because selection events reach the window whatever
    // its event mask.
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, connection->getRoot(), -1, -1, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, values);
    connection->flush();
    return std::unique_ptr<XcbClipboard>(new XcbClipboard(std::move(connection), window));
}

XcbClipboard::XcbClipboard(std::unique_ptr<XcbConnection> connection, xcb_window_t window)
    : connection_(std::move(connection)), window_(window)
{
}

XcbClipboard::~XcbClipboard()
{
    lookahead_.reset();
    // A connection in error can no longer send requests, so the destroy is skipped then.
    if (!connection_->hasError()) {
        xcb_destroy_window(connection_->get(), window_);
        connection_->flush();
    }
}

int XcbClipboard::getFd() const
{
    return connection_->getFd();
}

bool XcbClipboard::hasQueuedEvents()
{
    // Events that xcb has already read off the socket do not make getFd() readable; this looks at
    // them without reading more and keeps the one it finds for the next pump or waitFor.
    if (!lookahead_ && !connection_->hasError()) {
        lookahead_.reset(xcb_poll_for_queued_event(connection_->get()));
    }
    return lookahead_ != nullptr;
}

void XcbClipboard::pump()
{
    for (;;) {
        // A parked event is taken first, so events are handled in the order they arrived.
        XcbReplyPtr<xcb_generic_event_t> event =
            lookahead_ ? std::move(lookahead_) : XcbReplyPtr<xcb_generic_event_t>(xcb_poll_for_event(connection_->get()));
        if (!event) {
            break;
        }
        dispatch(*event);
    }
    connection_->flush();
}

XcbReplyPtr<xcb_generic_event_t> XcbClipboard::waitFor(const std::function<bool(const xcb_generic_event_t&)>& wanted,
                                                       std::chrono::milliseconds timeout)
{
    const Clock::time_point deadline = Clock::now() + timeout;
    connection_->flush();
    for (;;) {
        XcbReplyPtr<xcb_generic_event_t> event =
            lookahead_ ? std::move(lookahead_) : XcbReplyPtr<xcb_generic_event_t>(xcb_poll_for_event(connection_->get()));
        if (event) {
            if (wanted(*event)) {
                return event;
            }
            // Unwanted events are handled right away, so a SelectionRequest that arrives during a
            // wait is answered rather than dropped.
            dispatch(*event);
            continue;
        }
        // Milliseconds are truncated: with 0.4 ms left, left is 0 and the wait ends as a timeout.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0 || connection_->hasError()) {
            return nullptr;
        }
        connection_->flush();
        pollfd readable{connection_->getFd(), POLLIN, 0};
        // The result of poll is not needed, because the loop looks for events again and rechecks
        // the deadline.
        poll(&readable, 1, static_cast<int>(left.count()));
    }
}

std::optional<xcb_timestamp_t> XcbClipboard::serverTime()
{
    // Appending nothing to a property still makes the server report a change, with its time.
    const xcb_atom_t property = connection_->getAtom(kReadProperty);
    xcb_change_property(connection_->get(), XCB_PROP_MODE_APPEND, window_, property, XCB_ATOM_STRING, 8, 0, nullptr);
    const XcbReplyPtr<xcb_generic_event_t> event = waitFor(
        [&](const xcb_generic_event_t& candidate) {
            const auto& notify = reinterpret_cast<const xcb_property_notify_event_t&>(candidate);
            // Masking with 0x7f drops the bit that marks a sent event, so such events compare the
            // same.
            return (candidate.response_type & 0x7f) == XCB_PROPERTY_NOTIFY && notify.window == window_ &&
                   notify.atom == property;
        },
        kReadTimeout);
    if (!event) {
        return std::nullopt;
    }
    return reinterpret_cast<const xcb_property_notify_event_t*>(event.get())->time;
}

bool XcbClipboard::setText(std::string_view utf8Text)
{
    // ICCCM asks an owner to claim a selection with a real timestamp rather than CurrentTime;
    // without one, nothing is set and false is returned.
    const std::optional<xcb_timestamp_t> time = serverTime();
    if (!time) {
        return false;
    }
    text_ = toValidUtf8(utf8Text);
    xcb_connection_t* c = connection_->get();
    const xcb_atom_t clipboard = connection_->getAtom("CLIPBOARD");
    xcb_set_selection_owner(c, window_, clipboard, *time);
    const XcbReplyPtr<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, clipboard), nullptr));
    // The server ignores a claim older than the last change of ownership, so the owner is queried
    // to learn whether the claim took effect.
    owned_ = owner && owner->owner == window_;
    return owned_;
}

std::optional<std::string> XcbClipboard::read(xcb_atom_t target)
{
    xcb_connection_t* c = connection_->get();
    const xcb_atom_t clipboard = connection_->getAtom("CLIPBOARD");
    const xcb_atom_t property = connection_->getAtom(kReadProperty);
    // The owner is asked to write the text into MIVO_CLIPBOARD on this window and to answer with a
    // SelectionNotify.
    xcb_convert_selection(c, window_, clipboard, target, property, XCB_CURRENT_TIME);
    const XcbReplyPtr<xcb_generic_event_t> event = waitFor(
        [&](const xcb_generic_event_t& candidate) {
            const auto& notify = reinterpret_cast<const xcb_selection_notify_event_t&>(candidate);
            return (candidate.response_type & 0x7f) == XCB_SELECTION_NOTIFY && notify.requestor == window_ &&
                   notify.selection == clipboard;
        },
        kReadTimeout);
    if (!event) {
        return std::nullopt;
    }
    const auto* notify = reinterpret_cast<const xcb_selection_notify_event_t*>(event.get());
    if (notify->property == XCB_ATOM_NONE) {
        return std::nullopt; // no owner, or none with this kind of text
    }
    // delete is 1, so the property is removed once it is read; the limit counts 32-bit units, and
    // a longer text leaves bytes_after above zero and is refused below.
    const XcbReplyPtr<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        c, xcb_get_property(c, 1, window_, notify->property, XCB_GET_PROPERTY_TYPE_ANY, 0, kMaxReadUnits), nullptr));
    // An INCR answer (a text sent in pieces) has the type INCR, not the target, and is not read.
    if (!reply || reply->format != 8 || reply->type != target || reply->bytes_after != 0) {
        return std::nullopt;
    }
    return std::string(static_cast<const char*>(xcb_get_property_value(reply.get())),
                       static_cast<std::size_t>(xcb_get_property_value_length(reply.get())));
}

std::optional<std::string> XcbClipboard::getText()
{
    pump(); // a SelectionClear waiting in the queue ends our ownership first
    if (owned_) {
        return text_;
    }
    // UTF8_STRING is tried first; STRING is read as Latin-1 and converted.
    if (std::optional<std::string> utf8 = read(connection_->getAtom("UTF8_STRING"))) {
        return toValidUtf8(*utf8);
    }
    if (std::optional<std::string> latin1 = read(XCB_ATOM_STRING)) {
        return latin1ToUtf8(*latin1);
    }
    return std::nullopt;
}

void XcbClipboard::dispatch(const xcb_generic_event_t& event)
{
    switch (event.response_type & 0x7f) {
    case XCB_SELECTION_REQUEST:
        serve(reinterpret_cast<const xcb_selection_request_event_t&>(event));
        break;
    case XCB_SELECTION_CLEAR:
        // A clear for any other selection leaves the CLIPBOARD ownership alone.
        if (reinterpret_cast<const xcb_selection_clear_event_t&>(event).selection == connection_->getAtom("CLIPBOARD")) {
            owned_ = false;
            text_.clear();
        }
        break;
    default:
        break;
    }
}

void XcbClipboard::serve(const xcb_selection_request_event_t& request)
{
    xcb_connection_t* c = connection_->get();
    const xcb_atom_t utf8 = connection_->getAtom("UTF8_STRING");
    const xcb_atom_t targets = connection_->getAtom("TARGETS");
    // Clients from before ICCCM 2 name no property: the target is the property then.
    const xcb_atom_t property = request.property == XCB_ATOM_NONE ? request.target : request.property;
    // Bytes in one request: the server's limit (in 4-byte units) less the request's own header.
    const std::size_t maxBytes = static_cast<std::size_t>(xcb_get_maximum_request_length(c)) * 4 - 64;
    // With a server limit of 65535 units, this allows 262140 − 64 = 262076 bytes.
    bool served = false;
    // Requests are refused unless this window still owns CLIPBOARD, and the reply is sent even
    // then.
    if (owned_ && request.selection == connection_->getAtom("CLIPBOARD") && request.owner == window_) {
        if (request.target == targets) {
            const xcb_atom_t offered[] = {targets, utf8, XCB_ATOM_STRING};
            // TARGETS answers with three atoms in format 32: TARGETS, UTF8_STRING and STRING.
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, request.requestor, property, XCB_ATOM_ATOM, 32, 3, offered);
            served = true;
        } else if (request.target == utf8 || request.target == XCB_ATOM_STRING) {
            const std::string bytes = request.target == utf8 ? text_ : utf8ToLatin1(text_);
            // A longer text is refused rather than sent in INCR pieces.
            if (bytes.size() <= maxBytes) {
                xcb_change_property(c, XCB_PROP_MODE_REPLACE, request.requestor, property, request.target, 8,
                                    static_cast<std::uint32_t>(bytes.size()), bytes.data());
                served = true;
            }
        }
    }
    xcb_selection_notify_event_t notify{};
    notify.response_type = XCB_SELECTION_NOTIFY;
    notify.time = request.time;
    notify.requestor = request.requestor;
    notify.selection = request.selection;
    notify.target = request.target;
    // Property None tells the requestor that the conversion failed.
    notify.property = served ? property : xcb_atom_t{XCB_ATOM_NONE};
    // With no propagation and an empty mask, the event goes to the client that created the
    // requestor window.
    xcb_send_event(c, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT, sendEventBytes(notify).data());
    connection_->flush();
}

} // namespace mivokit
