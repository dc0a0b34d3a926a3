/*
 * Opens the connection and picks the screen that xcb_connect reports, then answers the server
 * questions the rest of the kit asks: a round trip, atoms by name and visual types. Atoms are
 * cached in atoms_ by name, so only the first lookup of a name costs a round trip.
 */
#include "XcbConnection.h"

#include <cstdlib>

namespace mivokit {

std::unique_ptr<XcbConnection> XcbConnection::open(const char* displayName)
{
    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(displayName, &screenNumber);
    // xcb_connect always gives a connection object; a failed one only reports its error.
    if (xcb_connection_has_error(connection) != 0) {
        xcb_disconnect(connection);
        return nullptr;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    // Walks the roots list to the screen number the display name chose, so ":0.1" gives 1 and one
    // step. If the setup lists fewer screens, rem reaches 0 and the open fails.
    for (int index = 0; index < screenNumber && screens.rem > 0; ++index) {
        xcb_screen_next(&screens);
    }
    if (screens.rem == 0) {
        xcb_disconnect(connection);
        return nullptr;
    }
    return std::unique_ptr<XcbConnection>(new XcbConnection(connection, screens.data));
}

XcbConnection::~XcbConnection()
{
    xcb_disconnect(connection_);
}

bool XcbConnection::sync()
{
    // GetInputFocus has a reply, and the server answers requests in order, so its reply means
    // every earlier request was handled. On a broken connection the reply is null.
    const XcbReplyPtr<xcb_get_input_focus_reply_t> reply(
        xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
    return reply != nullptr;
}

xcb_atom_t XcbConnection::getAtom(const std::string& name)
{
    if (const auto known = atoms_.find(name); known != atoms_.end()) {
        return known->second;
    }
    const XcbReplyPtr<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        connection_, xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(name.size()), name.data()), nullptr));
    // A failed lookup is not cached, so a later call asks the server again.
    if (!reply) {
        return XCB_ATOM_NONE;
    }
    atoms_.emplace(name, reply->atom);
    return reply->atom;
}

xcb_visualtype_t* XcbConnection::findVisual(xcb_visualid_t visualId) const
{
    // Searches every allowed depth of the default screen, not only the root window's depth.
    for (xcb_depth_iterator_t depths = xcb_screen_allowed_depths_iterator(screen_); depths.rem > 0;
         xcb_depth_next(&depths)) {
        for (xcb_visualtype_iterator_t visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem > 0;
             xcb_visualtype_next(&visuals)) {
            if (visuals.data->visual_id == visualId) {
                return visuals.data;
            }
        }
    }
    return nullptr;
}

} // namespace mivokit
