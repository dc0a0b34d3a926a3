// The mouse cursor a frame asks for shows over its window; the not-allowed cursor comes through
// xcb-cursor (the theme, else the server's cursor font).

#include "TwoConnectionFixture.h"

#include "XcbConnection.h"

#include <gtest/gtest.h>
#include <xcb/xfixes.h>

#include <vector>

using guitest::TwoConnections;
using mivokit::CCursorType;

namespace {

// The image of the cursor the server shows now, as XFixes reads it; empty when it cannot.
std::vector<std::uint32_t> shownCursor(xcb_connection_t* connection)
{
    // XFixes answers nothing before a client has said which version it speaks.
    const mivokit::XcbReplyPtr<xcb_xfixes_query_version_reply_t> version(xcb_xfixes_query_version_reply(
        connection, xcb_xfixes_query_version(connection, XCB_XFIXES_MAJOR_VERSION, XCB_XFIXES_MINOR_VERSION), nullptr));
    const mivokit::XcbReplyPtr<xcb_xfixes_get_cursor_image_reply_t> image(
        xcb_xfixes_get_cursor_image_reply(connection, xcb_xfixes_get_cursor_image(connection), nullptr));
    if (!version || !image) {
        return {};
    }
    const std::uint32_t* pixels = xcb_xfixes_get_cursor_image_cursor_image(image.get());
    return std::vector<std::uint32_t>(pixels, pixels + xcb_xfixes_get_cursor_image_cursor_image_length(image.get()));
}

TEST_F(TwoConnections, TheCursorAFrameAsksForShowsOverItsWindow)
{
    ASSERT_TRUE(at(frame().getWindow(), 300, 100, {}));
    settle();
    xcb_connection_t* observer = host.getConnection().get();
    const std::vector<std::uint32_t> plain = shownCursor(observer);
    ASSERT_FALSE(plain.empty());

    editor.getFrame().setCursor(CCursorType::NotAllowed);
    settle();
    const std::vector<std::uint32_t> notAllowed = shownCursor(observer);
    EXPECT_FALSE(notAllowed.empty());
    EXPECT_NE(notAllowed, plain);

    editor.getFrame().setCursor(CCursorType::Hand);
    settle();
    EXPECT_NE(shownCursor(observer), notAllowed);

    editor.getFrame().setCursor(CCursorType::Default);
    settle();
    EXPECT_EQ(shownCursor(observer), plain) << "the parent window's cursor again";
}

} // namespace
