#include "OffscreenGlContext.h"

#include "PixelProbe.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <memory>

using mivogl::OffscreenGlContext;
using pixelprobe::pixelNear;
using pixelprobe::PngOnFailure;
using pixelprobe::Rgba;
using pixelprobe::TestImage;

namespace {

constexpr int kWidth = 40;
constexpr int kHeight = 30;

// Clears the whole buffer to `background`, then the rectangle of window pixels (counted from the
// bottom-left corner, as OpenGL counts them) to `colour`.
void fillWindowRect(const Rgba& background, int left, int bottom, int width, int height, const Rgba& colour)
{
    glDisable(GL_SCISSOR_TEST);
    glClearColor(background.r / 255.0f, background.g / 255.0f, background.b / 255.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    glScissor(left, bottom, width, height);
    glClearColor(colour.r / 255.0f, colour.g / 255.0f, colour.b / 255.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
}

std::unique_ptr<OffscreenGlContext> makeContext()
{
    auto context = OffscreenGlContext::create(kWidth, kHeight);
    EXPECT_NE(context, nullptr) << "OpenGL did not start";
    return context;
}

// A context, current, and an image of its size to read it into.
class CurrentGlContext : public testing::Test {
protected:
    void SetUp() override
    {
        context = makeContext();
        ASSERT_NE(context, nullptr);
        ASSERT_TRUE(context->makeCurrent());
    }

    std::unique_ptr<OffscreenGlContext> context;
    TestImage image{kWidth, kHeight, {0, 0, 0, 0}};
};

TEST_F(CurrentGlContext, StartsWithACompatibilityProfileInWhichGl1CallsDraw)
{
    EXPECT_TRUE(context->isCompatibilityProfile()) << context->getVersionText();
    EXPECT_FALSE(context->getRendererText().empty());

    // Immediate mode and the fixed-function matrices, gone from core profiles.
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, kWidth, 0, kHeight, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glColor3ub(200, 60, 20);
    glBegin(GL_QUADS);
    glVertex2i(10, 10);
    glVertex2i(20, 10);
    glVertex2i(20, 20);
    glVertex2i(10, 20);
    glEnd();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    PngOnFailure png(image);
    ASSERT_TRUE(context->readPixels(image.surface()));
    // Window rows 10 to 19 from the bottom are image rows 10 to 19 from the top of a 30-row image.
    EXPECT_TRUE(pixelNear(image.surface(), 15, kHeight - 15, {200, 60, 20, 255}, 0));
    EXPECT_TRUE(pixelNear(image.surface(), 5, 5, {0, 0, 0, 255}, 0));
}

TEST_F(CurrentGlContext, ReadsTheTopRowFirstWithEachChannelInPlace)
{
    // A block in the window's bottom-left corner, in a colour whose channels all differ.
    fillWindowRect({10, 20, 30, 255}, 0, 0, 8, 6, {250, 120, 5, 255});

    PngOnFailure png(image);
    ASSERT_TRUE(context->readPixels(image.surface()));
    EXPECT_TRUE(pixelNear(image.surface(), 0, kHeight - 1, {250, 120, 5, 255}, 0));
    EXPECT_TRUE(pixelNear(image.surface(), 7, kHeight - 6, {250, 120, 5, 255}, 0));
    EXPECT_TRUE(pixelNear(image.surface(), 8, kHeight - 1, {10, 20, 30, 255}, 0));
    EXPECT_TRUE(pixelNear(image.surface(), 0, kHeight - 7, {10, 20, 30, 255}, 0));
    EXPECT_TRUE(pixelNear(image.surface(), 0, 0, {10, 20, 30, 255}, 0));
}

TEST_F(CurrentGlContext, TranslucentDrawingReadsBackOpaque)
{
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(1.0f, 1.0f, 1.0f, 0.5f);
    glRectf(-1.0f, -1.0f, 1.0f, 1.0f);
    glDisable(GL_BLEND);

    // The buffer has no alpha: half-transparent white over black is opaque grey, as in a window.
    ASSERT_TRUE(context->readPixels(image.surface()));
    EXPECT_TRUE(pixelNear(image.surface(), 20, 15, {128, 128, 128, 255}, 1));
}

TEST_F(CurrentGlContext, RefusesAnImageOfAnotherSizeOrFormat)
{
    fillWindowRect({200, 0, 0, 255}, 0, 0, 0, 0, {0, 0, 0, 255});

    TestImage wrongSize(kWidth + 1, kHeight, {1, 2, 3, 255});
    EXPECT_FALSE(context->readPixels(wrongSize.surface()));
    EXPECT_EQ(wrongSize.at(0, 0), (Rgba{1, 2, 3, 255}));

    cairo_surface_t* rgb24 = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
    EXPECT_FALSE(context->readPixels(rgb24));
    cairo_surface_destroy(rgb24);
    EXPECT_FALSE(context->readPixels(nullptr));
}

TEST(OffscreenGlContext, RefusesAnEmptySize)
{
    EXPECT_EQ(OffscreenGlContext::create(0, 10), nullptr);
    EXPECT_EQ(OffscreenGlContext::create(10, -1), nullptr);
}

// Two contexts side by side, each switched to in turn: each keeps its own picture and its own
// display lists, and one outlives the other.
TEST(OffscreenGlContext, TwoContextsKeepTheirOwnPicturesAndLists)
{
    auto first = makeContext();
    auto second = makeContext();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);

    ASSERT_TRUE(first->makeCurrent());
    fillWindowRect({0, 0, 0, 255}, 0, 0, kWidth, kHeight, {255, 0, 0, 255});
    const GLuint firstList = glGenLists(1);
    glNewList(firstList, GL_COMPILE);
    glEndList();
    EXPECT_TRUE(first->isCurrent());

    ASSERT_TRUE(second->makeCurrent());
    EXPECT_FALSE(first->isCurrent());
    fillWindowRect({0, 0, 0, 255}, 0, 0, kWidth, kHeight, {0, 0, 255, 255});
    EXPECT_FALSE(glIsList(firstList)) << "display lists are not shared between contexts";

    TestImage image(kWidth, kHeight, {0, 0, 0, 0});
    ASSERT_TRUE(first->readPixels(image.surface()));
    EXPECT_TRUE(pixelNear(image.surface(), 3, 3, {255, 0, 0, 255}, 0));
    EXPECT_TRUE(glIsList(firstList));
    ASSERT_TRUE(second->readPixels(image.surface()));
    EXPECT_TRUE(pixelNear(image.surface(), 3, 3, {0, 0, 255, 255}, 0));

    first.reset();
    ASSERT_TRUE(second->makeCurrent());
    fillWindowRect({0, 0, 0, 255}, 0, 0, kWidth, kHeight, {0, 255, 0, 255});
    ASSERT_TRUE(second->readPixels(image.surface()));
    EXPECT_TRUE(pixelNear(image.surface(), 3, 3, {0, 255, 0, 255}, 0));

    // A context made after all others are gone works as the first did.
    second.reset();
    auto third = makeContext();
    ASSERT_NE(third, nullptr);
    EXPECT_TRUE(third->makeCurrent());
}

TEST_F(CurrentGlContext, ReleaseLeavesTheThreadWithoutAContext)
{
    context->release();
    EXPECT_FALSE(context->isCurrent());
    EXPECT_TRUE(context->makeCurrent());
}

} // namespace
