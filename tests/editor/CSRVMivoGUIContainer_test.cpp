/*
 * Checks the product's bitmap container against the kit's resource table, which the plug-in's
 * bitmaps are registered into before each container is built. After loadAll, thirteen bitmaps are
 * expected at fixed pixel sizes, each with a reference count of 1, along with a result of 0 and a
 * set all-loaded flag. A parametrized test unregisters one id first and checks that only that
 * bitmap is absent, that the flag drops, and that the result changes only when the last id is
 * missing. Two more tests pin the fourteen layout rectangles and the base class's all-zero
 * rectangle.
 */
#include "CSRVMivoGUIContainer.h"

#include "EditorTestSupport.h"
#include "KitTestSupport.h"
#include "NamedCase.h"

#include "BitmapResources.h"
#include "CBitmap.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Pairs a resource id with the width and height its loaded bitmap must have.
struct BitmapSize {
    std::int32_t id;
    int width;
    int height;
};

// The sizes the editor's layout relies on.
const std::vector<BitmapSize> kProductBitmaps = {
    {100, 110, 21}, {101, 110, 21}, {102, 110, 21}, {103, 110, 21},  {104, 25, 100},  {500, 454, 375}, {601, 307, 154},
    {602, 190, 16}, {603, 190, 16}, {604, 112, 32}, {605, 310, 19}, {606, 310, 19}, {607, 127, 25},
};

TEST(ProductContainer, LoadAllLoadsTheThirteenBitmapsAtTheSizesTheLayoutNeeds)
{
    editortest::registerProductBitmaps();
    CSRVMivoGUIContainer container;
    EXPECT_EQ(container.getConfiguration(), 0);
    EXPECT_EQ(container.loadAll(), 0);
    EXPECT_TRUE(container.allBitmapsLoaded());
    for (const BitmapSize& expected : kProductBitmaps) {
        const mivokit::CBitmap* bitmap = container.findBitmap(expected.id);
        ASSERT_NE(bitmap, nullptr) << expected.id;
        EXPECT_EQ(bitmap->getWidth(), expected.width) << expected.id;
        EXPECT_EQ(bitmap->getHeight(), expected.height) << expected.id;
        // Exactly one reference per bitmap is expected right after loading.
        EXPECT_EQ(bitmap->getReferenceCount(), 1) << expected.id;
    }
    // 605 + 3 is 608, an id that is not in the list, so the lookup must give nullptr rather than
    // some other bitmap.
    EXPECT_EQ(container.findBitmap(605 + 3), nullptr);
}

struct MissingCase : mivotest::NamedCase {
    std::int32_t missingId;
    std::int32_t expectedResult; // loadAll passes on the result of the last bitmap only
};

class ProductContainerMissing : public testing::TestWithParam<MissingCase> {};

TEST_P(ProductContainerMissing, AMissingBitmapShowsInTheFlagAndTheResultOnlyWhenLast)
{
    editortest::registerProductBitmaps();
    const MissingCase& c = GetParam();
    // The resource is removed before the container exists, so that bitmap's load inside loadAll
    // fails.
    mivokit::unregisterBitmapResource(c.missingId);
    CSRVMivoGUIContainer container;
    const std::int32_t result = container.loadAll();
    // The table is whole again before any check runs, so the tests that follow find all thirteen
    // entries.
    editortest::registerProductBitmaps();

    EXPECT_EQ(result, c.expectedResult);
    EXPECT_FALSE(container.allBitmapsLoaded());
    EXPECT_EQ(container.findBitmap(c.missingId), nullptr);
    for (const BitmapSize& other : kProductBitmaps) {
        if (other.id != c.missingId) {
            EXPECT_NE(container.findBitmap(other.id), nullptr) << other.id;
        }
    }
}

// Per the expectations, a missing 100 (first) or 500 (middle) leaves the result 0, and only a
// missing 607, the last id, makes it 1.
INSTANTIATE_TEST_SUITE_P(ProductContainer, ProductContainerMissing,
                         testing::Values(MissingCase{{"FirstOfTheList"}, 100, 0},
                                         MissingCase{{"Background"}, 500, 0},
                                         MissingCase{{"LastOfTheList"}, 607, 1}),
                         mivotest::CaseName());

TEST(ProductContainer, LayoutTableHoldsTheFourteenEntries)
{
    const CSRVMivoGUIContainer container;
    const std::vector<GeometryRect> expected = {
        {884, 83, 0, 0},  {250, 2, 0, 0},   {0, 15, 98, 16},  {102, 12, 0, 0},   {218, 15, 113, 16},
        {335, 12, 0, 0},  {0, 32, 0, 0},    {0, 190, 454, 160}, {15, 25, 0, 0}, {124, 26, 0, 0},
        {25, 8, 100, 22}, {335, 8, 100, 22}, {160, 6, 0, 0},   {280, 6, 0, 0},
    };
    // Entries 0 to 13 are compared in order, each as {x, y, width, height} as the stream operator
    // prints them.
    for (std::int32_t entry = 0; entry < 14; ++entry) {
        EXPECT_EQ(container.getLayoutRect(entry), expected[static_cast<std::size_t>(entry)]) << "entry " << entry;
    }
}

// A container without a layout table of its own.
class BareContainer : public CSRVGUIContainerInterface {
public:
    std::int32_t loadAll() override { return 0; }
};

TEST(ContainerBase, WithoutALayoutTableEveryEntryIsZero)
{
    const BareContainer container;
    // BareContainer overrides only loadAll, so getLayoutRect comes from the base class and gives a
    // default GeometryRect for any entry, here 7.
    EXPECT_EQ(container.getLayoutRect(7), (GeometryRect{}));
}

} // namespace
