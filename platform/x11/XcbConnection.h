// One connection to an X server.
#pragma once

#include <xcb/xcb.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>

namespace mivokit {

// Owns an XCB connection and knows its default screen. XCB reports a broken connection through
// hasError() and never ends the process, unlike Xlib's default handler: a plug-in editor whose
// server goes away must not take its host down.
// One thread: the GUI thread that made it.
class XcbConnection {
public:
    // Connects to `displayName` (null: $DISPLAY). Null when no server answers there.
    static std::unique_ptr<XcbConnection> open(const char* displayName = nullptr);

    ~XcbConnection();
    XcbConnection(const XcbConnection&) = delete;
    XcbConnection& operator=(const XcbConnection&) = delete;

    xcb_connection_t* get() const noexcept { return connection_; }
    xcb_screen_t* getScreen() const noexcept { return screen_; }
    xcb_window_t getRoot() const noexcept { return screen_->root; }
    // The socket, for a program's poll.
    int getFd() const noexcept { return xcb_get_file_descriptor(connection_); }

    // True once the connection is broken (the server went away, or closed it); nothing sent
    // afterwards arrives, and no reply comes.
    bool hasError() const noexcept { return xcb_connection_has_error(connection_) != 0; }

    // Sends what is buffered.
    void flush() noexcept { xcb_flush(connection_); }
    // Waits until the server has handled every request sent so far (one round trip); false when
    // the connection is broken.
    bool sync();

    // The atom of `name`, interned once and kept; XCB_ATOM_NONE on a broken connection.
    xcb_atom_t getAtom(const std::string& name);

    // The visual type of `visualId` on the default screen, or null.
    xcb_visualtype_t* findVisual(xcb_visualid_t visualId) const;

private:
    XcbConnection(xcb_connection_t* connection, xcb_screen_t* screen) : connection_(connection), screen_(screen) {}

    xcb_connection_t* connection_;
    xcb_screen_t* screen_;
    std::map<std::string, xcb_atom_t> atoms_;
};

// Frees what XCB allocated for a reply or an event.
struct XcbFree {
    void operator()(void* pointer) const noexcept { std::free(pointer); }
};
template <class Reply>
using XcbReplyPtr = std::unique_ptr<Reply, XcbFree>;

// The 32 bytes SendEvent takes for `event` (a key press or a client message).
template <class Event>
std::array<char, 32> sendEventBytes(const Event& event) noexcept
{
    static_assert(sizeof(Event) <= 32);
    std::array<char, 32> bytes{};
    std::memcpy(bytes.data(), &event, sizeof event);
    return bytes;
}

} // namespace mivokit
