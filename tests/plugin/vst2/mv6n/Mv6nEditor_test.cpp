// The editor of libMv6n.so as the host reaches it: its size, its idle, which pumps its frame in the
// window the host opened it in, and the product editor showing the plug-in's values after the
// first idle.
#include "Mv6nTestSupport.h"

#include "AEffEditor.h"
#include "KitTestSupport.h"
#include "OffscreenPlatformFrame.h"
#include "OffscreenWindow.h"
#include "PixelProbe.h"
#include "PluginBitmaps.h"
#include "ProductParameters.h"
#include "VstOpcodes.h"

#include "CBitmap.h"
#include "ReferenceCounted.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>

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

// The plug-in's bitmaps as this test's own kit loads them: the images the library carries.
class ProductBitmaps {
public:
    ProductBitmaps() { mivoresources::registerPluginBitmaps(); }
    pixelprobe::Rgba at(std::int32_t id, int x, int y)
    {
        auto bitmap = mivokit::makeOwned<mivokit::CBitmap>(id);
        EXPECT_TRUE(bitmap->isLoaded()) << id;
        return pixelprobe::pixelAt(bitmap->getRepresentation(0).image, x, y);
    }
};

TEST(Mv6nEditor, ShowsThePlugInsValuesAfterTheFirstIdle)
{
    ProductBitmaps bitmaps;
    mivokit::OffscreenWindow window;
    mivotest::Mv6nInHost mv6n;
    ASSERT_EQ(mv6n.effect.dispatch(effEditOpen, 0, 0, window.getHandle()), 1);
    mv6n.effect.dispatch(effEditIdle);
    cairo_surface_t* image = window.getPlatformFrame()->getImage();
    pixelprobe::PngOnFailure dump(image);
    const std::filesystem::path folder = std::filesystem::current_path() / "png";
    std::filesystem::create_directories(folder);
    EXPECT_TRUE(window.getPlatformFrame()->savePng(folder / "Mv6nEditor_open.png"));

    // The Target slider (at 335, 202 in the editor) holds the plug-in's Target, -24 LUFS of -32 to
    // -12: its value bar, from x 336 over 108 pixels, covers 40 %. Probed above the value text.
    ASSERT_FLOAT_EQ(mv6n.value(ParamTarget), 0.4f);
    const auto slider = [&](int x, int y) {
        return kittest::compositeOver(bitmaps.at(100, x - 335, y - 202), bitmaps.at(500, x, y));
    };
    const pixelprobe::Rgba bar{30, 255, 176, 65};
    EXPECT_TRUE(pixelprobe::pixelNear(image, 336 + 40, 206, kittest::compositeOver(bar, slider(336 + 40, 206)), 2))
        << "inside the bar";
    EXPECT_TRUE(pixelprobe::pixelNear(image, 336 + 46, 206, slider(336 + 46, 206), 2)) << "beyond the bar";

    // The analysis lamp (at 160, 6) shows the frame of the plug-in's analysis status.
    const float status = mv6n.status(StatusAnalysis);
    const int frame = static_cast<int>(std::lround(status * 3.0f));
    const pixelprobe::Rgba lamp =
        kittest::compositeOver(bitmaps.at(104, 12, 25 * frame + 12), bitmaps.at(500, 172, 18));
    EXPECT_TRUE(pixelprobe::pixelNear(image, 172, 18, lamp, 2)) << "status " << status << ", frame " << frame;
    mv6n.effect.dispatch(effEditClose);
}

} // namespace
