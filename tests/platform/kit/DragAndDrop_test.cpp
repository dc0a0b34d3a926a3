/*
 * Tests drag-and-drop delivery through the simulated platform. DropContainer records each
 * drop-target call, the point it received and the file paths of a drop. It answers every enter and
 * move with the operation it was built with. The tests nest targets and cover views, drive enter,
 * move, drop and leave, and check which target heard which call. The last test checks DataPackage
 * items, including an index past the end.
 */
#include "ViewTestSupport.h"

#include "DataPackage.h"
#include "IDropTarget.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using kittest::FrameFixture;
using kittest::SolidView;
using mivokit::CColor;
using mivokit::CPoint;
using mivokit::CRect;
using mivokit::CViewContainer;
using mivokit::DataPackage;
using mivokit::DragEventData;
using mivokit::DragOperation;
using mivokit::IDataPackage;

namespace {

// A container that takes drops, as the main window's drop container does: it records every call,
// and reads the file paths of what is dropped.
class DropContainer : public CViewContainer, public mivokit::IDropTarget {
public:
    // The answer is fixed for the container's whole life.
    DropContainer(const CRect& size, DragOperation answer) : CViewContainer(size), answer_(answer) {}

    DragOperation onDragEnter(const DragEventData& data) override
    {
        calls.push_back("enter");
        points.push_back(data.where);
        // The returned operation is what the platform call reports back to the test.
        return answer_;
    }
    DragOperation onDragMove(const DragEventData& data) override
    {
        calls.push_back("move");
        points.push_back(data.where);
        return answer_;
    }
    void onDragLeave(const DragEventData&) override { calls.push_back("leave"); }
    bool onDrop(const DragEventData& data) override
    {
        calls.push_back("drop");
        points.push_back(data.where);
        // Visits every item by index, up to getCount.
        for (std::uint32_t index = 0; index < data.data->getCount(); ++index) {
            const IDataPackage::Item item = data.data->getItem(index);
            // Only file-path items are kept. The null check skips items whose bytes have no data,
            // which is how an error item looks in the DataPackage test.
            if (item.type == IDataPackage::Type::FilePath && item.bytes.data() != nullptr) {
                // Appends, so paths from an earlier drop stay in the list.
                paths.emplace_back(item.bytes);
            }
        }
        // The drop counts as taken when at least one path has been collected, including any from
        // earlier drops.
        return !paths.empty();
    }

