// What a scan of the watched folder takes: settled regular files directly in it.
#include "WatchFolderScan.h"

#include "TestFiles.h"

#include <gtest/gtest.h>

#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Sets the last write of path secondsAgo into the past.
void writtenAgo(const std::string& path, std::time_t secondsAgo)
{
    // With 41 the file looks last written 41 seconds before now.
    const std::time_t when = std::time(nullptr) - secondsAgo;
    const timeval times[2] = {{when, 0}, {when, 0}};
    // A failing ASSERT here ends only this helper, not the test that called it.
    ASSERT_EQ(::utimes(path.c_str(), times), 0);
}

TEST(WatchFolderScan, TakesRegularFilesWrittenMoreThanFortySecondsAgo)
{
    TempFolder folder;
    for (const char* name : {"Old.wav", "Fresh.wav", "Notes.txt", "Processed/Done.wav"})
        writeBytes(folder / name, name);
    // 41 and 38 seconds lie either side of the forty-second threshold.
    writtenAgo(folder / "Old.wav", 41);
    writtenAgo(folder / "Notes.txt", 3600);
    writtenAgo(folder / "Fresh.wav", 38);
    writtenAgo(folder / "Processed/Done.wav", 3600);
    // Though old, the subfolder and its file are not expected: the scan takes no folders and does
    // not descend.
    writtenAgo(folder / "Processed", 3600);
    // The fresh link is expected because its target is settled; the dangling one below is left
    // out.
    ASSERT_EQ(::symlink((folder / "Old.wav").c_str(), (folder / "Link.wav").c_str()), 0);
    ASSERT_EQ(::symlink((folder / "Missing.wav").c_str(), (folder / "Dangling.wav").c_str()), 0);

    std::vector<std::string> paths;
    ASSERT_TRUE(scanWatchFolder(folder.path(), paths));
    std::sort(paths.begin(), paths.end());
    EXPECT_EQ(paths, (std::vector<std::string>{folder / "Link.wav", folder / "Notes.txt", folder / "Old.wav"}));

    const auto find = [](const std::vector<ScannedFile>& files, const std::string& path) {
        const auto found =
            std::find_if(files.begin(), files.end(), [&](const ScannedFile& file) { return file.path == path; });
        // A path that is not found yields an empty ScannedFile, which the next line rejects.
        return found == files.end() ? ScannedFile{} : *found;
    };
    const std::vector<ScannedFile> files = scanWatchedFiles(folder.path());
    const ScannedFile old = find(files, folder / "Old.wav");
    ASSERT_FALSE(old.path.empty());
    EXPECT_TRUE(old.sameFile(find(files, folder / "Link.wav"))) << "a link names the file it points at";
    // Only the write time changes, yet the file no longer counts as the same.
    writtenAgo(folder / "Old.wav", 100);
    EXPECT_FALSE(old.sameFile(find(scanWatchedFiles(folder.path()), folder / "Old.wav")))
        << "a new write makes another file of the same name";
}

TEST(WatchFolderScan, FindsNothingInAnEmptyOrMissingFolder)
{
    TempFolder folder;
    // The stale entry shows that the scan empties its output even when it returns false.
    std::vector<std::string> paths{"stale"};
    EXPECT_FALSE(scanWatchFolder(folder.path(), paths));
    EXPECT_TRUE(paths.empty());
    EXPECT_FALSE(scanWatchFolder(folder / "Missing", paths));
}

} // namespace
