// The watched folder held open: names in it are reached and shown wherever the folder went, and
// nothing is ever made at a path it left.
#include "HeldFolder.h"

#include "TestFiles.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

namespace {

class HeldFolderTest : public testing::Test
{
protected:
    HeldFolderTest()
    {
        std::filesystem::create_directories(watched);
        std::ofstream(watched + "/A.wav") << "audio";
    }

    TempFolder root;
    const std::string watched = root / "Watched";
    const std::string movedTo = root / "Moved";
};

// Renamed: the same folder under its new name. Its names are reached through it, a subfolder is
// made in it, and the user reads the new path.
TEST_F(HeldFolderTest, RenamedFolderIsReachedAndShownUnderItsNewName)
{
    HeldFolder folder;
    ASSERT_TRUE(folder.hold(watched));
    EXPECT_TRUE(folder.stillAt(watched));
    std::filesystem::rename(watched, movedTo);

    EXPECT_FALSE(folder.stillAt(watched));
    EXPECT_FALSE(folder.removed());
    EXPECT_TRUE(folder.contains("A.wav"));
    EXPECT_FALSE(folder.contains("B.wav"));
    EXPECT_EQ(folder.makeSubfolder("Processed"), 0);
    EXPECT_TRUE(std::filesystem::is_directory(movedTo + "/Processed"));
    EXPECT_FALSE(std::filesystem::exists(watched)) << "the old path made again";
    std::filesystem::rename(folder.reach("A.wav"), folder.reach("Processed/A.wav"));
    EXPECT_TRUE(std::filesystem::exists(movedTo + "/Processed/A.wav"));
    EXPECT_EQ(folder.shown(folder.reach("Processed")), movedTo + "/Processed");
    EXPECT_EQ(folder.shown("/elsewhere/B.wav"), "/elsewhere/B.wav");
}

// Removed: nothing in it any more, and no subfolder (nor the folder itself) is made again; the user
// reads the path it was held by.
TEST_F(HeldFolderTest, RemovedFolderIsNeverMadeAgain)
{
    HeldFolder folder;
    ASSERT_TRUE(folder.hold(watched));
    std::filesystem::remove_all(watched);

    EXPECT_TRUE(folder.removed());
    EXPECT_FALSE(folder.contains("A.wav"));
    EXPECT_EQ(folder.makeSubfolder("Processed"), ENOENT);
    EXPECT_FALSE(std::filesystem::exists(watched));
    EXPECT_EQ(folder.shown(folder.reach("Processed")), watched + "/Processed");
}

// A file of the subfolder's name is not taken for the subfolder.
TEST_F(HeldFolderTest, AFileOfTheSubfoldersNameIsNotAFolder)
{
    std::ofstream(watched + "/Rejected") << "notes";
    HeldFolder folder;
    ASSERT_TRUE(folder.hold(watched));
    EXPECT_EQ(folder.makeSubfolder("Rejected"), ENOTDIR);
    EXPECT_EQ(folder.makeSubfolder("Processed"), 0);
    EXPECT_EQ(folder.makeSubfolder("Processed"), 0) << "there already";
}

TEST_F(HeldFolderTest, AFolderThatIsNotThereIsNotHeld)
{
    HeldFolder folder;
    EXPECT_FALSE(folder.hold(root / "Missing"));
    EXPECT_FALSE(folder.isHeld());
    EXPECT_FALSE(std::filesystem::exists(root / "Missing"));
}

} // namespace
