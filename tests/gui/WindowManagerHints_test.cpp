// What a window manager (and xprop) reads of a program's top-level window: title, class, fixed
// size, icon, always on top, and the close button.

#include "TopLevelFixture.h"

#include "HostBitmaps.h"
#include "PixelProbe.h"

#include <cairo.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

using guitest::TopLevelWindow;
using testing::HasSubstr;
using testing::Not;

namespace {

// Runs xprop on `window` with the given arguments and returns everything it printed. Its exit
// status is waited for but ignored.
std::string xprop(xcb_window_t window, const std::vector<std::string>& arguments)
{
    std::vector<std::string> all{"-id", std::to_string(window)};
    all.insert(all.end(), arguments.begin(), arguments.end());
    guitest::ChildProcess program("xprop", all);
    std::string output = program.readToEnd();
    program.wait();
    return output;
}

// The numbers of an xprop line "NAME = 1, 2, 3".
std::vector<std::uint32_t> numbersOf(const std::string& line)
{
    std::vector<std::uint32_t> numbers;
    // Takes everything after the first '='. With no '=', npos + 1 wraps to 0 and the whole line is
    // read. For "NAME = 1, 2, 3" the tokens " 1", " 2" and " 3" give {1, 2, 3}, because strtoul
    // skips leading spaces. A token that is not a number gives 0.
    std::istringstream in(line.substr(line.find('=') + 1));
    std::string token;
    while (std::getline(in, token, ',')) {
        numbers.push_back(static_cast<std::uint32_t>(std::strtoul(token.c_str(), nullptr, 10)));
    }
    return numbers;
}

using WindowManagerHints = TopLevelWindow;

TEST_F(WindowManagerHints, TitleClassAndFixedSize)
{
    mivokit::XcbWindowManagerHints& hints = *platform().getWindowManagerHints();
    hints.setTitle("Mv6n Sonequal \xe2\x80\x93 Gr\xc3\xbc\xc3\x9f" "e");
    hints.setClass("mivohost", "MivoHost");
    platform().setFixedSize(true);
    // Makes the property changes reach the server before xprop, a separate client, reads them.
    settle();
    const std::string shown = xprop(window(), {"-notype", "_NET_WM_NAME", "WM_NAME", "WM_CLASS", "WM_NORMAL_HINTS"});
    // xprop shows the UTF-8 title as it is, and the Latin-1 one with '?' for the dash.
    EXPECT_THAT(shown, HasSubstr("_NET_WM_NAME = \"Mv6n Sonequal \xe2\x80\x93 Gr\xc3\xbc\xc3\x9f" "e\""));
    EXPECT_THAT(shown, HasSubstr("WM_CLASS = \"mivohost\", \"MivoHost\""));
    // 400 by 200 is kWidth by kHeight: a fixed size sets both the minimum and the maximum to the
    // frame's size.
    EXPECT_THAT(shown, HasSubstr("program specified minimum size: 400 by 200"));
    EXPECT_THAT(shown, HasSubstr("program specified maximum size: 400 by 200"));

    ASSERT_TRUE(frame->setSize(300, 150));
    settle();
    EXPECT_THAT(xprop(window(), {"WM_NORMAL_HINTS"}), HasSubstr("program specified maximum size: 300 by 150"))
        << "the limits move with the size";
}

// There is no _NET_SUPPORTING_WM_CHECK on the root here, so the state is written straight onto the
// window, where xprop can see the atom appear and go away.
TEST_F(WindowManagerHints, AlwaysOnTopWithoutAWindowManager)
{
    platform().setAlwaysOnTop(true);
    settle();
    EXPECT_THAT(xprop(window(), {"_NET_WM_STATE"}), HasSubstr("_NET_WM_STATE_ABOVE"));
    platform().setAlwaysOnTop(false);
    settle();
    EXPECT_THAT(xprop(window(), {"_NET_WM_STATE"}), Not(HasSubstr("_NET_WM_STATE_ABOVE")));
}

// A window manager's check window on the root, as an EWMH window manager sets it; the test's
// observer connection also sees the client messages sent to the root.
class WithAWindowManager : public TopLevelWindow {
protected:
    // An EWMH check points _NET_SUPPORTING_WM_CHECK at a window from both the root and that window
    // itself. Selecting SubstructureNotify on the root lets the observer receive client messages
    // that are sent to the root with that mask.
    void SetUp() override
    {
        TopLevelWindow::SetUp();
        xcb_connection_t* c = observer->get();
        check = xcb_generate_id(c);
        xcb_create_window(c, XCB_COPY_FROM_PARENT, check, observer->getRoot(), -1, -1, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        for (const xcb_window_t window : {observer->getRoot(), check}) {
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, observer->getAtom("_NET_SUPPORTING_WM_CHECK"),
                                XCB_ATOM_WINDOW, 32, 1, &check);
        }
        const std::uint32_t mask[] = {XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY};
        xcb_change_window_attributes(c, observer->getRoot(), XCB_CW_EVENT_MASK, mask);
        // Makes sure the property exists before the test's first call looks for a window manager.
        observer->sync();
    }
    void TearDown() override
    {
        // Removes the property so that later tests on the same server find no window manager.
        xcb_delete_property(observer->get(), observer->getRoot(), observer->getAtom("_NET_SUPPORTING_WM_CHECK"));
        xcb_destroy_window(observer->get(), check);
        observer->sync();
    }