    std::vector<std::string> calls;
    std::vector<CPoint> points;
    std::vector<std::string> paths;

private:
    DragOperation answer_;
};

constexpr CColor kButton(200, 0, 0);

class DragAndDrop : public FrameFixture {
protected:
    DropContainer* addTarget(const CRect& size, DragOperation answer, CViewContainer* parent = nullptr)
    {
        auto* target = new DropContainer(size, answer);
        (parent != nullptr ? parent : frame)->addView(target);
        return target;
    }
    DataPackage twoFiles()
    {
        // Three items, two of them file paths, with text between them that the drop must skip.
        DataPackage package;
        package.addFilePath("/tmp/first take.wav");
        package.addText("not a path");
        package.addFilePath("/tmp/b\xff.wav"); // file names are bytes, not always UTF-8
        return package;
    }
};

// The container takes the drag over one of its buttons too: a button is no drop target, so the
// deepest target under the point is the container around it.
TEST_F(DragAndDrop, ADropTargetContainerGetsEnterMoveAndDropWithTheFilePaths)
{
    DropContainer* target = addTarget(CRect(10, 10, 190, 90), DragOperation::Move);
    // A solid view inside the target, under the enter point; it is no drop target, so the enter
    // still goes to the container.
    addSolid(CRect(10, 10, 60, 40), kButton, target);
    const DataPackage package = twoFiles();

    EXPECT_EQ(platform().dragEnter(CPoint(30, 30), &package), DragOperation::Move);
    EXPECT_EQ(platform().dragMove(CPoint(100, 50), &package), DragOperation::Move);
    EXPECT_TRUE(platform().drop(CPoint(100, 50), &package));

    EXPECT_EQ(target->calls, (std::vector<std::string>{"enter", "move", "drop"}));
    EXPECT_EQ(target->points, (std::vector<CPoint>{{30, 30}, {100, 50}, {100, 50}})) << "in the frame's coordinates, its parent's";
    // The text item is absent; only the two file paths remain, in order.
    EXPECT_EQ(target->paths, (std::vector<std::string>{"/tmp/first take.wav", "/tmp/b\xff.wav"}));
}

TEST_F(DragAndDrop, ARefusingTargetAnswersNoneAndGetsNoDrop)
{
    DropContainer* target = addTarget(CRect(10, 10, 190, 90), DragOperation::None);
    const DataPackage package = twoFiles();
    // Answering None to enter and move leads to a refused drop, and the target hears leave
    // instead.
    EXPECT_EQ(platform().dragEnter(CPoint(30, 30), &package), DragOperation::None);
    EXPECT_EQ(platform().dragMove(CPoint(40, 30), &package), DragOperation::None);
    EXPECT_FALSE(platform().drop(CPoint(40, 30), &package));
    EXPECT_EQ(target->calls, (std::vector<std::string>{"enter", "move", "leave"}));
    EXPECT_TRUE(target->paths.empty());
}

TEST_F(DragAndDrop, MovingFromOneTargetToAnotherLeavesTheFirstAndEntersTheSecond)
{
    DropContainer* outer = addTarget(CRect(0, 0, 200, 100), DragOperation::Copy);
    // The inner target covers 100 to 180 by 20 to 80 inside the outer one.
    DropContainer* inner = addTarget(CRect(100, 20, 180, 80), DragOperation::Move, outer);
    const DataPackage package = twoFiles();

    // (20, 20) lies only in the outer target, so its Copy is the answer.
    EXPECT_EQ(platform().dragEnter(CPoint(20, 20), &package), DragOperation::Copy);
    // Moving into the inner target sends leave to the outer one and enter, not move, to the inner
    // one, which answers Move.
    EXPECT_EQ(platform().dragMove(CPoint(120, 40), &package), DragOperation::Move);
    EXPECT_TRUE(platform().drop(CPoint(120, 40), &package));
    EXPECT_EQ(outer->calls, (std::vector<std::string>{"enter", "leave"}));
    EXPECT_EQ(inner->calls, (std::vector<std::string>{"enter", "drop"}));
    EXPECT_EQ(inner->points.back(), CPoint(120, 40)) << "the inner target's parent is the outer one, at (0, 0)";
}

TEST_F(DragAndDrop, ADragLeavingTheFrameLeavesTheTarget)
{
    DropContainer* target = addTarget(CRect(0, 0, 200, 100), DragOperation::Copy);
    const DataPackage package = twoFiles();
    platform().dragEnter(CPoint(20, 20), &package);
    // A leave from the frame carries no point and still reaches the entered target.
    platform().dragLeave(&package);
    EXPECT_EQ(target->calls, (std::vector<std::string>{"enter", "leave"}));
}

TEST_F(DragAndDrop, WithoutATargetUnderThePointerNothingIsAccepted)
{
    addTarget(CRect(0, 0, 50, 50), DragOperation::Copy);
    SolidView* cover = addSolid(CRect(0, 0, 200, 100), kButton);
    const DataPackage package = twoFiles();
    // The solid view was added after the target and lies above it, so nothing accepts.
    EXPECT_EQ(platform().dragEnter(CPoint(20, 20), &package), DragOperation::None) << "covered by a view above it";
    cover->setMouseEnabled(false);
    // With mouse input off the cover is passed over, and the target below answers Copy.
    EXPECT_EQ(platform().dragMove(CPoint(20, 20), &package), DragOperation::Copy) << "a view without mouse input covers nothing";
    // (120, 20) lies outside the 50 by 50 target, over the disabled cover alone.
    EXPECT_EQ(platform().dragMove(CPoint(120, 20), &package), DragOperation::None);
    EXPECT_FALSE(platform().drop(CPoint(120, 20), &package));
}

TEST(DataPackage, ItemsKeepTheirTypeAndBytesAndAnIndexPastTheEndIsAnError)
{
    DataPackage package;
    package.addFilePath("/a");
    package.addText("text");
    package.addBinary(std::string("\0\1", 2));
    ASSERT_EQ(package.getCount(), 3u);
    EXPECT_EQ(package.getItem(0).type, IDataPackage::Type::FilePath);
    EXPECT_EQ(package.getItem(1).bytes, "text");
    EXPECT_EQ(package.getItem(2).bytes.size(), 2u);
    // Index 3 is one past the three items.
    EXPECT_EQ(package.getItem(3).type, IDataPackage::Type::Error);
    EXPECT_EQ(package.getItem(3).bytes.data(), nullptr);
}

} // namespace
