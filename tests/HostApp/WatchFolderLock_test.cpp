// The claim a watcher keeps on its folder: one holder at a time, across processes as within one,
// a refused watcher told who holds it, a file of the user's of the lock file's name left alone,
// and nothing left behind once it lets go.
#include "WatchFolderLock.h"

#include "NamedCase.h"
#include "TestFiles.h"
#include "WatchFolderScan.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace {

class FolderLock : public testing::Test
{
protected:
    std::string lockFile() const { return folder / kWatchFolderLockFileName; }

    TempFolder folder;
};

TEST_F(FolderLock, OneHolderAtATimeAndTheOtherIsToldWho)
{
    WatchFolderLock first;
    WatchFolderLock second;
    ASSERT_EQ(first.acquire(folder.path()), WatchFolderLock::Result::Acquired);
    EXPECT_TRUE(first.holds(folder.path()));
    EXPECT_EQ(fileBytes(lockFile()), watchLockHolderText() + "\n");
    EXPECT_EQ(first.acquire(folder.path()), WatchFolderLock::Result::Acquired) << "a claim held is kept";

    EXPECT_EQ(second.acquire(folder.path()), WatchFolderLock::Result::HeldElsewhere);
    EXPECT_EQ(second.holder(), watchLockHolderText());
    EXPECT_FALSE(second.holds(folder.path()));

    first.release();
    EXPECT_FALSE(std::filesystem::exists(lockFile())) << "nothing left in the user's folder";
    EXPECT_EQ(second.acquire(folder.path()), WatchFolderLock::Result::Acquired);
}

// Two processes, as two MivoHost instances on machines that share one home: the second is refused
// while the first holds the folder, whatever their runtime folders, and told which process it is.
TEST_F(FolderLock, AnotherProcessHoldingTheFolderRefusesThisOne)
{
    int ready[2];
    int finish[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(finish), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        WatchFolderLock lock;
        const char answer = lock.acquire(folder.path()) == WatchFolderLock::Result::Acquired ? 'y' : 'n';
        (void)!::write(ready[1], &answer, 1);
        char done = 0;
        (void)!::read(finish[0], &done, 1);
        lock.release();
        ::_exit(0);
    }
    char answer = 0;
    ASSERT_EQ(::read(ready[0], &answer, 1), 1);
    ASSERT_EQ(answer, 'y');

    WatchFolderLock mine;
    EXPECT_EQ(mine.acquire(folder.path()), WatchFolderLock::Result::HeldElsewhere);
    const std::string childPid = ", process " + std::to_string(child);
    EXPECT_EQ(mine.holder().substr(mine.holder().size() - childPid.size()), childPid) << mine.holder();

    (void)!::write(finish[1], "x", 1);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_EQ(mine.acquire(folder.path()), WatchFolderLock::Result::Acquired);
    for (const int fd : {ready[0], ready[1], finish[0], finish[1]})
        ::close(fd);
}

// A holder that died (its process ended however it ended) holds nothing: its lock file may stay,
// with its holder line or, when it died before writing it, empty; the next watcher takes the
// folder over.
TEST_F(FolderLock, LockFileOfAnEndedHolderIsTakenOver)
{
    for (const std::string text : {"host elsewhere, process 1\n", ""})
    {
        SCOPED_TRACE("left: \"" + text + "\"");
        writeBytes(lockFile(), text);
        WatchFolderLock lock;
        EXPECT_EQ(lock.acquire(folder.path()), WatchFolderLock::Result::Acquired);
        EXPECT_EQ(fileBytes(lockFile()), watchLockHolderText() + "\n");
        lock.release();
        EXPECT_FALSE(std::filesystem::exists(lockFile()));
    }
}

// A file of the user's that happens to have the lock file's name, whatever it is: the folder is
// not claimed, and the file is neither written, nor removed, nor followed where it links.
struct ForeignCase : mivotest::NamedCase
{
    std::function<void(const std::string& lockFile, const std::string& folder)> make;
};

class ForeignLockName : public FolderLock, public testing::WithParamInterface<ForeignCase> {};

TEST_P(ForeignLockName, IsLeftAsItIsAndTheFolderIsNotClaimed)
{
    const std::string notes = folder / "notes.txt";
    writeBytes(notes, "my notes\n");
    GetParam().make(lockFile(), folder.path());
    struct stat before{};
    ASSERT_EQ(::lstat(lockFile().c_str(), &before), 0);
    const auto textOf = [](const std::string& path) {
        return std::filesystem::is_regular_file(path) ? fileBytes(path) : std::nullopt;
    };
    const auto textBefore = textOf(lockFile());
    {
        WatchFolderLock lock;
        EXPECT_EQ(lock.acquire(folder.path()), WatchFolderLock::Result::NameTaken);
        EXPECT_FALSE(lock.holds(folder.path()));
        EXPECT_EQ(lock.acquire(folder.path()), WatchFolderLock::Result::NameTaken) << "nor at the next try";
        lock.release();
    }
    struct stat after{};
    ASSERT_EQ(::lstat(lockFile().c_str(), &after), 0) << "removed";
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(textOf(lockFile()), textBefore);
    EXPECT_EQ(fileBytes(notes), "my notes\n") << "written through the link";
}

INSTANTIATE_TEST_SUITE_P(
    Table, ForeignLockName,
    testing::Values(
        ForeignCase{{"NotesOfTheUser"}, [](const std::string& file, const std::string&) { writeBytes(file, "my notes\n"); }},
        ForeignCase{{"AHolderLineWithMoreAfterIt"},
                    [](const std::string& file, const std::string&) {
                        writeBytes(file, "host elsewhere, process 1\nand my notes\n");
                    }},
        ForeignCase{{"ReadOnlyNotes"},
                    [](const std::string& file, const std::string&) {
                        writeBytes(file, "my notes\n");
                        ::chmod(file.c_str(), 0444);
                    }},
        ForeignCase{{"ALinkToAFileOfTheUser"},
                    [](const std::string& file, const std::string& folder) {
                        std::filesystem::create_symlink(folder + "/notes.txt", file);
                    }},
        ForeignCase{{"AFolder"}, [](const std::string& file, const std::string&) { std::filesystem::create_directory(file); }}),
    mivotest::CaseName());

TEST_F(FolderLock, MissingFolderCannotBeClaimed)
{
    WatchFolderLock lock;
    EXPECT_EQ(lock.acquire(folder / "Missing"), WatchFolderLock::Result::Unavailable);
    EXPECT_EQ(lock.error(), ENOENT);
    EXPECT_FALSE(lock.holds(folder / "Missing"));
}

// The lock file is never taken for a source.
TEST_F(FolderLock, TheScanPassesOverTheLockFile)
{
    WatchFolderLock lock;
    ASSERT_EQ(lock.acquire(folder.path()), WatchFolderLock::Result::Acquired);
    const struct timeval old[2] = {{1, 0}, {1, 0}};
    ASSERT_EQ(::utimes(lockFile().c_str(), old), 0);
    std::vector<std::string> paths;
    EXPECT_FALSE(scanWatchFolder(folder.path(), paths));
}

} // namespace
