// A small XDND source over XCB, for the tests of the program's drop target: drags a list of URIs
// onto a window and drops it there.
//
//   xdnd_drop [--actions] <window> <x> <y> <uri>...
//
// The drag goes to the nearest window from <window> up (itself included) that carries XdndAware,
// as a desktop's drag source finds a program's top-level window; the pointer position is (x, y) of
// <window>. It owns XdndSelection and serves the URIs as "text/uri-list" (each ended by CRLF),
// sends enter and a position, and drops when the target accepts (else it leaves). It prints
// "accepted" and exits 0 when the target's XdndFinished says the drop was taken, prints "refused"
// and exits 2 when the target refused the drag or the drop, and exits 1 on any other failure
// (no such window, no XdndAware window, no answer within 10 seconds).
//
// With --actions it also prints, before its verdict, the action each answer of the target names,
// as the target sent it: "status <action>" for XdndStatus, "finished <action>" for XdndFinished,
// the action by its atom's name ("None" for none). A drag source acts on these: told "move", a
// file manager deletes the originals once the drop is finished.

#include <xcb/xcb.h>

#include <poll.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

struct Free {
    void operator()(void* pointer) const { std::free(pointer); }
};
template <class T>
using Ptr = std::unique_ptr<T, Free>;

xcb_connection_t* connection = nullptr;

xcb_atom_t atom(const char* name)
{
    Ptr<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// XdndAware's version on `window`, or 0.
std::uint32_t awareVersion(xcb_window_t window)
{
    Ptr<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, atom("XdndAware"), XCB_ATOM_ATOM, 0, 1), nullptr));
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) != 4) {
        return 0;
    }
    return *static_cast<std::uint32_t*>(xcb_get_property_value(reply.get()));
}

void send(xcb_window_t target, xcb_window_t source, const char* type, std::uint32_t d1, std::uint32_t d2,
          std::uint32_t d3, std::uint32_t d4)
{
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = target;
    message.type = atom(type);
    message.data.data32[0] = source;
    message.data.data32[1] = d1;
    message.data.data32[2] = d2;
    message.data.data32[3] = d3;
    message.data.data32[4] = d4;
    char bytes[32] = {};
    std::memcpy(bytes, &message, sizeof message);
    xcb_send_event(connection, 0, target, XCB_EVENT_MASK_NO_EVENT, bytes);
    xcb_flush(connection);
}

// The name of `action`, "None" for none.
std::string actionName(xcb_atom_t action)
{
    if (action == XCB_ATOM_NONE) {
        return "None";
    }
    Ptr<xcb_get_atom_name_reply_t> reply(
        xcb_get_atom_name_reply(connection, xcb_get_atom_name(connection, action), nullptr));
    if (!reply) {
        return "unknown atom " + std::to_string(action);
    }
    return std::string(xcb_get_atom_name_name(reply.get()),
                       static_cast<std::size_t>(xcb_get_atom_name_name_length(reply.get())));
}

int finish(const char* verdict, int status)
{
    std::printf("%s\n", verdict);
    std::fflush(stdout);
    // A round trip before hanging up: the server may drop requests still unread from a client
    // that has gone (a last XdndLeave would never reach the target).
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    xcb_disconnect(connection);
    return status;
}

} // namespace

