/*
 * Checks how kit bitmaps are made and drawn. A bitmap can come from a registered resource id, a
 * file path or an in-memory cairo surface, and only complete PNG data gives an image. Drawing
 * through CDrawContext can take a source offset into vertically stacked images, cut the source at
 * the image's edge and blend by alpha. Extra representations at other scale factors are chosen by
 * the device scale. ScopedResource registers PNG bytes under an id, and ImageFolder gives each
 * test its own file folder. Both must exist before a bitmap is made, which fixes the order of the
 * fixture members.
 */
#include "BitmapResources.h"
#include "CBitmap.h"
#include "CDrawContext.h"

#include "KitTestSupport.h"
#include "PixelProbe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <string>
#include <unistd.h>
#include <vector>

using mivokit::CBitmap;
using mivokit::CColor;
using mivokit::CDrawContext;
using mivokit::CPoint;
using mivokit::CRect;
using mivokit::makeOwned;
using mivokit::SharedPointer;
using kittest::kBackground;
using kittest::rgba;
using kittest::ScopedResource;
using kittest::stackedPng;
using pixelprobe::colourBox;
using pixelprobe::inkBox;
using pixelprobe::pixelNear;
using pixelprobe::PixelRect;
using pixelprobe::PngOnFailure;
using pixelprobe::Rgba;
using pixelprobe::TestImage;

