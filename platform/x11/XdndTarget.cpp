#include "XdndTarget.h"

#include "UriList.h"
#include "XcbMouseInput.h"

#include <string>

namespace mivokit {

namespace {

constexpr char kUriListType[] = "text/uri-list";
// The property of the target's window the source's data is put in.
constexpr char kDataProperty[] = "MIVO_XDND_DATA";
// At most this many 32-bit units of a uri-list are read (16 MiB).
constexpr std::uint32_t kMaxDataUnits = 4u << 20;

} // namespace

XdndTarget::XdndTarget(XcbConnection& connection, xcb_window_t window, IPlatformFrameCallback& frame)
    : connection_(connection), window_(window), frame_(frame)
{
}

XdndTarget::~XdndTarget()
{
    *alive_ = false;
}

void XdndTarget::advertise()
{
    const std::uint32_t version = kVersion;
    xcb_change_property(connection_.get(), XCB_PROP_MODE_REPLACE, window_, connection_.getAtom("XdndAware"),
                        XCB_ATOM_ATOM, 32, 1, &version);
    connection_.flush();
}

bool XdndTarget::handle(const xcb_generic_event_t& event, bool refuse)
{
    const std::uint8_t type = event.response_type & 0x7f;
    if (type == XCB_SELECTION_NOTIFY) {
        const auto& notify = reinterpret_cast<const xcb_selection_notify_event_t&>(event);
        if (notify.requestor != window_ || notify.selection != connection_.getAtom("XdndSelection")) {
            return false;
        }
        onSelectionNotify(notify, refuse);
        return true;
    }
    if (type != XCB_CLIENT_MESSAGE) {
        return false;
    }
    const auto& message = reinterpret_cast<const xcb_client_message_event_t&>(event);
    if (message.window != window_ || message.format != 32) {
        return false;
    }
    if (message.type == connection_.getAtom("XdndEnter")) {
        onEnter(message);
    } else if (message.type == connection_.getAtom("XdndPosition")) {
        onPosition(message, refuse);
    } else if (message.type == connection_.getAtom("XdndLeave")) {
        onLeave(message);
    } else if (message.type == connection_.getAtom("XdndDrop")) {
        onDrop(message, refuse);
    } else {
        return false;
    }
    return true;
}

bool XdndTarget::offersUriList(const xcb_client_message_event_t& enter)
{
    const xcb_atom_t uriList = connection_.getAtom(kUriListType);
    // Bit 0: more than three types, listed in the source window's XdndTypeList.
    if ((enter.data.data32[1] & 1) == 0) {
        for (int index = 2; index < 5; ++index) {
            if (enter.data.data32[index] == uriList) {
                return true;
            }
        }
        return false;
    }
    xcb_connection_t* c = connection_.get();
    const XcbReplyPtr<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        c, xcb_get_property(c, 0, source_, connection_.getAtom("XdndTypeList"), XCB_ATOM_ATOM, 0, 1024), nullptr));
    if (!reply || reply->format != 32) {
        return false;
    }
    const auto* types = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
    const int count = xcb_get_property_value_length(reply.get()) / 4;
    for (int index = 0; index < count; ++index) {
        if (types[index] == uriList) {
            return true;
        }
    }
    return false;
}

void XdndTarget::reset()
{
    source_ = XCB_WINDOW_NONE;
    uriList_ = false;
    fetch_ = Fetch::NotAsked;
    package_.reset();
    havePosition_ = positionPending_ = dropPending_ = false;
    entered_ = false;
    lastAnswer_ = DragOperation::None;
}

void XdndTarget::onEnter(const xcb_client_message_event_t& message)
{
    if (entered_) {
        // A new drag without a leave for the old one: the old one is over.
        const std::shared_ptr<bool> alive = alive_;
        frame_.platformOnDragLeave(eventData(false));
        if (!*alive) {
            return;
        }
    }
    reset();
    source_ = message.data.data32[0];
    uriList_ = offersUriList(message);
}

void XdndTarget::onPosition(const xcb_client_message_event_t& message, bool refuse)
{
    if (message.data.data32[0] != source_ || source_ == XCB_WINDOW_NONE) {
        return;
    }
    rootX_ = static_cast<std::int16_t>(message.data.data32[2] >> 16);
    rootY_ = static_cast<std::int16_t>(message.data.data32[2] & 0xffff);
    time_ = message.data.data32[3];
    havePosition_ = true;
    if (uriList_ && fetch_ == Fetch::NotAsked && !refuse) {
        // The data is asked for once, at the first position, with that position's time.
        xcb_convert_selection(connection_.get(), window_, connection_.getAtom("XdndSelection"),
                              connection_.getAtom(kUriListType), connection_.getAtom(kDataProperty), time_);
        connection_.flush();
        fetch_ = Fetch::Asked;
    }
    if (fetch_ == Fetch::Asked) {
        positionPending_ = true; // answered when the data has come
        return;
    }
    answerPosition(refuse);
}

void XdndTarget::onLeave(const xcb_client_message_event_t& message)
{
    if (message.data.data32[0] != source_) {
        return;
    }
    const bool wasEntered = entered_;
    const DragEventData data = eventData(false);
    reset();
    if (wasEntered) {
        frame_.platformOnDragLeave(data);
    }
}

