/*
 * Checks rectangle arithmetic on edges. Right and bottom lie outside the rectangle, which makes
 * touching rectangles disjoint and zero-width ones empty. A table of cases builds a rectangle in a
 * lambda and compares all four edges with the expected ones. The remaining tests check size,
 * centre, containment, overlap and emptiness, including reversed rectangles before and after
 * `normalise`.
 */
#include "CRect.h"

#include "KitTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using mivokit::CPoint;
using mivokit::CRect;

namespace {

struct RectCase {
    std::string name;
    // A factory rather than a value, so each operation runs inside its own test case and shows up
    // under that case's name.
    std::function<CRect()> make;
    CRect expected;
};

class RectOperation : public testing::TestWithParam<RectCase> {};

TEST_P(RectOperation, GivesTheExpectedEdges)
{
    EXPECT_EQ(GetParam().make(), GetParam().expected);
}

// For example, inset (4, 0) on 10 to 215 gives 14 to 211. Two disjoint rectangles intersect to an
// empty one at the second rectangle's top-left, (20, 20). A rectangle with zero width adds nothing
// to a union, and a default rectangle united with another gives that other one.
INSTANTIATE_TEST_SUITE_P(
    CRect, RectOperation,
    testing::Values(
        RectCase{"OriginAndSize", [] { return CRect(CPoint(220, 10), CPoint(110, 21)); }, {220, 10, 330, 31}},
        RectCase{"NormaliseSwapsBothAxes", [] { return CRect(50, 40, 10, 20).normalise(); }, {10, 20, 50, 40}},
        RectCase{"NormaliseKeepsAnOrderedRect", [] { return CRect(1, 2, 3, 4).normalise(); }, {1, 2, 3, 4}},
        RectCase{"OffsetMovesAllEdges", [] { return CRect(0, 190, 454, 350).offset(5, -10); }, {5, 180, 459, 340}},
        RectCase{"MoveToKeepsTheSize", [] { return CRect(10, 10, 20, 30).moveTo({100, 0}); }, {100, 0, 110, 20}},
        RectCase{"InsetShrinksEachSide", [] { return CRect(10, 10, 215, 31).inset(4, 0); }, {14, 10, 211, 31}},
        RectCase{"NegativeInsetGrows", [] { return CRect(10, 10, 20, 20).inset(-2, -3); }, {8, 7, 22, 23}},
        RectCase{"SetWidthAndHeightKeepTopLeft", [] { return CRect(5, 6, 7, 8).setWidth(100).setHeight(50); },
                 {5, 6, 105, 56}},
        RectCase{"IntersectKeepsTheCommonPart", [] { return CRect(0, 0, 100, 100).intersect({50, 60, 150, 70}); },
                 {50, 60, 100, 70}},
        RectCase{"IntersectOfDisjointIsEmpty", [] { return CRect(0, 0, 10, 10).intersect({20, 20, 30, 30}); },
                 {20, 20, 20, 20}},
        RectCase{"UniteCoversBoth", [] { return CRect(0, 0, 10, 10).unite({20, 5, 30, 30}); }, {0, 0, 30, 30}},
        RectCase{"UniteWithEmptyAddsNothing", [] { return CRect(0, 0, 10, 10).unite({50, 50, 50, 80}); },
                 {0, 0, 10, 10}},
        RectCase{"EmptyUniteTakesTheOther", [] { return CRect().unite({3, 4, 5, 6}); }, {3, 4, 5, 6}}),
    [](const testing::TestParamInfo<RectCase>& info) { return info.param.name; });

TEST(CRectGeometry, SizeAndCentre)
{
    const CRect rect(30, 40, 180, 61);
    EXPECT_EQ(rect.getWidth(), 150);
    EXPECT_EQ(rect.getHeight(), 21);
    // The centre is ((30 + 180) / 2, (40 + 61) / 2), so y is 50.5.
    EXPECT_EQ(rect.getCenter(), CPoint(105, 50.5));
    EXPECT_EQ(rect.getSize(), CPoint(150, 21));
}

TEST(CRectGeometry, RightAndBottomEdgesLieOutside)
{
    const CRect rect(10, 20, 30, 40);
    EXPECT_TRUE(rect.pointInside({10, 20}));
    EXPECT_TRUE(rect.pointInside({29.9, 39.9}));
    // x = 30 is the right edge and lies outside, while 29.9 just inside counts.
    EXPECT_FALSE(rect.pointInside({30, 25}));
    EXPECT_FALSE(rect.pointInside({15, 40}));
    EXPECT_FALSE(rect.pointInside({9.9, 25}));
}

TEST(CRectGeometry, TouchingRectanglesDoNotOverlap)
{
    const CRect rect(0, 0, 10, 10);
    // Sharing only an edge is no overlap, but one common pixel at (9, 9) is.
    EXPECT_FALSE(rect.rectOverlap({10, 0, 20, 10}));
    EXPECT_FALSE(rect.rectOverlap({0, 10, 10, 20}));
    EXPECT_TRUE(rect.rectOverlap({9, 9, 20, 20}));
}

TEST(CRectGeometry, ReversedOrZeroSizedRectanglesAreEmpty)
{
    EXPECT_TRUE(CRect(10, 10, 10, 20).isEmpty());
    // Right 0 lies left of left 10, so the rectangle is empty and contains nothing until
    // `normalise` puts its edges in order.
    EXPECT_TRUE(CRect(10, 20, 0, 30).isEmpty());
    EXPECT_FALSE(CRect(10, 20, 0, 30).normalise().isEmpty());
    EXPECT_FALSE(CRect(10, 20, 0, 30).pointInside({5, 25}));
}

} // namespace
