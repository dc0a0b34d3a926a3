#include "EmbeddedImageProbe.h"

#include "BitmapTable.h"
#include "CBitmap.h"
#include "HostBitmaps.h"
#include "PluginBitmaps.h"

#include "NamedCase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <ostream>
#include <string>
#include <vector>

using mivoresources::bitmapTable;
using mivoresources::BitmapSpec;
using mivoresources::Deliverable;
using mivoresources::ImageKind;
using resourcetest::DecodedImage;
using resourcetest::embeddedPng;
using resourcetest::Owner;

namespace {

// Every image with the size and number of stacked images that the editor's and the main window's
// layouts rely on.
struct ImageCase {
    Owner owner;
    int id; // the icon's size for Owner::HostIcon
    int width;
    int height;
    int frames;
};

void PrintTo(const ImageCase& c, std::ostream* os)
{
    *os << resourcetest::ownerName(c.owner) << " " << c.id;
}

std::string caseName(const testing::TestParamInfo<ImageCase>& info)
{
    return resourcetest::ownerName(info.param.owner) + "_" + std::to_string(info.param.id);
}

const ImageCase kImages[] = {
    {Owner::Plugin, 100, 110, 21, 1},  {Owner::Plugin, 101, 110, 21, 1},  {Owner::Plugin, 102, 110, 21, 1},
    {Owner::Plugin, 103, 110, 21, 1},  {Owner::Plugin, 104, 25, 100, 4},  {Owner::Plugin, 500, 454, 375, 1},
    {Owner::Plugin, 601, 307, 154, 1}, {Owner::Plugin, 602, 190, 16, 1},  {Owner::Plugin, 603, 190, 16, 1},
    {Owner::Plugin, 604, 112, 32, 2},  {Owner::Plugin, 605, 310, 19, 1},  {Owner::Plugin, 606, 310, 19, 1},
    {Owner::Plugin, 607, 127, 25, 1},  {Owner::Host, 201, 150, 21, 1},    {Owner::Host, 202, 150, 21, 1},
    {Owner::Host, 204, 110, 42, 2},    {Owner::Host, 206, 17, 34, 2},     {Owner::Host, 207, 150, 42, 2},
    {Owner::Host, 209, 150, 21, 1},    {Owner::Host, 210, 71, 42, 2},     {Owner::HostIcon, 16, 16, 16, 1},
    {Owner::HostIcon, 32, 32, 32, 1},  {Owner::HostIcon, 48, 48, 48, 1},
};

const BitmapSpec* tableEntry(const ImageCase& image)
{
    const auto table = bitmapTable();
    const auto found = std::find_if(table.begin(), table.end(), [&](const BitmapSpec& spec) {
        if (image.owner == Owner::HostIcon) {
            return spec.kind == ImageKind::Icon && spec.widthInPixels == image.id;
        }
        const Deliverable deliverable = image.owner == Owner::Plugin ? Deliverable::Plugin : Deliverable::Host;
        return spec.kind == ImageKind::Bitmap && spec.deliverable == deliverable && spec.id == image.id;
    });
    return found == table.end() ? nullptr : &*found;
}

class EveryImage : public testing::TestWithParam<ImageCase> {};

TEST_P(EveryImage, IsEmbeddedAsAPngOfItsSizeWithAPictureInEachStackedImage)
{
    const ImageCase& expected = GetParam();
    const std::span<const std::uint8_t> png = embeddedPng(expected.owner, expected.id);
    ASSERT_FALSE(png.empty()) << "not embedded";
    const DecodedImage image(png, expected.frames);
    ASSERT_TRUE(image.decoded());
    EXPECT_EQ(image.width(), expected.width);
    EXPECT_EQ(image.height(), expected.height);
    EXPECT_EQ(image.height() % expected.frames, 0);

    // Each stacked image is drawn: a frame left (nearly) transparent would show nothing in that
    // state. The sparsest pictures, a name and a rule on a transparent strip, cover about 5 %.
    for (int frame = 0; frame < expected.frames; ++frame) {
        const int opaque = pixelprobe::countPixels(image.surface(), image.frame(frame),
                                                   [](const pixelprobe::Rgba& c) { return c.a > 128; });
        EXPECT_GE(opaque, image.width() * image.frameHeight() / 50) << "frame " << frame;
    }

    const BitmapSpec* spec = tableEntry(expected);
    ASSERT_NE(spec, nullptr) << "missing from the bitmap table";
    EXPECT_EQ(spec->widthInPixels, expected.width);
    EXPECT_EQ(spec->heightInPixels, expected.height);
    EXPECT_EQ(spec->imageCount, expected.frames);
}

INSTANTIATE_TEST_SUITE_P(Bitmaps, EveryImage, testing::ValuesIn(kImages), caseName);

std::set<int> idsOf(std::span<const mivokit::EmbeddedPng> table)
{
    std::set<int> ids;
    for (const mivokit::EmbeddedPng& entry : table) {
        ids.insert(entry.id);
    }
    return ids;
}

TEST(EmbeddedTables, HoldExactlyTheImagesOfEachDeliverable)
{
    EXPECT_EQ(idsOf(mivoresources::pluginBitmaps()),
              (std::set<int>{100, 101, 102, 103, 104, 500, 601, 602, 603, 604, 605, 606, 607}));
    // 200, 203, 205 and 208 are shown by no view.
    EXPECT_EQ(idsOf(mivoresources::hostBitmaps()), (std::set<int>{201, 202, 204, 206, 207, 209, 210}));
    std::vector<int> iconSizes;
    for (const mivoresources::EmbeddedIcon& icon : mivoresources::hostIconImages()) {
        EXPECT_EQ(icon.id, 100);
        iconSizes.push_back(icon.sizeInPixels);
    }
    EXPECT_EQ(iconSizes, (std::vector<int>{16, 32, 48}));
    EXPECT_EQ(bitmapTable().size(), std::size(kImages));
}

// Registers a table in the kit for the length of a test.
class RegisteredTable {
public:
    RegisteredTable(std::span<const mivokit::EmbeddedPng> table, void (*registerTable)()) : table_(table)
    {
        registerTable();
    }
    ~RegisteredTable()
    {
        for (const mivokit::EmbeddedPng& entry : table_) {
            mivokit::unregisterBitmapResource(entry.id);
        }
    }
    RegisteredTable(const RegisteredTable&) = delete;
    RegisteredTable& operator=(const RegisteredTable&) = delete;

private:
    std::span<const mivokit::EmbeddedPng> table_;
};

struct KitCase : mivotest::NamedCase {
    std::span<const mivokit::EmbeddedPng> (*table)() noexcept;
    void (*registerTable)();
    int id;
    int width;
    int height;
};

class RegisteredImages : public testing::TestWithParam<KitCase> {};

TEST_P(RegisteredImages, AreFoundByTheKitUnderTheirIds)
{
    const KitCase& c = GetParam();
    {
        const RegisteredTable registered(c.table(), c.registerTable);
        const auto bitmap = mivokit::makeOwned<mivokit::CBitmap>(c.id);
        ASSERT_TRUE(bitmap->isLoaded());
        EXPECT_EQ(bitmap->getWidth(), c.width);
        EXPECT_EQ(bitmap->getHeight(), c.height);
    }
    EXPECT_FALSE(mivokit::makeOwned<mivokit::CBitmap>(c.id)->isLoaded()) << "still registered after the test";
}

INSTANTIATE_TEST_SUITE_P(
    Bitmaps, RegisteredImages,
    testing::Values(KitCase{"PluginBackground", &mivoresources::pluginBitmaps, &mivoresources::registerPluginBitmaps,
                            500, 454, 375},
                    KitCase{"HostButton", &mivoresources::hostBitmaps, &mivoresources::registerHostBitmaps, 204, 110, 42}),
    mivotest::CaseName());

} // namespace