namespace {

// The two colours of the stacked test image. stackedPng(20, 20, {kUpper, kLower}) puts them one
// above the other, giving an image 20 wide and 40 high.
constexpr CColor kUpper(200, 30, 30);
constexpr CColor kLower(30, 30, 200);
// The id under which the fixtures register the two-image PNG.
constexpr std::int32_t kTwoImageId = 9001;

// Writes bytes in binary mode, replacing any file already at that path.
void writeFile(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A complete 2 x 2 24-bit Windows bitmap: real BMP content, for which the kit has no decoder.
std::vector<std::uint8_t> bmpBytes()
{
    std::vector<std::uint8_t> bytes = {'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,  // file header
                                       40, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 1, 0, 24, 0, // info header
                                       0, 0, 0, 0, 16, 0, 0, 0, 0x13, 0x0B, 0, 0, 0x13, 0x0B, 0, 0,
                                       0, 0, 0, 0, 0, 0, 0, 0};
    for (int row = 0; row < 2; ++row) { // two pixels of 3 bytes, padded to 8
        bytes.insert(bytes.end(), {0, 0, 255, 255, 0, 0, 0, 0});
    }
    return bytes;
}

// A temporary folder with the test's image files; removed afterwards.
class ImageFolder {
public:
    // The name holds the process id and the test name, so concurrent processes and different tests
    // never share a folder. remove_all first clears anything a crashed earlier run left under the
    // same name.
    ImageFolder()
        : path_(std::filesystem::temp_directory_path() /
                ("kit-bitmaps-" + std::to_string(::getpid()) + "-" +
                 testing::UnitTest::GetInstance()->current_test_info()->name()))
    {
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~ImageFolder() { std::filesystem::remove_all(path_); }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// One loading case. Failed cases expect a size of 0 x 0.
struct LoadCase {
    std::string name;
    // Makes the bitmap, preparing files in the folder as needed.
    std::function<SharedPointer<CBitmap>(const std::filesystem::path& folder)> make;
    bool loaded;
    CPoint size;
};

// twoImages_ serves the RegisteredResource case; each case gets a fresh folder_ for its files.
class BitmapLoading : public testing::TestWithParam<LoadCase> {
protected:
    ScopedResource twoImages_{kTwoImageId, stackedPng(20, 20, {kUpper, kLower})};
    ImageFolder folder_;
};

// A loaded bitmap has exactly one representation, and a failed one has none.
TEST_P(BitmapLoading, HasAnImageOnlyForAWholePng)
{
    SharedPointer<CBitmap> bitmap = GetParam().make(folder_.path());
    EXPECT_EQ(bitmap->isLoaded(), GetParam().loaded);
    EXPECT_EQ(bitmap->getWidth(), GetParam().size.x);
    EXPECT_EQ(bitmap->getHeight(), GetParam().size.y);
    EXPECT_EQ(bitmap->getNumRepresentations(), GetParam().loaded ? 1u : 0u);
}

// Writes the file before the bitmap is made from its path.
SharedPointer<CBitmap> fromFile(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes)
{
    writeFile(file, bytes);
    return makeOwned<CBitmap>(file);
}

// Keeps the first half of the bytes, so the data begins as stackedPng's does but stops early.
std::vector<std::uint8_t> cutShort(std::vector<std::uint8_t> bytes)
{
    bytes.resize(bytes.size() / 2);
    return bytes;
}

// Only the registered resource and the whole PNG file load. Unregistered, missing, truncated,
// empty, folder, BMP, JPEG and PICT inputs all give no image.
INSTANTIATE_TEST_SUITE_P(
    CBitmap, BitmapLoading,
    testing::Values(
        LoadCase{"RegisteredResource", [](auto&) { return makeOwned<CBitmap>(kTwoImageId); }, true, {20, 40}},
        LoadCase{"UnregisteredResource", [](auto&) { return makeOwned<CBitmap>(9002); }, false, {0, 0}},
        LoadCase{"PngFile",
                 [](auto& folder) { return fromFile(folder / "bmp00500.png", stackedPng(7, 5, {kUpper})); }, true,
                 {7, 5}},
        LoadCase{"MissingFile", [](auto& folder) { return makeOwned<CBitmap>(folder / "bmp00500.png"); }, false, {0, 0}},
        LoadCase{"CutPngFile",
                 [](auto& folder) { return fromFile(folder / "bmp00500.png", cutShort(stackedPng(30, 30, {kUpper}))); },
                 false, {0, 0}},
        LoadCase{"EmptyFile", [](auto& folder) { return fromFile(folder / "bmp00500.png", {}); }, false, {0, 0}},
        LoadCase{"Folder", [](auto& folder) { return makeOwned<CBitmap>(folder); }, false, {0, 0}},
        LoadCase{"BmpFile", [](auto& folder) { return fromFile(folder / "bmp00500.bmp", bmpBytes()); }, false, {0, 0}},
        LoadCase{"JpegFile",
                 [](auto& folder) {
                     return fromFile(folder / "bmp00500.jpg", {0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F', 0});
                 },
                 false, {0, 0}},
        LoadCase{"PictFile",
                 [](auto& folder) { return fromFile(folder / "bmp00500.pict", std::vector<std::uint8_t>(600, 0)); },
                 false, {0, 0}}),
    [](const testing::TestParamInfo<LoadCase>& info) { return info.param.name; });

TEST(BitmapResources, ResourceBytesThatAreNotAWholePngGiveNoImage)
{
    std::vector<std::uint8_t> png = stackedPng(20, 20, {kUpper});
    // A cut resource and one holding plain text both fail to load.
    ScopedResource cut(9003, std::vector<std::uint8_t>(png.begin(), png.begin() + static_cast<long>(png.size() / 2)));
    ScopedResource text(9004, {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'});
    EXPECT_FALSE(makeOwned<CBitmap>(9003)->isLoaded());
    EXPECT_FALSE(makeOwned<CBitmap>(9004)->isLoaded());
}

// The second registration of 9005 wins: the bitmap is 6 x 3 and not 4 x 4, and it keeps its id.
TEST(BitmapResources, RegisteringAnIdAgainReplacesItsImage)
{
    ScopedResource first(9005, stackedPng(4, 4, {kUpper}));
    ScopedResource second(9005, stackedPng(6, 3, {kUpper}));
    auto bitmap = makeOwned<CBitmap>(9005);
    EXPECT_EQ(bitmap->getWidth(), 6);
    EXPECT_EQ(bitmap->getHeight(), 3);
    EXPECT_EQ(bitmap->getResourceId(), 9005);
}

class DrawBitmapTest : public testing::Test {
protected:
    // Members start in declaration order, not the order of this list. So twoImages_ is registered
    // before bitmap_ looks up kTwoImageId, and image_ exists before context_ takes its surface.
    DrawBitmapTest() : image_(40, 40, kBackground), context_(image_.surface()), bitmap_(makeOwned<CBitmap>(kTwoImageId)) {}

    ScopedResource twoImages_{kTwoImageId, stackedPng(20, 20, {kUpper, kLower})};
    TestImage image_;
    CDrawContext context_;
    SharedPointer<CBitmap> bitmap_;
};

// A button's rectangle shows the lower of its two stacked images when the offset is one image
// height: every pixel of the rectangle has the lower colour and nothing lands outside it.
TEST_F(DrawBitmapTest, ASourceOffsetShowsTheLowerImage)
{
    PngOnFailure dump(image_);
    ASSERT_TRUE(bitmap_->isLoaded());
    // The offset (0, 20) is one image height down, so the 20 x 20 rectangle at (10, 10) shows the
    // kLower half.
    context_.drawBitmap(*bitmap_, CRect(10, 10, 30, 30), CPoint(0, 20), 1.0f);
    EXPECT_EQ(colourBox(image_.surface(), image_.bounds(), rgba(kLower)), (PixelRect{10, 10, 30, 30}));
    EXPECT_EQ(inkBox(image_.surface(), image_.bounds(), kBackground), (PixelRect{10, 10, 30, 30}));
    // 400 = 20 x 20, so every pixel of the rectangle has the lower colour.
    EXPECT_EQ(pixelprobe::countPixels(image_.surface(), image_.bounds(),
                                      [](const Rgba& c) { return c == rgba(kLower); }),
              400);
}

TEST_F(DrawBitmapTest, WithoutOffsetTheUpperImageFillsTheRect)
{
    PngOnFailure dump(image_);
    // With no offset and no alpha argument, the top 20 rows, in kUpper, fill 5..25.
    context_.drawBitmap(*bitmap_, CRect(5, 5, 25, 25));
    EXPECT_EQ(colourBox(image_.surface(), image_.bounds(), rgba(kUpper)), (PixelRect{5, 5, 25, 25}));
    EXPECT_EQ(inkBox(image_.surface(), image_.bounds(), kBackground), (PixelRect{5, 5, 25, 25}));
}

TEST_F(DrawBitmapTest, ADestinationBeyondTheImageDrawsOnlyTheImage)
{
    PngOnFailure dump(image_);
    // The image is 40 high, so from offset 30 only rows 30..39 remain. That leaves 10 rows of
    // width 20 drawn at the top-left, and the rest of the 40 x 40 destination is untouched.
    context_.drawBitmap(*bitmap_, CRect(0, 0, 40, 40), CPoint(0, 30));
    // Ten rows of the lower image are left below the offset.
    EXPECT_EQ(inkBox(image_.surface(), image_.bounds(), kBackground), (PixelRect{0, 0, 20, 10}));
}

struct AlphaCase {
    std::string name;
    float alpha;
    double expectedCoverage; // the share of the image's colour in the result
};

class DrawBitmapAlpha : public DrawBitmapTest, public testing::WithParamInterface<AlphaCase> {};

TEST_P(DrawBitmapAlpha, BlendsTheImageOverTheBackground)
{
    PngOnFailure dump(image_);
    context_.drawBitmap(*bitmap_, CRect(10, 10, 30, 30), CPoint(0, 20), GetParam().alpha);
    const double k = GetParam().expectedCoverage;
    // Expected channel: with k 0.5, an image channel of 200 over a background channel of 100 gives
    // lround(100 + 50) = 150.
    auto mix = [k](int image, int background) { return static_cast<int>(std::lround(image * k + background * (1 - k))); };
    const Rgba expected{mix(kLower.red, kBackground.r), mix(kLower.green, kBackground.g), mix(kLower.blue, kBackground.b),
                        255};
    // At coverage 0 or 1 the pixel must match exactly; in between, one step is allowed for
    // rounding.
    EXPECT_TRUE(pixelNear(image_.surface(), 20, 20, expected, k == 0 || k == 1 ? 0 : 1));
}

// Alpha is clamped: 2.0 draws opaque, while -1.0 and NaN leave the background untouched.
INSTANTIATE_TEST_SUITE_P(DrawBitmap, DrawBitmapAlpha,
                         testing::Values(AlphaCase{"Opaque", 1.0f, 1.0}, AlphaCase{"Half", 0.5f, 0.5},
                                         AlphaCase{"Invisible", 0.0f, 0.0}, AlphaCase{"AboveOneIsOpaque", 2.0f, 1.0},
                                         AlphaCase{"NegativeIsInvisible", -1.0f, 0.0},
                                         AlphaCase{"NaNDrawsNothing", std::numeric_limits<float>::quiet_NaN(), 0.0}),
                         [](const testing::TestParamInfo<AlphaCase>& info) { return info.param.name; });

// A 10 x 10 picture with a 2x representation in another colour, so the probe shows which was drawn.
class BitmapRepresentations : public testing::Test {
protected:
    // The 2x and 0.5x files are written first, but not attached; the tests add them. base_ is
    // declared before bitmap_, so id 9010 is registered when the body runs.
    BitmapRepresentations()
    {
        writeFile(folder_.path() / "bmp00100#2x.png", stackedPng(20, 20, {kDouble}));
        writeFile(folder_.path() / "bmp00100#0.5x.png", stackedPng(5, 5, {kHalf}));
        bitmap_ = makeOwned<CBitmap>(9010);
    }

    static constexpr CColor kBase{200, 200, 0};
    static constexpr CColor kDouble{0, 200, 0};
    static constexpr CColor kHalf{200, 0, 200};
    ScopedResource base_{9010, stackedPng(10, 10, {kBase})};
    ImageFolder folder_;
    SharedPointer<CBitmap> bitmap_;
};

// Adding the 20 x 20 file at 2.0 leaves the reported width at the base's 10 but makes two
// representations.
TEST_F(BitmapRepresentations, TheScaleFactorPicksTheRepresentation)
{
    ASSERT_TRUE(bitmap_->addRepresentation(folder_.path() / "bmp00100#2x.png", 2.0));
    EXPECT_EQ(bitmap_->getWidth(), 10);
    EXPECT_EQ(bitmap_->getNumRepresentations(), 2u);

    TestImage single(40, 40, kBackground);
    CDrawContext singleContext(single.surface());
    singleContext.drawBitmap(*bitmap_, CRect(5, 5, 15, 15));
    EXPECT_EQ(colourBox(single.surface(), single.bounds(), rgba(kBase)), (PixelRect{5, 5, 15, 15}));

    TestImage doubled(40, 40, kBackground);
    PngOnFailure dump(doubled);
    // At context scale 2.0, the rectangle 5..15 covers device pixels 10..30, and the kDouble
    // representation fills it.
    CDrawContext doubledContext(doubled.surface(), 2.0);
    doubledContext.drawBitmap(*bitmap_, CRect(5, 5, 15, 15));
    EXPECT_EQ(colourBox(doubled.surface(), doubled.bounds(), rgba(kDouble)), (PixelRect{10, 10, 30, 30}));
    EXPECT_EQ(inkBox(doubled.surface(), doubled.bounds(), kBackground), (PixelRect{10, 10, 30, 30}));
}

struct ChoiceCase {
    std::string name;
    double deviceScale;
    double expectedFactor;
};

class RepresentationChoice : public BitmapRepresentations, public testing::WithParamInterface<ChoiceCase> {};

// The rule traced: 1.5 picks 2.0, the smallest factor at or above it; 3.0 has none above, so the
// largest, 2.0; 0.25 picks 0.5.
TEST_P(RepresentationChoice, TakesTheSmallestFactorNotBelowTheScaleElseTheLargest)
{
    ASSERT_TRUE(bitmap_->addRepresentation(folder_.path() / "bmp00100#2x.png", 2.0));
    ASSERT_TRUE(bitmap_->addRepresentation(folder_.path() / "bmp00100#0.5x.png", 0.5));
    EXPECT_EQ(bitmap_->bestRepresentationFor(GetParam().deviceScale).scaleFactor, GetParam().expectedFactor);
}

INSTANTIATE_TEST_SUITE_P(CBitmap, RepresentationChoice,
                         testing::Values(ChoiceCase{"Half", 0.5, 0.5}, ChoiceCase{"BelowHalf", 0.25, 0.5},
                                         ChoiceCase{"One", 1.0, 1.0}, ChoiceCase{"OneAndAHalf", 1.5, 2.0},
                                         ChoiceCase{"Two", 2.0, 2.0}, ChoiceCase{"Three", 3.0, 2.0}),
                         [](const testing::TestParamInfo<ChoiceCase>& info) { return info.param.name; });

TEST_F(BitmapRepresentations, UnusableRepresentationsAreRefused)
{
    const std::filesystem::path file = folder_.path() / "bmp00100#2x.png";
    // Factors of zero, negative, NaN or infinity are refused. So is a file that does not exist,
    // and the count stays at the base's 1.
    EXPECT_FALSE(bitmap_->addRepresentation(file, 0.0));
    EXPECT_FALSE(bitmap_->addRepresentation(file, -2.0));
    EXPECT_FALSE(bitmap_->addRepresentation(file, std::numeric_limits<double>::quiet_NaN()));
    EXPECT_FALSE(bitmap_->addRepresentation(file, std::numeric_limits<double>::infinity()));
    EXPECT_FALSE(bitmap_->addRepresentation(folder_.path() / "bmp00100#3x.png", 3.0));
    EXPECT_EQ(bitmap_->getNumRepresentations(), 1u);

    // Id 9011 is never registered, so this bitmap has no base image and refuses even a valid file.
    auto missing = makeOwned<CBitmap>(9011);
    EXPECT_FALSE(missing->addRepresentation(file, 2.0));
    EXPECT_FALSE(missing->isLoaded());
}

TEST(CBitmapFromSurface, DrawsAnImageRenderedInMemory)
{
    TestImage rendered(8, 6, {10, 220, 10, 255});
    // The bitmap takes its 8 x 6 size from the surface and fills the 8 x 6 destination exactly.
    auto bitmap = makeOwned<CBitmap>(rendered.surface());
    EXPECT_EQ(bitmap->getWidth(), 8);
    EXPECT_EQ(bitmap->getHeight(), 6);

    TestImage image(20, 20, kBackground);
    CDrawContext context(image.surface());
    context.drawBitmap(*bitmap, CRect(2, 3, 10, 9));
    EXPECT_EQ(inkBox(image.surface(), image.bounds(), kBackground), (PixelRect{2, 3, 10, 9}));

    // With null extents the recording surface is unbounded, and a bitmap made from it has no
    // image.
    cairo_surface_t* recording = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, nullptr);
    EXPECT_FALSE(makeOwned<CBitmap>(recording)->isLoaded());
    cairo_surface_destroy(recording);
}

} // namespace
