/*
 * Writes the ICCCM and EWMH properties through which a window manager learns about a top-level
 * window: title in UTF-8 and Latin-1, class, fixed size and position through WM_NORMAL_HINTS, the
 * WM_DELETE_WINDOW protocol, the dialog type, icons and the always-on-top state. Each public
 * setter replaces its whole property and flushes, so the change reaches the server without waiting
 * for a pump; replaceAtoms leaves the flush to its callers. Icons are decoded from PNG into Cairo
 * images and laid out as _NET_WM_ICON cardinals. windowManagerRuns and the unmapped path of
 * setAlwaysOnTop wait for round trips to read properties.
 */
#include "XcbWindowManagerHints.h"

#include "CairoHandles.h"
#include "PngImage.h"
#include "Utf8Text.h"

#include <cairo.h>

#include <algorithm>
#include <string>
#include <vector>

namespace mivokit {

namespace {

// WM_SIZE_HINTS flags (ICCCM 4.1.2.3).
constexpr std::uint32_t kUserPosition = 1;
constexpr std::uint32_t kProgramPosition = 4;
constexpr std::uint32_t kMinimumSize = 16;
constexpr std::uint32_t kMaximumSize = 32;
// The hints are 18 CARDINALs: flags, four obsolete position and size fields, minimum, maximum,
// increments, two aspect ratios, base size and gravity.
constexpr std::size_t kSizeHintFields = 18;

// _NET_WM_STATE client-message actions (EWMH).
constexpr std::uint32_t kStateRemove = 0;
constexpr std::uint32_t kStateAdd = 1;
constexpr std::uint32_t kSourceApplication = 1;

// Format 32 with 18 items: the whole hint set is replaced, so a field left zero and its flag left
// out no longer apply.
void putSizeHints(XcbConnection& connection, xcb_window_t window, const std::uint32_t (&hints)[kSizeHintFields])
{
    xcb_change_property(connection.get(), XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NORMAL_HINTS,
                        XCB_ATOM_WM_SIZE_HINTS, 32, kSizeHintFields, hints);
}

// One decoded line of the icon property.
std::vector<std::uint32_t> iconCardinals(cairo_surface_t* image)
{
    const int width = cairo_image_surface_get_width(image);
    const int height = cairo_image_surface_get_height(image);
    // Rows are addressed by stride, not width times four, since Cairo may pad each row.
    const int stride = cairo_image_surface_get_stride(image);
    const unsigned char* data = cairo_image_surface_get_data(image);
    std::vector<std::uint32_t> cardinals;
    cardinals.reserve(2 + static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    cardinals.push_back(static_cast<std::uint32_t>(width));
    cardinals.push_back(static_cast<std::uint32_t>(height));
    for (int y = 0; y < height; ++y) {
        // Each pixel is read as a 32-bit word with alpha in the top byte, as in Cairo's ARGB32
        // format.
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        for (int x = 0; x < width; ++x) {
            // Cairo keeps colours premultiplied by alpha; the property wants them straight.
            const std::uint32_t pixel = row[x];
            const std::uint32_t alpha = pixel >> 24;
            auto straight = [alpha](std::uint32_t channel) {
                // Rounded division undoes the premultiplication; example: alpha 128, stored
                // channel 64 gives (16320 + 64) / 128 = 128. Alpha 0 gives 0 rather than dividing
                // by zero, and 255 caps values past the range.
                return alpha == 0 ? 0u : std::min<std::uint32_t>(255, (channel * 255 + alpha / 2) / alpha);
            };
            cardinals.push_back(alpha << 24 | straight((pixel >> 16) & 0xff) << 16 | straight((pixel >> 8) & 0xff) << 8 |
                                straight(pixel & 0xff));
        }
    }
    return cardinals;
}

} // namespace

std::string utf8ToLatin1(std::string_view utf8)
{
    const std::string valid = toValidUtf8(utf8);
    std::string latin1;
    latin1.reserve(valid.size());
    for (std::size_t index = 0; index < valid.size();) {
        const auto lead = static_cast<unsigned char>(valid[index]);
        if (lead < 0x80) {
            latin1.push_back(static_cast<char>(lead));
            ++index;
            continue;
        }
        // Each non-ASCII lead byte is taken to start a sequence of its full length, as in
        // well-formed UTF-8, and the whole sequence is skipped.
        const std::size_t length = lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : 2;
        // Only leads up to 0xc3 encode U+0080..U+00FF; example: C3 A9 gives (3 << 6) | 0x29 =
        // 0xE9. Any longer sequence has no Latin-1 form and becomes '?'.
        if (length == 2 && lead <= 0xc3) {
            latin1.push_back(static_cast<char>(((lead & 0x1f) << 6) | (static_cast<unsigned char>(valid[index + 1]) & 0x3f)));
        } else {
            latin1.push_back('?');
        }
        index += length;
    }
    return latin1;
}

std::string latin1ToUtf8(std::string_view latin1)
{
    std::string utf8;
    utf8.reserve(latin1.size());
    for (const char byte : latin1) {
        const auto code = static_cast<unsigned char>(byte);
        if (code < 0x80) {
            utf8.push_back(byte);
        } else {
            // Latin-1 bytes of 0x80 and up take two UTF-8 bytes; example: 0xE9 gives 0xC3 0xA9.
            utf8.push_back(static_cast<char>(0xc0 | (code >> 6)));
            utf8.push_back(static_cast<char>(0x80 | (code & 0x3f)));
        }
    }
    return utf8;
}

void XcbWindowManagerHints::setTitle(std::string_view utf8Title)
{
    const std::string utf8 = toValidUtf8(utf8Title);
    const std::string latin1 = utf8ToLatin1(utf8);
    xcb_connection_t* c = connection_.get();
    // _NET_WM_NAME carries the title in full; WM_NAME as STRING is Latin-1, for window managers
    // that read only the ICCCM name.
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window_, connection_.getAtom("_NET_WM_NAME"),
                        connection_.getAtom("UTF8_STRING"), 8, static_cast<std::uint32_t>(utf8.size()), utf8.data());
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window_, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        static_cast<std::uint32_t>(latin1.size()), latin1.data());
    connection_.flush();
}

