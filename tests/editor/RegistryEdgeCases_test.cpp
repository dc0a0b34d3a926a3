// The edge cases of the control and bitmap registries, each run on a fresh pair of registries.

#include "CSRVCtrlSetInterface.h"
#include "CSRVMivoGUIContainer.h"

#include "EditorTestSupport.h"
#include "NamedCase.h"

#include "CBitmap.h"

#include <gtest/gtest.h>

#include <functional>

using editortest::CountedControl;

namespace {

// Built inside the test body, so each parameterized case starts from empty registries.
struct Registries {
    CSRVCtrlSetInterface controls;
    CSRVMivoGUIContainer bitmaps;
};

struct EdgeCase : mivotest::NamedCase {
    std::function<void(Registries&)> check;
};

class RegistryEdgeCase : public testing::TestWithParam<EdgeCase> {
protected:
    // Registered before each case so that id 500 can load; the missing-resource case relies on 999
    // not being registered.
    void SetUp() override { editortest::registerProductBitmaps(); }
};

TEST_P(RegistryEdgeCase, Holds)
{
    Registries registries;
    GetParam().check(registries);
}

void loadingAnIdTwiceReplacesTheFirstBitmapAndReleasesIt(Registries& r)
{
    ASSERT_EQ(r.bitmaps.loadBitmap(500, false), 0);
    mivokit::CBitmap* first = r.bitmaps.findBitmap(500);
    ASSERT_NE(first, nullptr);
    first->remember(); // the test's own reference shows what the registry gives back
    EXPECT_EQ(first->getReferenceCount(), 2);

    // Loading 500 again puts a new bitmap in place of the first and drops the registry's reference
    // to it, leaving only the test's, which the test releases at the end.
    EXPECT_EQ(r.bitmaps.loadBitmap(500, false), 0);
    mivokit::CBitmap* second = r.bitmaps.findBitmap(500);
    EXPECT_NE(second, first);
    EXPECT_EQ(second->getWidth(), 454);
    EXPECT_EQ(first->getReferenceCount(), 1) << "the registry let go of the first bitmap";
    first->forget();
}

void layoutEntry14IsAllZeros(Registries& r)
{
    // Entry 14 and a negative index both answer an all-zero rectangle rather than failing.
    EXPECT_EQ(r.bitmaps.getLayoutRect(14), (GeometryRect{0, 0, 0, 0}));
    EXPECT_EQ(r.bitmaps.getLayoutRect(-1), (GeometryRect{0, 0, 0, 0}));
}

void nextAfterTheLastControlReturnsNullAndLeavesTheTag(Registries& r)
{
    int deleted = 0;
    r.controls.add(5, new CountedControl(&deleted));
    r.controls.rewind();
    std::int32_t tag = -1;
    ASSERT_NE(r.controls.next(&tag), nullptr);
    EXPECT_EQ(tag, 5);
    // A sentinel value shows that a failed next leaves the tag unwritten.
    tag = 1234;
    EXPECT_EQ(r.controls.next(&tag), nullptr);
    EXPECT_EQ(tag, 1234);
    EXPECT_EQ(r.controls.next(&tag), nullptr) << "stays at the end";
    EXPECT_EQ(tag, 1234);
}

void addOnAUsedTagReleasesTheOldControl(Registries& r)
{
    int deletedOld = 0;
    int deletedNew = 0;
    auto* old = new CountedControl(&deletedOld);
    r.controls.add(3, old);
    auto* replacement = new CountedControl(&deletedNew);
    r.controls.add(3, replacement);
    EXPECT_EQ(deletedOld, 1) << "the registry held the old control's only reference";
    EXPECT_EQ(r.controls.find(3), replacement);
    EXPECT_EQ(replacement->getReferenceCount(), 1) << "the caller's reference is taken over, none added";
    EXPECT_EQ(r.controls.size(), 1u);
    // releaseAll drops the replacement's only reference, so its destructor runs once.
    r.controls.releaseAll();
    EXPECT_EQ(deletedNew, 1);
}

void aMissingResourceWithoutFoldersFailsAtOnce(Registries& r)
{
    // With no search folders and no scale factors there is nowhere else to look, so a missing id
    // fails on the first try with 1.
    ASSERT_TRUE(r.bitmaps.getSearchFolders().empty());
    ASSERT_TRUE(r.bitmaps.getScaleFactors().empty());
    EXPECT_TRUE(r.bitmaps.allBitmapsLoaded());
    EXPECT_EQ(r.bitmaps.loadBitmap(999, false), 1);
    // Once any load fails, allBitmapsLoaded stays false; the later success on 500 does not reset
    // it.
    EXPECT_FALSE(r.bitmaps.allBitmapsLoaded());
    EXPECT_EQ(r.bitmaps.findBitmap(999), nullptr);

    EXPECT_EQ(r.bitmaps.loadBitmap(500, false), 0);
    EXPECT_FALSE(r.bitmaps.allBitmapsLoaded()) << "a later success does not undo the failure";
}

INSTANTIATE_TEST_SUITE_P(
    Registries, RegistryEdgeCase,
    testing::Values(EdgeCase{{"LoadingAnIdTwiceReplacesTheFirstBitmapAndReleasesIt"},
                             loadingAnIdTwiceReplacesTheFirstBitmapAndReleasesIt},
                    EdgeCase{{"LayoutEntry14IsAllZeros"}, layoutEntry14IsAllZeros},
                    EdgeCase{{"NextAfterTheLastControlReturnsNullAndLeavesTheTag"},
                             nextAfterTheLastControlReturnsNullAndLeavesTheTag},
                    EdgeCase{{"AddOnAUsedTagReleasesTheOldControl"}, addOnAUsedTagReleasesTheOldControl},
                    EdgeCase{{"AMissingResourceWithoutFoldersFailsAtOnce"}, aMissingResourceWithoutFoldersFailsAtOnce}),
    mivotest::CaseName());

} // namespace
