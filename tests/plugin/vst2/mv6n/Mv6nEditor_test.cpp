// The editor of libMv6n.so as the host reaches it: its size, and its idle, which pumps its frame
// in the window the host opened it in.
#include "Mv6nTestSupport.h"

#include "AEffEditor.h"
#include "OffscreenPlatformFrame.h"
#include "OffscreenWindow.h"
#include "VstOpcodes.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdint>

namespace {

constexpr std::uint32_t kOpaqueRed = 0xFFFF0000;

std::uint32_t pixelAt(cairo_surface_t* image, int x, int y)
{
    cairo_surface_flush(image);
    const unsigned char* row = cairo_image_surface_get_data(image) + y * cairo_image_surface_get_stride(image);
    return reinterpret_cast<const std::uint32_t*>(row)[x];
}

void paintRed(cairo_surface_t* image, int x, int y)
{
    cairo_t* context = cairo_create(image);
    cairo_set_source_rgb(context, 1.0, 0.0, 0.0);
    cairo_rectangle(context, x, y, 1, 1);
    cairo_fill(context);
    cairo_destroy(context);
    cairo_surface_flush(image);
}

TEST(Mv6nEditor, HasTheProductsSize)
{
    mivotest::Mv6nInHost mv6n;
    ERect* rect = nullptr;
    EXPECT_EQ(mv6n.effect.dispatch(effEditGetRect, 0, 0, &rect), 1);
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->top, 0);
    EXPECT_EQ(rect->left, 0);
    EXPECT_EQ(rect->bottom, 375);
    EXPECT_EQ(rect->right, 454);
}

TEST(Mv6nEditor, IdlePumpsItsFrameInTheHostsWindow)
{
    mivokit::OffscreenWindow window;
    mivotest::Mv6nInHost mv6n;
    mv6n.effect.dispatch(effEditIdle); // closed: nothing to pump
    ASSERT_EQ(mv6n.effect.dispatch(effEditOpen, 0, 0, window.getHandle()), 1);
    mivokit::OffscreenPlatformFrame* frame = window.getPlatformFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->getSize(), mivokit::CRect(0, 0, 454, 375));

    // A pixel the editor never draws, then uncovered as a window system would report it: only
    // a pump of the frame paints over it.
    cairo_surface_t* image = frame->getImage();
    paintRed(image, 10, 10);
    frame->invalidRect(mivokit::CRect(0, 0, 20, 20));
    EXPECT_EQ(pixelAt(image, 10, 10), kOpaqueRed);
    mv6n.effect.dispatch(effEditIdle);
    EXPECT_NE(pixelAt(image, 10, 10), kOpaqueRed);

    mv6n.effect.dispatch(effEditClose);
    EXPECT_EQ(window.getPlatformFrame(), nullptr);
}

} // namespace