void XcbWindowManagerHints::setClass(std::string_view instanceName, std::string_view className)
{
    // WM_CLASS is the instance name then the class name, each ended by a NUL byte that counts in
    // the length.
    std::string value(instanceName);
    value.push_back('\0');
    value.append(className);
    value.push_back('\0');
    xcb_change_property(connection_.get(), XCB_PROP_MODE_REPLACE, window_, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                        static_cast<std::uint32_t>(value.size()), value.data());
    connection_.flush();
}

void XcbWindowManagerHints::setFixedSize(int width, int height)
{
    std::uint32_t hints[kSizeHintFields] = {};
    // Equal minimum and maximum tell the window manager the size cannot change; fields 5 and 6 are
    // the minimum, 7 and 8 the maximum.
    hints[0] = kMinimumSize | kMaximumSize;
    hints[5] = hints[7] = static_cast<std::uint32_t>(width);
    hints[6] = hints[8] = static_cast<std::uint32_t>(height);
    putSizeHints(connection_, window_, hints);
    connection_.flush();
}

void XcbWindowManagerHints::setPosition(int x, int y, int width, int height, bool fixedSize)
{
    std::uint32_t hints[kSizeHintFields] = {};
    // Both position flags are set, and the position goes into the obsolete fields 1 and 2, so the
    // window manager takes the place as asked rather than picking its own.
    hints[0] = kUserPosition | kProgramPosition;
    hints[1] = static_cast<std::uint32_t>(x);
    hints[2] = static_cast<std::uint32_t>(y);
    // Setting the hints replaces all of them, so a fixed size has to be written again here or it
    // would be lost.
    if (fixedSize) {
        hints[0] |= kMinimumSize | kMaximumSize;
        hints[5] = hints[7] = static_cast<std::uint32_t>(width);
        hints[6] = hints[8] = static_cast<std::uint32_t>(height);
    }
    putSizeHints(connection_, window_, hints);
    const std::uint32_t place[] = {static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y)};
    // The hints alone do not move the window; the configure request moves it now.
    xcb_configure_window(connection_.get(), window_, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, place);
    connection_.flush();
}

void XcbWindowManagerHints::replaceAtoms(xcb_atom_t property, std::span<const xcb_atom_t> atoms)
{
    xcb_change_property(connection_.get(), XCB_PROP_MODE_REPLACE, window_, property, XCB_ATOM_ATOM, 32,
                        static_cast<std::uint32_t>(atoms.size()), atoms.data());
}

void XcbWindowManagerHints::takeDeleteWindow()
{
    const xcb_atom_t protocols[] = {connection_.getAtom("WM_DELETE_WINDOW")};
    // Replaces WM_PROTOCOLS with this single protocol; the window manager then sends a client
    // message instead of killing the client at its close button.
    replaceAtoms(connection_.getAtom("WM_PROTOCOLS"), protocols);
    connection_.flush();
}