void XdndTarget::onDrop(const xcb_client_message_event_t& message, bool refuse)
{
    if (message.data.data32[0] != source_ || source_ == XCB_WINDOW_NONE) {
        return;
    }
    time_ = message.data.data32[2];
    if (fetch_ == Fetch::Asked) {
        dropPending_ = true;
        return;
    }
    finishDrop(refuse);
}

void XdndTarget::onSelectionNotify(const xcb_selection_notify_event_t& event, bool refuse)
{
    if (fetch_ != Fetch::Asked) {
        return; // the answer for a drag that is over
    }
    fetch_ = Fetch::Done;
    if (event.property != XCB_ATOM_NONE) {
        xcb_connection_t* c = connection_.get();
        const XcbReplyPtr<xcb_get_property_reply_t> reply(xcb_get_property_reply(
            c, xcb_get_property(c, 1, window_, event.property, XCB_GET_PROPERTY_TYPE_ANY, 0, kMaxDataUnits), nullptr));
        // INCR (a list sent in pieces) has the type INCR and is not read.
        if (reply && reply->format == 8 && reply->bytes_after == 0 && reply->type == connection_.getAtom(kUriListType)) {
            const std::string list(static_cast<const char*>(xcb_get_property_value(reply.get())),
                                   static_cast<std::size_t>(xcb_get_property_value_length(reply.get())));
            if (const std::optional<std::vector<std::string>> paths = mivodesktop::parseUriList(list)) {
                package_ = std::make_unique<DataPackage>();
                for (const std::string& path : *paths) {
                    package_->addFilePath(path);
                }
            }
        }
    }
    if (std::exchange(positionPending_, false)) {
        if (!answerPosition(refuse)) {
            return;
        }
    }
    if (std::exchange(dropPending_, false)) {
        finishDrop(refuse);
    }
}

DragEventData XdndTarget::eventData(bool withPointer)
{
    DragEventData data;
    data.data = package_.get();
    if (!withPointer) {
        return data;
    }
    xcb_connection_t* c = connection_.get();
    const XcbReplyPtr<xcb_translate_coordinates_reply_t> at(xcb_translate_coordinates_reply(
        c, xcb_translate_coordinates(c, connection_.getRoot(), window_, rootX_, rootY_), nullptr));
    if (at) {
        data.where = CPoint(at->dst_x, at->dst_y);
    }
    const XcbReplyPtr<xcb_query_pointer_reply_t> pointer(
        xcb_query_pointer_reply(c, xcb_query_pointer(c, window_), nullptr));
    if (pointer) {
        data.buttons = buttonStateFromX(pointer->mask);
    }
    return data;
}

bool XdndTarget::answerPosition(bool refuse)
{
    if (refuse) {
        sendStatus(false);
        return true;
    }
    const DragEventData data = eventData(true);
    const std::shared_ptr<bool> alive = alive_;
    const bool entering = !std::exchange(entered_, true);
    const DragOperation answer = entering ? frame_.platformOnDragEnter(data) : frame_.platformOnDragMove(data);
    if (!*alive) {
        return false;
    }
    lastAnswer_ = answer;
    sendStatus(answer != DragOperation::None);
    return true;
}

bool XdndTarget::finishDrop(bool refuse)
{
    if (refuse || !entered_ || lastAnswer_ == DragOperation::None) {
        const bool wasEntered = entered_;
        const DragEventData data = eventData(false);
        sendFinished(false);
        reset();
        if (wasEntered) {
            frame_.platformOnDragLeave(data);
        }
        return true;
    }
    // The source is answered before the frame sees the drop: the data is read already, and what
    // the frame does with it may take long (a message box about the files), while the source
    // waits for XdndFinished and gives its drag up after a while. The drop is taken when the frame
    // took the drag and the list holds a file.
    const std::unique_ptr<DataPackage> package = std::move(package_);
    DragEventData data = eventData(true);
    data.data = package.get();
    sendFinished(package != nullptr && package->getCount() > 0);
    reset();
    // The package lives through the frame's handling of the drop.
    const std::shared_ptr<bool> alive = alive_;
    frame_.platformOnDrop(data);
    return *alive;
}

void XdndTarget::sendToSource(xcb_atom_t type, const std::uint32_t (&data)[5])
{
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = source_;
    message.type = type;
    for (int index = 0; index < 5; ++index) {
        message.data.data32[index] = data[index];
    }
    xcb_send_event(connection_.get(), 0, source_, XCB_EVENT_MASK_NO_EVENT, sendEventBytes(message).data());
    connection_.flush();
}

void XdndTarget::sendStatus(bool accepted)
{
    // Copy whatever the frame answered: the program only reads the files, and a source told "move"
    // may delete them once the drop is finished.
    const xcb_atom_t action = accepted ? connection_.getAtom("XdndActionCopy") : xcb_atom_t{XCB_ATOM_NONE};
    // Bit 0: the drop would be taken; bit 1: send every position (no rectangle to stay quiet in).
    const std::uint32_t flags = (accepted ? 1u : 0u) | 2u;
    sendToSource(connection_.getAtom("XdndStatus"), {window_, flags, 0, 0, action});
}

void XdndTarget::sendFinished(bool accepted)
{
    const xcb_atom_t action = accepted ? connection_.getAtom("XdndActionCopy") : xcb_atom_t{XCB_ATOM_NONE};
    sendToSource(connection_.getAtom("XdndFinished"), {window_, accepted ? 1u : 0u, action, 0, 0});
}

} // namespace mivokit
