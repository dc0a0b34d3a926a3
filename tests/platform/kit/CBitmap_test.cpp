#include "BitmapResources.h"
#include "CBitmap.h"

#include "KitTestSupport.h"
#include "PixelProbe.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <string>
#include <unistd.h>
#include <vector>

using mivokit::CBitmap;
using mivokit::CColor;
using mivokit::CPoint;
using mivokit::CRect;
using mivokit::makeOwned;
using mivokit::SharedPointer;
using kittest::ScopedResource;
using kittest::stackedPng;

namespace {

constexpr CColor kUpper(200, 30, 30);
constexpr CColor kLower(30, 30, 200);
constexpr std::int32_t kTwoImageId = 9001;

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

struct LoadCase {
    std::string name;
    // Makes the bitmap, preparing files in the folder as needed.
    std::function<SharedPointer<CBitmap>(const std::filesystem::path& folder)> make;
    bool loaded;
    CPoint size;
};

class BitmapLoading : public testing::TestWithParam<LoadCase> {
protected:
    ScopedResource twoImages_{kTwoImageId, stackedPng(20, 20, {kUpper, kLower})};
    ImageFolder folder_;
};

TEST_P(BitmapLoading, HasAnImageOnlyForAWholePng)
{
    SharedPointer<CBitmap> bitmap = GetParam().make(folder_.path());
    EXPECT_EQ(bitmap->isLoaded(), GetParam().loaded);
    EXPECT_EQ(bitmap->getWidth(), GetParam().size.x);
    EXPECT_EQ(bitmap->getHeight(), GetParam().size.y);
    EXPECT_EQ(bitmap->getNumRepresentations(), GetParam().loaded ? 1u : 0u);
}

SharedPointer<CBitmap> fromFile(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes)
{
    writeFile(file, bytes);
    return makeOwned<CBitmap>(file);
}

std::vector<std::uint8_t> cutShort(std::vector<std::uint8_t> bytes)
{
    bytes.resize(bytes.size() / 2);
    return bytes;
}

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
    ScopedResource cut(9003, std::vector<std::uint8_t>(png.begin(), png.begin() + static_cast<long>(png.size() / 2)));
    ScopedResource text(9004, {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'});
    EXPECT_FALSE(makeOwned<CBitmap>(9003)->isLoaded());
    EXPECT_FALSE(makeOwned<CBitmap>(9004)->isLoaded());
}

TEST(BitmapResources, RegisteringAnIdAgainReplacesItsImage)
{
    ScopedResource first(9005, stackedPng(4, 4, {kUpper}));
    ScopedResource second(9005, stackedPng(6, 3, {kUpper}));
    auto bitmap = makeOwned<CBitmap>(9005);
    EXPECT_EQ(bitmap->getWidth(), 6);
    EXPECT_EQ(bitmap->getHeight(), 3);
    EXPECT_EQ(bitmap->getResourceId(), 9005);
}

// A 10 x 10 picture with a 2x representation in another colour, so the probe shows which was drawn.
class BitmapRepresentations : public testing::Test {
protected:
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

struct ChoiceCase {
    std::string name;
    double deviceScale;
    double expectedFactor;
};

class RepresentationChoice : public BitmapRepresentations, public testing::WithParamInterface<ChoiceCase> {};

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
    EXPECT_FALSE(bitmap_->addRepresentation(file, 0.0));
    EXPECT_FALSE(bitmap_->addRepresentation(file, -2.0));
    EXPECT_FALSE(bitmap_->addRepresentation(file, std::numeric_limits<double>::quiet_NaN()));
    EXPECT_FALSE(bitmap_->addRepresentation(file, std::numeric_limits<double>::infinity()));
    EXPECT_FALSE(bitmap_->addRepresentation(folder_.path() / "bmp00100#3x.png", 3.0));
    EXPECT_EQ(bitmap_->getNumRepresentations(), 1u);

    auto missing = makeOwned<CBitmap>(9011);
    EXPECT_FALSE(missing->addRepresentation(file, 2.0));
    EXPECT_FALSE(missing->isLoaded());
}

} // namespace