    // The _NET_WM_STATE requests that reached the root: (action, first state).
    std::vector<std::pair<std::uint32_t, xcb_atom_t>> stateRequests()
    {
        std::vector<std::pair<std::uint32_t, xcb_atom_t>> requests;
        // Settles first, so the frame's messages have reached the server and come back into the
        // observer's queue.
        settle();
        // Drains every queued event. Anything else, such as the SubstructureNotify events, is
        // dropped.
        while (mivokit::XcbReplyPtr<xcb_generic_event_t> event{xcb_poll_for_event(observer->get())}) {
            const auto* message = reinterpret_cast<xcb_client_message_event_t*>(event.get());
            // The top bit of response_type marks an event sent by a client through SendEvent, so
            // it is masked off.
            if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE && message->window == window() &&
                message->type == observer->getAtom("_NET_WM_STATE")) {
                // In EWMH, data32[0] is the action (1 adds, 0 removes) and data32[1] is the first
                // state atom.
                requests.emplace_back(message->data.data32[0], message->data.data32[1]);
            }
        }
        return requests;
    }

    xcb_window_t check = XCB_WINDOW_NONE;
};

TEST_F(WithAWindowManager, AMappedWindowAsksTheWindowManager)
{
    const xcb_atom_t above = observer->getAtom("_NET_WM_STATE_ABOVE");
    platform().setAlwaysOnTop(true);
    platform().setAlwaysOnTop(false);
    using Request = std::pair<std::uint32_t, xcb_atom_t>;
    // One request per call, in call order: add ABOVE, then remove it.
    EXPECT_EQ(stateRequests(), (std::vector<Request>{{1, above}, {0, above}}));
    EXPECT_THAT(xprop(window(), {"_NET_WM_STATE"}), Not(HasSubstr("_NET_WM_STATE_ABOVE")))
        << "the window manager, not the program, sets the state of a mapped window";
}

TEST_F(WithAWindowManager, AWindowNotMappedYetCarriesTheProperty)
{
    frame->close();
    // setAlwaysOnTop runs before any pump has mapped the new window, so it writes the property
    // instead of sending a request.
    ASSERT_TRUE(frame->open(nullptr)); // mapped at its first pump
    platform().setAlwaysOnTop(true);
    EXPECT_TRUE(stateRequests().empty());
    EXPECT_THAT(xprop(window(), {"_NET_WM_STATE"}), HasSubstr("_NET_WM_STATE_ABOVE"));
}