int main(int argc, char** argv)
{
    const bool reportActions = argc > 1 && std::strcmp(argv[1], "--actions") == 0;
    char** const arguments = reportActions ? argv + 1 : argv;
    const int count = reportActions ? argc - 1 : argc;
    if (count < 5) {
        std::fprintf(stderr, "usage: %s [--actions] <window> <x> <y> <uri>...\n", argv[0]);
        return 1;
    }
    const auto start = static_cast<xcb_window_t>(std::strtoul(arguments[1], nullptr, 0));
    const auto x = static_cast<std::int16_t>(std::atoi(arguments[2]));
    const auto y = static_cast<std::int16_t>(std::atoi(arguments[3]));
    std::string list;
    for (int index = 4; index < count; ++index) {
        list += arguments[index];
        list += "\r\n";
    }

    connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection) != 0) {
        return 1;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;

    // The target: the nearest aware window from `start` up.
    xcb_window_t target = start;
    std::uint32_t version = 0;
    for (;;) {
        version = awareVersion(target);
        if (version != 0) {
            break;
        }
        Ptr<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(connection, xcb_query_tree(connection, target), nullptr));
        if (!tree || tree->parent == XCB_WINDOW_NONE || target == root) {
            std::fprintf(stderr, "xdnd_drop: no XdndAware window at or above %s\n", arguments[1]);
            return finish("failed", 1);
        }
        target = tree->parent;
    }
    Ptr<xcb_translate_coordinates_reply_t> onRoot(
        xcb_translate_coordinates_reply(connection, xcb_translate_coordinates(connection, start, root, x, y), nullptr));
    if (!onRoot) {
        return finish("failed", 1);
    }

    const xcb_window_t source = xcb_generate_id(connection);
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, source, root, -1, -1, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    const xcb_atom_t selection = atom("XdndSelection");
    const xcb_atom_t uriList = atom("text/uri-list");
    xcb_set_selection_owner(connection, source, selection, XCB_CURRENT_TIME);

    const std::uint32_t used = version < 5 ? version : 5;
    send(target, source, "XdndEnter", used << 24, uriList, 0, 0);
    send(target, source, "XdndPosition", 0, static_cast<std::uint32_t>(onRoot->dst_x) << 16 | static_cast<std::uint16_t>(onRoot->dst_y),
         XCB_CURRENT_TIME, atom("XdndActionCopy"));

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    bool dropped = false;
    for (;;) {
        Ptr<xcb_generic_event_t> event(xcb_poll_for_event(connection));
        if (!event) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0 || xcb_connection_has_error(connection) != 0) {
                return finish("failed", 1);
            }
            pollfd readable{xcb_get_file_descriptor(connection), POLLIN, 0};
            poll(&readable, 1, static_cast<int>(left.count()));
            continue;
        }
        const std::uint8_t type = event->response_type & 0x7f;
        if (type == XCB_SELECTION_REQUEST) {
            const auto* request = reinterpret_cast<xcb_selection_request_event_t*>(event.get());
            xcb_selection_notify_event_t notify{};
            notify.response_type = XCB_SELECTION_NOTIFY;
            notify.time = request->time;
            notify.requestor = request->requestor;
            notify.selection = request->selection;
            notify.target = request->target;
            notify.property = XCB_ATOM_NONE;
            if (request->selection == selection && request->target == uriList) {
                xcb_change_property(connection, XCB_PROP_MODE_REPLACE, request->requestor, request->property, uriList,
                                    8, static_cast<std::uint32_t>(list.size()), list.data());
                notify.property = request->property;
            }
            char bytes[32] = {};
            std::memcpy(bytes, &notify, sizeof notify);
            xcb_send_event(connection, 0, request->requestor, XCB_EVENT_MASK_NO_EVENT, bytes);
            xcb_flush(connection);
        } else if (type == XCB_CLIENT_MESSAGE) {
            const auto* message = reinterpret_cast<xcb_client_message_event_t*>(event.get());
            if (message->type == atom("XdndStatus") && !dropped) {
                if (reportActions) {
                    std::printf("status %s\n", actionName(message->data.data32[4]).c_str());
                }
                if ((message->data.data32[1] & 1) == 0) {
                    send(target, source, "XdndLeave", 0, 0, 0, 0);
                    return finish("refused", 2);
                }
                send(target, source, "XdndDrop", 0, XCB_CURRENT_TIME, 0, 0);
                dropped = true;
            } else if (message->type == atom("XdndFinished")) {
                if (reportActions) {
                    std::printf("finished %s\n", actionName(message->data.data32[2]).c_str());
                }
                const bool accepted = (message->data.data32[1] & 1) != 0;
                return accepted ? finish("accepted", 0) : finish("refused", 2);
            }
        }
    }
}
