/*
 * Tests CSRVCtrlSetInterface, a registry of controls keyed by tag and walked in ascending tag
 * order by a cursor that rewind() resets and next() advances. CountedControl adds to the fixture's
 * deleted count when it is destroyed. That count lets the tests see when add(), releaseAll() or
 * the registry's destructor delete a control.
 */
#include "CSRVCtrlSetInterface.h"

#include "EditorTestSupport.h"

#include "CViewContainer.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

using editortest::CountedControl;

namespace {

// The tags next() hands out from the cursor to the end.
std::vector<std::int32_t> remainingTags(CSRVCtrlSetInterface& registry)
{
    // next() hands each tag back through its pointer argument and returns null once the end is
    // passed.
    std::vector<std::int32_t> tags;
    std::int32_t tag = 0;
    while (registry.next(&tag) != nullptr) {
        tags.push_back(tag);
    }
    return tags;
}

class ControlRegistry : public testing::Test {
protected:
    CountedControl* add(std::int32_t tag)
    {
        auto* control = new CountedControl(&deleted);
        registry.add(tag, control);
        return control;
    }

    int deleted = 0;
    CSRVCtrlSetInterface registry;
};

TEST_F(ControlRegistry, IteratesInAscendingTagOrderFromTheSmallestTag)
{
    // INT_MIN and INT_MAX are added out of order to check that the ordering holds at both ends of
    // the range.
    add(24);
    CountedControl* target = add(0);
    add(INT_MIN);
    add(INT_MAX);
    add(7);
    registry.rewind();
    std::int32_t tag = -1;
    EXPECT_NE(registry.next(&tag), nullptr);
    EXPECT_EQ(tag, INT_MIN);
    EXPECT_EQ(registry.next(&tag), target);
    EXPECT_EQ(tag, 0);
    EXPECT_EQ(remainingTags(registry), (std::vector<std::int32_t>{7, 24, INT_MAX}));

    registry.rewind();
    EXPECT_EQ(remainingTags(registry), (std::vector<std::int32_t>{INT_MIN, 0, 7, 24, INT_MAX}));
    // The registry's reference is the only one on the control.
    EXPECT_EQ(registry.find(7)->getReferenceCount(), 1);
    EXPECT_EQ(registry.find(8), nullptr);
}

TEST_F(ControlRegistry, ChangesBetweenStepsNeitherLoseTheCursorNorRepeatATag)
{
    add(1);
    add(2);
    add(3);
    registry.rewind();
    std::int32_t tag = 0;
    registry.next(&tag);
    registry.next(&tag); // 2 handed out
    add(2);              // replaced where the cursor last stood
    add(0);              // behind the cursor
    add(5);              // ahead of it
    // The cursor resumes after 2. The replaced 2 and the new 0 lie behind it and are skipped,
    // while 5 lies ahead and is handed out.
    EXPECT_EQ(remainingTags(registry), (std::vector<std::int32_t>{3, 5}));
    // The only deletion is the old control that stood under tag 2.
    EXPECT_EQ(deleted, 1);
}

TEST_F(ControlRegistry, AddingNullOnlyRemovesTheOldControl)
{
    add(4);
    registry.add(4, nullptr);
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(registry.find(4), nullptr);
    EXPECT_EQ(registry.size(), 0u);
}

TEST_F(ControlRegistry, ReleaseAllDeletesEveryControlWhateverElseHoldsIt)
{
    auto* panel = new mivokit::CViewContainer(mivokit::CRect(0, 0, 100, 100));
    CountedControl* shown = add(0);
    // The panel takes over this extra reference when the view is added, which makes the count 2
    // below.
    shown->remember(); // a reference for the panel, which takes it over
    panel->addView(shown);
    CountedControl* shared = add(3);
    shared->remember();
    shared->remember();
    add(9);
    ASSERT_EQ(shown->getReferenceCount(), 2);

    // shown holds 2 references and shared holds 3, yet all three controls are deleted.
    registry.releaseAll();
    EXPECT_EQ(deleted, 3);
    EXPECT_EQ(panel->getNbViews(), 0u) << "the control was taken out of the panel first";
    EXPECT_EQ(registry.size(), 0u);
    registry.rewind();
    // next accepts a null tag pointer when nothing is left.
    EXPECT_EQ(registry.next(nullptr), nullptr);
    panel->forget();
}

TEST(ControlRegistryLifetime, TheRegistryReleasesItsControlsWhenItGoes)
{
    int deleted = 0;
    {
        CSRVCtrlSetInterface registry;
        registry.add(1, new CountedControl(&deleted));
        registry.add(2, new CountedControl(&deleted));
    }
    // Leaving the scope destroys the registry, which deletes both controls.
    EXPECT_EQ(deleted, 2);
}

} // namespace
