/*
 * Tests the reference count shared by the kit's objects: a new object starts with one reference,
 * owned by its maker, remember() and forget() raise and lower it, and reaching zero deletes the
 * object. Tracked counts its own destruction through a pointer to the test's local int, which is
 * how each test sees the moment of deletion. The SharedPointer tests show that building or copying
 * from a pointer adds a reference, that moving and adopt() do not, and that assignment or reset()
 * releases the object held before.
 */
#include "ReferenceCounted.h"

#include <gtest/gtest.h>

using mivokit::makeOwned;
using mivokit::ReferenceCounted;
using mivokit::SharedPointer;

namespace {

// Reports its destruction to the test.
class Tracked : public ReferenceCounted {
public:
    // The int pointed to must outlive the object, since the destructor writes to it.
    explicit Tracked(int* destroyed) : destroyed_(destroyed) {}
    ~Tracked() override { ++*destroyed_; }

private:
    int* destroyed_;
};

TEST(ReferenceCounted, TheMakerHoldsTheFirstReference)
{
    int destroyed = 0;
    auto* object = new Tracked(&destroyed);
    EXPECT_EQ(object->getReferenceCount(), 1);
    object->remember();
    object->remember();
    EXPECT_EQ(object->getReferenceCount(), 3);
    object->forget();
    object->forget();
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(object->getReferenceCount(), 1);
    object->forget();
    EXPECT_EQ(destroyed, 1);
}

TEST(ReferenceCounted, ReleasingByTheCountDeletesWhateverElseHoldsIt)
{
    int destroyed = 0;
    auto* object = new Tracked(&destroyed);
    object->remember();
    object->remember();
    // An owner that releases "completely" gives back as many references as the count reads.
    for (auto count = object->getReferenceCount(); count > 0; --count) {
        object->forget();
    }
    EXPECT_EQ(destroyed, 1);
}

TEST(ReferenceCounted, ACopyStartsWithItsOwnSingleReference)
{
    int destroyed = 0;
    auto* original = new Tracked(&destroyed);
    original->remember();
    // The copy constructor gives the copy a fresh count of one instead of copying the original's
    // count of two.
    auto* copy = new Tracked(*original);
    EXPECT_EQ(copy->getReferenceCount(), 1);
    EXPECT_EQ(original->getReferenceCount(), 2);
    copy->forget();
    EXPECT_EQ(destroyed, 1);
    original->forget();
    original->forget();
    EXPECT_EQ(destroyed, 2);
}

TEST(SharedPointer, SharingAddsAReferenceAndAdoptingDoesNot)
{
    int destroyed = 0;
    auto* object = new Tracked(&destroyed);
    {
        SharedPointer<Tracked> shared(object);
        EXPECT_EQ(object->getReferenceCount(), 2);
        SharedPointer<Tracked> copy = shared;
        EXPECT_EQ(object->getReferenceCount(), 3);
        // A move hands the reference over, so the count stays at 3 and the source is left empty.
        SharedPointer<Tracked> moved = std::move(copy);
        EXPECT_FALSE(copy);
        EXPECT_EQ(object->getReferenceCount(), 3);
    }
    EXPECT_EQ(object->getReferenceCount(), 1);
    {
        // adopt() takes over the maker's reference, so leaving this scope drops the count to zero
        // and deletes the object.
        auto adopted = SharedPointer<Tracked>::adopt(object);
        EXPECT_EQ(object->getReferenceCount(), 1);
    }
    EXPECT_EQ(destroyed, 1);
}

TEST(SharedPointer, AssignmentReleasesTheObjectHeldBefore)
{
    int destroyedFirst = 0;
    int destroyedSecond = 0;
    auto first = makeOwned<Tracked>(&destroyedFirst);
    auto second = makeOwned<Tracked>(&destroyedSecond);
    // first held the only reference to its own object, so this assignment deletes that object.
    first = second;
    EXPECT_EQ(destroyedFirst, 1);
    EXPECT_EQ(second->getReferenceCount(), 2);
    auto& sameOne = first;
    first = sameOne; // self-assignment keeps the object
    EXPECT_EQ(second->getReferenceCount(), 2);
    first.reset();
    second.reset();
    EXPECT_EQ(destroyedSecond, 1);
}

} // namespace
