/*
 * Checks SRDataObject, a typed multi-dimensional array whose elements are texts, doubles, complex
 * pairs or owned nested values. The tests build values with the scalar, shape and count
 * constructors, fill them through the typed element accessors or SetObject, and then check sizing,
 * default elements, equality, deep copy and FreeElements. Several tests build chains 100000 levels
 * deep, which copying, comparing and freeing must handle without taking one stack frame per level.
 */
#include "SRDataObject.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <new>

namespace
{
using Dimensions = SRDataObject::Dimensions;

TEST(SRDataObject, ScalarConstructorsMakeOneElementArrays)
{
    // A scalar constructor yields shape {1} with its one element already written, so the fill
    // cursor starts at 1 rather than 0.
    const SRDataObject number(2205.0);
    EXPECT_EQ(number.GetDimensions(), Dimensions{1});
    EXPECT_EQ(number.GetType(), SRDataTypeDouble);
    EXPECT_EQ(number.Doubles()[0], 2205.0);
    EXPECT_EQ(number.GetFillCursor(), 1u);
    EXPECT_TRUE(number.IsScalarDouble());

    const SRDataObject text("Normal");
    EXPECT_EQ(text.GetType(), SRDataTypeString);
    EXPECT_EQ(text.Strings()[0], "Normal");
    EXPECT_FALSE(text.IsScalarDouble());
    // The C string and std::string constructors must build equal values.
    EXPECT_EQ(text, SRDataObject(std::string("Normal")));
}

// One shape case: the dimensions, the element count expected as their product, and whether the
// value should report empty.
struct SizingCase
{
    const char* name;
    Dimensions dimensions;
    std::uint64_t count;
    bool empty;
};

// Printing a case as its name keeps gtest failure messages readable instead of dumping raw bytes.
std::ostream& operator<<(std::ostream& out, const SizingCase& testCase)
{
    return out << testCase.name;
}


class SRDataObjectSizing : public testing::TestWithParam<SizingCase>
{
};

TEST_P(SRDataObjectSizing, CountIsTheProductOfTheDimensions)
{
    // Every listed type code must size the same shape identically, so count and emptiness depend
    // on the dimensions alone. A freshly sized value has filled nothing, so its cursor is 0.
    for (int type : {1, 2, 3, 4, 7})
    {
        const SRDataObject value(GetParam().dimensions, type);
        EXPECT_EQ(value.GetElementCount(), GetParam().count) << "type " << type;
        EXPECT_EQ(value.IsEmpty(), GetParam().empty) << "type " << type;
        EXPECT_EQ(value.GetFillCursor(), 0u);
    }
}

// An empty dimension list counts as 0 elements, not 1. A single zero anywhere, as in {4, 0, 2},
// makes the whole product 0.
INSTANTIATE_TEST_SUITE_P(Shapes, SRDataObjectSizing,
                         testing::Values(SizingCase{"NoDimensions", {}, 0, true},
                                         SizingCase{"ZeroDimension", {0}, 0, true},
                                         SizingCase{"OneElement", {1}, 1, false},
                                         SizingCase{"TwoByThree", {2, 3}, 6, false},
                                         SizingCase{"ZeroInside", {4, 0, 2}, 0, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SRDataObject, SizedElementsHaveTheirDefaultValues)
{
    SRDataObject texts(Dimensions{3}, SRDataTypeString);
    SRDataObject numbers(Dimensions{3}, SRDataTypeDouble);
    SRDataObject complexes(Dimensions{3}, SRDataTypeComplex);
    SRDataObject nested(Dimensions{3}, SRDataTypeObject);
    // Each typed accessor must already hold default elements: empty texts, zero doubles, zero
    // complex parts and null nested pointers.
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_TRUE(texts.Strings()[i].empty());
        EXPECT_EQ(numbers.Doubles()[i], 0.0);
        EXPECT_EQ(complexes.Complexes()[i].real, 0.0);
        EXPECT_EQ(complexes.Complexes()[i].imaginary, 0.0);
        EXPECT_EQ(nested.Objects()[i], nullptr);
    }
}

TEST(SRDataObject, CountConstructorOfZeroIsTheEmptyArray)
{
    // The uint64_t count constructor builds a one-dimensional shape, so a count of 0 gives
    // dimensions {0}.
    const SRDataObject empty(std::uint64_t{0}, SRDataTypeDouble);
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_EQ(empty.GetDimensions(), Dimensions{0});
    EXPECT_EQ(empty, SRDataObject(Dimensions{0}, SRDataTypeDouble));
}

TEST(SRDataObject, ImpossibleShapesThrowTheAllocationError)
{
    // A negative dimension and the product 2^40 × 2^40 = 2^80, which no 64-bit count can hold,
    // must both surface as std::bad_alloc.
    EXPECT_THROW(SRDataObject(Dimensions{-1}, SRDataTypeDouble), std::bad_alloc);
    EXPECT_THROW(SRDataObject(Dimensions{1LL << 40, 1LL << 40}, SRDataTypeDouble), std::bad_alloc);
}

TEST(SRDataObjectEquality, ComparesTypeShapeAndEveryElement)
{
    SRDataObject a(Dimensions{2}, SRDataTypeString);
    a.Strings()[0] = "x";
    a.Strings()[1] = "y";
    SRDataObject sameTextsOtherShape(Dimensions{2, 1}, SRDataTypeString);
    sameTextsOtherShape.Strings()[0] = "x";
    sameTextsOtherShape.Strings()[1] = "y";
    // The same two texts in shapes {2} and {2, 1} still differ, so equality compares dimensions
    // and not only the element count.
    EXPECT_NE(a, sameTextsOtherShape);

    SRDataObject b(a);
    EXPECT_EQ(a, b);
    // Inequality here shows that texts compare over their full std::string length, not up to the
    // first zero byte.
    b.Strings()[1] = std::string("y\0z", 3); // same C string, different length
    EXPECT_NE(a, b);

    // A double and a text differ by type, even when the text reads like the number.
    EXPECT_NE(SRDataObject(1.0), SRDataObject("1"));
}

TEST(SRDataObjectEquality, FollowsFloatingPointEquality)
{
    // Elements compare with ==, so NaN never equals itself, and 0.0 equals -0.0 although their
    // sign bits differ.
    EXPECT_NE(SRDataObject(std::nan("")), SRDataObject(std::nan("")));
    EXPECT_EQ(SRDataObject(0.0), SRDataObject(-0.0));

    SRDataObject c1(Dimensions{1}, SRDataTypeComplex);
    SRDataObject c2(Dimensions{1}, SRDataTypeComplex);
    c1.Complexes()[0] = {1.0, 2.0};
    c2.Complexes()[0] = {1.0, 2.5};
    // Complex elements are equal only when both the real and the imaginary parts match.
    EXPECT_NE(c1, c2);
    c2.Complexes()[0].imaginary = 2.0;
    EXPECT_EQ(c1, c2);
}

TEST(SRDataObjectEquality, UnknownTypeCodesWithEqualShapesAreEqual)
{
    // For a type code with no known element storage, type and shape alone decide equality.
    EXPECT_EQ(SRDataObject(Dimensions{3}, 9), SRDataObject(Dimensions{3}, 9));
    EXPECT_NE(SRDataObject(Dimensions{3}, 9), SRDataObject(Dimensions{2}, 9));
}

TEST(SRDataObjectEquality, NestedElementsCompareRecursivelyAndByPresence)
{
    SRDataObject a(Dimensions{2}, SRDataTypeObject);
    SRDataObject b(Dimensions{2}, SRDataTypeObject);
    EXPECT_EQ(a, b); // both absent

    // SetObject takes ownership of the raw pointer, and the array frees it later.
    a.SetObject(0, new SRDataObject(1.0));
    EXPECT_NE(a, b); // present in one only
    b.SetObject(0, new SRDataObject(1.0));
    EXPECT_EQ(a, b);
    b.SetObject(0, new SRDataObject(2.0)); // replaces (and frees) the old element
    EXPECT_NE(a, b);
}

TEST(SRDataObject, CopyOfNestedValuesIsDeepAndIndependent)
{
    SRDataObject inner(Dimensions{2}, SRDataTypeObject);
    inner.SetObject(0, new SRDataObject("leaf"));
    SRDataObject outer(Dimensions{3}, SRDataTypeObject);
    outer.SetObject(0, new SRDataObject(inner));
    outer.SetObject(2, new SRDataObject(5.0));

    // The copy duplicates every nested level, so element pointers differ while contents match. The
    // absent element 1 stays null, and the fill cursor of 3 is kept.
    SRDataObject copy(outer);
    EXPECT_EQ(copy, outer);
    EXPECT_EQ(copy.GetFillCursor(), 3u);
    ASSERT_NE(copy.Objects()[0], outer.Objects()[0]);
    EXPECT_EQ(copy.Objects()[1], nullptr);

    // Writing through the copy's nested pointers must leave the original's leaf intact, which
    // shows that no level is shared.
    copy.Objects()[0]->Objects()[0]->Strings()[0] = "changed";
    EXPECT_EQ(outer.Objects()[0]->Objects()[0]->Strings()[0], "leaf");
    EXPECT_NE(copy, outer);

    // Copy assignment onto a scalar replaces its type and shape with those of the source.
    SRDataObject assigned(1.0);
    assigned = outer;
    EXPECT_EQ(assigned, outer);
}

// A chain of values, each the single nested element of the one before, built
// by hand (no reader involved), with the number leaf at the bottom.
std::unique_ptr<SRDataObject> nestedChain(int depth, double leaf)
{
    // Level 1 is outer itself, so depth 1 puts the leaf directly in outer's element 0, and depth d
    // gives d object levels above the leaf.
    auto outer = std::make_unique<SRDataObject>(Dimensions{1}, SRDataTypeObject);
    SRDataObject* level = outer.get();
    for (int i = 1; i < depth; ++i)
    {
        auto* next = new SRDataObject(Dimensions{1}, SRDataTypeObject);
        // SetObject takes ownership, so only outer needs a unique_ptr, and releasing it frees the
        // whole chain.
        level->SetObject(0, next);
        level = next;
    }
    level->SetObject(0, new SRDataObject(leaf));
    return outer;
}

const SRDataObject& innermost(const SRDataObject& value)
{
    // Follows element 0 down until a level is not of object type. Every object level on the way
    // must have element 0 set.
    const SRDataObject* level = &value;
    while (level->GetType() == SRDataTypeObject)
        level = level->Objects()[0];
    return *level;
}

TEST(SRDataObject, ArbitrarilyDeepValuesCopyCompareAndFreeWithoutRecursion)
{
    // Far deeper than any call stack would take one frame per level.
    constexpr int kDepth = 100000;
    auto original = nestedChain(kDepth, 1.5);

    SRDataObject copy(*original);
    EXPECT_EQ(innermost(copy).Doubles()[0], 1.5);
    // Different leaf addresses show that the copy built its own 100000 levels.
    EXPECT_NE(&innermost(copy), &innermost(*original));
    EXPECT_EQ(copy, *original);
    EXPECT_EQ(copy.GetFillCursor(), 1u);

    auto differentLeaf = nestedChain(kDepth, 2.5);
    // A different leaf and a chain one level shorter must both compare unequal, so equality
    // reaches the bottom of both chains.
    EXPECT_NE(copy, *differentLeaf);
    auto shorter = nestedChain(kDepth - 1, 1.5);
    EXPECT_NE(copy, *shorter);

    SRDataObject assigned(0.0);
    assigned = *differentLeaf;
    EXPECT_EQ(assigned, *differentLeaf);
    // FreeElements drops the nested chain but keeps the outer shape {1}.
    assigned.FreeElements();
    EXPECT_EQ(assigned.GetDimensions(), Dimensions{1});

    // Destroying both originals frees two deep chains, and the copy's leaf must still read 1.5
    // afterwards.
    original.reset();
    differentLeaf.reset();
    EXPECT_EQ(innermost(copy).Doubles()[0], 1.5);
}

TEST(SRDataObject, FreeingAWideNestedValueKeepsItsOwnShape)
{
    SRDataObject tree(Dimensions{2, 2}, SRDataTypeObject);
    tree.SetObject(0, nestedChain(3, 1.0).release());
    tree.SetObject(3, new SRDataObject("leaf"));
    // SetFillCursor(4) marks all four cells of the 2x2 tree as filled. FreeElements must free the
    // nested chain and the text while leaving the shape, the type and that cursor as they were.
    tree.SetFillCursor(4);
    tree.FreeElements();
    EXPECT_EQ(tree.GetDimensions(), (Dimensions{2, 2}));
    EXPECT_EQ(tree.GetType(), SRDataTypeObject);
    EXPECT_EQ(tree.GetFillCursor(), 4u);
}
} // namespace