bool XcbWindowManagerHints::isDeleteWindow(const xcb_client_message_event_t& event)
{
    // All four checks are needed: a client message to this window with another type or first atom
    // is some other protocol.
    return event.window == window_ && event.format == 32 && event.type == connection_.getAtom("WM_PROTOCOLS") &&
           event.data.data32[0] == connection_.getAtom("WM_DELETE_WINDOW");
}

void XcbWindowManagerHints::setDialogType()
{
    const xcb_atom_t types[] = {connection_.getAtom("_NET_WM_WINDOW_TYPE_DIALOG")};
    replaceAtoms(connection_.getAtom("_NET_WM_WINDOW_TYPE"), types);
    connection_.flush();
}

bool XcbWindowManagerHints::setIcon(std::span<const std::span<const std::uint8_t>> pngImages)
{
    std::vector<std::uint32_t> cardinals;
    for (const std::span<const std::uint8_t> png : pngImages) {
        const CairoSurfacePtr image = decodePng(png);
        // An image that cannot be decoded is skipped; the others still go into the property.
        if (!image) {
            continue;
        }
        const std::vector<std::uint32_t> one = iconCardinals(image.get());
        cardinals.insert(cardinals.end(), one.begin(), one.end());
    }
    // With nothing decoded the old icon property stays as it was.
    if (cardinals.empty()) {
        return false;
    }
    xcb_change_property(connection_.get(), XCB_PROP_MODE_REPLACE, window_, connection_.getAtom("_NET_WM_ICON"),
                        XCB_ATOM_CARDINAL, 32, static_cast<std::uint32_t>(cardinals.size()), cardinals.data());
    connection_.flush();
    return true;
}

bool XcbWindowManagerHints::windowManagerRuns()
{
    xcb_connection_t* c = connection_.get();
    const xcb_atom_t check = connection_.getAtom("_NET_SUPPORTING_WM_CHECK");
    auto checkOf = [&](xcb_window_t window) -> xcb_window_t {
        const XcbReplyPtr<xcb_get_property_reply_t> reply(
            xcb_get_property_reply(c, xcb_get_property(c, 0, window, check, XCB_ATOM_WINDOW, 0, 1), nullptr));
        // Anything other than exactly one 32-bit window id counts as no window manager.
        if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) != 4) {
            return XCB_WINDOW_NONE;
        }
        return *static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
    };
    const xcb_window_t named = checkOf(connection_.getRoot());
    // EWMH check: the root names a window whose own property names itself. A property left behind
    // by a window manager that has since exited fails this, because the window it names is gone or
    // no longer points to itself.
    return named != XCB_WINDOW_NONE && checkOf(named) == named;
}

void XcbWindowManagerHints::setAlwaysOnTop(bool above, bool mapped)
{
    xcb_connection_t* c = connection_.get();
    const xcb_atom_t state = connection_.getAtom("_NET_WM_STATE");
    const xcb_atom_t aboveAtom = connection_.getAtom("_NET_WM_STATE_ABOVE");
    // A mapped window's state belongs to the window manager, which takes changes only as a client
    // message to the root; without one, or before mapping, the property is written directly and
    // read when the window is mapped.
    if (mapped && windowManagerRuns()) {
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window_;
        message.type = state;
        // data32[0] is the action, [1] the state, [2] a second state (none) and [3] the source, an
        // application here.
        message.data.data32[0] = above ? kStateAdd : kStateRemove;
        message.data.data32[1] = aboveAtom;
        message.data.data32[2] = 0;
        message.data.data32[3] = kSourceApplication;
        xcb_send_event(c, 0, connection_.getRoot(),
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       sendEventBytes(message).data());
        connection_.flush();
        return;
    }
    // The other states the window has (set by the window manager or earlier) stay.
    std::vector<xcb_atom_t> states;
    const XcbReplyPtr<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, window_, state, XCB_ATOM_ATOM, 0, 64), nullptr));
    if (reply && reply->format == 32) {
        const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
        states.assign(atoms, atoms + xcb_get_property_value_length(reply.get()) / 4);
    }
    // Removing first keeps the above state from being listed twice when it is already set.
    std::erase(states, aboveAtom);
    if (above) {
        states.push_back(aboveAtom);
    }
    replaceAtoms(state, states);
    connection_.flush();
}

} // namespace mivokit