TEST_F(WindowManagerHints, TheIconHoldsThe16And32And48PixelImages)
{
    std::vector<std::span<const std::uint8_t>> pngs;
    for (const mivoresources::EmbeddedIcon& icon : mivoresources::hostIconImages()) {
        pngs.emplace_back(icon.bytes, icon.sizeInBytes);
    }
    ASSERT_TRUE(platform().getWindowManagerHints()->setIcon(pngs));
    settle();
    // 32c prints the property as 32-bit cardinals. Each image is its width, its height, then width
    // × height ARGB pixels.
    const std::vector<std::uint32_t> cardinals = numbersOf(xprop(window(), {"-notype", "32c", "_NET_WM_ICON"}));
    std::vector<std::uint32_t> sizes;
    std::size_t at = 0;
    std::vector<std::size_t> starts;
    // Walks the images one by one. A 16 at index 0 puts its pixels at 2 and the next image at 2 +
    // 256 = 258. A 32 there gives 258 + 2 + 1024 = 1284 for the next.
    while (at + 2 <= cardinals.size()) {
        ASSERT_EQ(cardinals[at], cardinals[at + 1]) << "square images";
        sizes.push_back(cardinals[at]);
        starts.push_back(at + 2);
        at += 2 + std::size_t{cardinals[at]} * cardinals[at];
    }
    EXPECT_EQ(sizes, (std::vector<std::uint32_t>{16, 32, 48}));
    // The walk ends exactly at the last cardinal, so nothing trails the images.
    EXPECT_EQ(at, cardinals.size());

    // The 48-pixel image's middle pixel, straight ARGB, as Cairo decodes the PNG (premultiplied).
    const mivoresources::EmbeddedIcon& large = mivoresources::hostIconImages()[2];
    const std::span<const std::uint8_t> bytes(large.bytes, large.sizeInBytes);
    // Feeds Cairo the PNG bytes in the pieces it asks for, and fails if it asks for more than is
    // left.
    struct Reader {
        std::span<const std::uint8_t> left;
    } reader{bytes};
    mivokit::CairoSurfacePtr image(cairo_image_surface_create_from_png_stream(
        [](void* closure, unsigned char* data, unsigned int length) {
            auto* r = static_cast<Reader*>(closure);
            if (r->left.size() < length) {
                return CAIRO_STATUS_READ_ERROR;
            }
            std::copy_n(r->left.begin(), length, data);
            r->left = r->left.subspan(length);
            return CAIRO_STATUS_SUCCESS;
        },
        &reader));
    const pixelprobe::Rgba expected = pixelprobe::pixelAt(image.get(), 24, 24);
    // Row 24, column 24 of the 48-pixel-wide third image, counted from its first pixel.
    const std::uint32_t pixel = cardinals.at(starts[2] + 24 * 48 + 24);
    // Each cardinal is ARGB, with alpha in the top byte.
    const pixelprobe::Rgba shown{int(pixel >> 16 & 0xff), int(pixel >> 8 & 0xff), int(pixel & 0xff), int(pixel >> 24)};
    // A tolerance of 1 allows for rounding between premultiplied and straight values.
    EXPECT_TRUE(pixelprobe::colourNear(shown, expected, 1));
}

TEST_F(WindowManagerHints, TheCloseButtonRunsTheProgramsClosePath)
{
    EXPECT_THAT(xprop(window(), {"WM_PROTOCOLS"}), HasSubstr("WM_DELETE_WINDOW"));
    int asked = 0;
    // The handler closes the frame itself, and pumpUntil waits for that close.
    platform().setCloseHandler([&] {
        ++asked;
        frame->close();
    });
    // Builds, on the observer connection, the WM_PROTOCOLS message that a window manager sends for
    // the close button.
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window();
    message.type = observer->getAtom("WM_PROTOCOLS");
    message.data.data32[0] = observer->getAtom("WM_DELETE_WINDOW");
    // An empty event mask sends the event to the client that created the window.
    xcb_send_event(observer->get(), 0, window(), XCB_EVENT_MASK_NO_EVENT, mivokit::sendEventBytes(message).data());
    // The event stays in the observer's buffer until it is flushed.
    observer->flush();
    EXPECT_TRUE(pumpUntil([&] { return !frame->isOpen(); }));
    EXPECT_EQ(asked, 1);
}

} // namespace
