// The claim a watcher keeps on its folder: one holder at a time, across processes and users as
// within one, a refused watcher told who holds it, a file of the user's of the lock file's name
// left alone, and nothing left behind once it lets go.
#include "WatchFolderLock.h"

#include "NamedCase.h"
#include "OtherUser.h"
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
#include <sstream>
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

// ---------------------------------------------------------------------------
// Two users, one folder: the test's process (root) and a child process that is nobody (65534),
// both watchers of a folder that both may write, as a folder shared on a network.

// What the other user's watcher found, and the lock file while it held it.
struct OtherClaim
{
    WatchFolderLock::Result result = WatchFolderLock::Result::Unavailable;
    std::string holder;
    int error = 0;
    std::string staleLockFile;
    pid_t process = 0;
    std::optional<std::string> heldFileText;  // Acquired: the lock file's text then
    uid_t heldFileOwner = 0;
    mode_t heldFileMode = 0;
};

// How the folder is found by the other user.
enum class LeftThere
{
    HeldByTheTestsWatcher,        // this process watches it
    HeldUnderAUmaskHidingFiles,   // the same, its lock file created under umask 077
    LeftByAWatcherThatEnded,      // a watcher of this user ended without letting go (a crash)
    LeftBeforeItsHolderLine,      // the same, before it wrote its line: an empty file
    NotesOfThisUser,              // a file of this user's of the lock's name
};

struct TwoUsersCase : mivotest::NamedCase
{
    mode_t folderMode;
    LeftThere left;
    WatchFolderLock::Result expected;
};

class TwoUsersFolder : public FolderLock, public testing::WithParamInterface<TwoUsersCase>
{
protected:
    void SetUp() override
    {
        if (!canBecomeOtherUser())
            GTEST_SKIP() << "only root can take another user's part";
        // The test's folder lets the other user in; the shared folder is written by both.
        ASSERT_EQ(::chmod(folder.path().c_str(), 0755), 0);
        ASSERT_TRUE(std::filesystem::create_directory(shared));
        ASSERT_EQ(::chmod(shared.c_str(), GetParam().folderMode), 0);
    }

    // A watcher of this user that claims the shared folder and ends without letting go: its holder
    // line, as it wrote it.
    std::string watcherThatEnded()
    {
        int report[2];
        EXPECT_EQ(::pipe(report), 0);
        const pid_t child = ::fork();
        if (child == 0)
        {
            WatchFolderLock lock;
            const char answer = lock.acquire(shared) == WatchFolderLock::Result::Acquired ? 'y' : 'n';
            (void)!::write(report[1], &answer, 1);
            ::_exit(0);  // no release: the claim ends with the process, the file stays
        }
        char answer = 0;
        EXPECT_EQ(::read(report[0], &answer, 1), 1);
        EXPECT_EQ(answer, 'y');
        int status = 0;
        EXPECT_EQ(::waitpid(child, &status, 0), child);
        ::close(report[0]);
        ::close(report[1]);
        const std::optional<std::string> text = fileBytes(sharedLockFile());
        EXPECT_TRUE(text.has_value());
        return text ? text->substr(0, text->find('\n')) : std::string();
    }

    // The other user's watcher in a child process: what it found, and the lock file while it held
    // the folder; it lets go before it ends.
    OtherClaim claimAsOtherUser()
    {
        int report[2];
        EXPECT_EQ(::pipe(report), 0);
        const pid_t child = ::fork();
        if (child == 0)
        {
            ::close(report[0]);
            std::ostringstream out;
            if (!becomeOtherUser())
            {
                out << "cannot become the other user";
            }
            else
            {
                WatchFolderLock lock;
                const WatchFolderLock::Result result = lock.acquire(shared);
                out << static_cast<int>(result) << '\n'
                    << lock.holder() << '\n'
                    << lock.error() << '\n'
                    << lock.staleLockFile() << '\n';
                struct stat held{};
                if (result == WatchFolderLock::Result::Acquired && ::stat(sharedLockFile().c_str(), &held) == 0)
                    out << held.st_uid << '\n' << (held.st_mode & 07777) << '\n' << fileBytes(sharedLockFile()).value_or("");
                lock.release();
            }
            const std::string text = out.str();
            (void)!::write(report[1], text.data(), text.size());
            ::_exit(0);
        }
        ::close(report[1]);
        std::string text;
        char bytes[512];
        for (ssize_t got; (got = ::read(report[0], bytes, sizeof bytes)) > 0;)
            text.append(bytes, static_cast<std::size_t>(got));
        ::close(report[0]);
        int status = 0;
        EXPECT_EQ(::waitpid(child, &status, 0), child);

        OtherClaim claim;
        claim.process = child;
        std::istringstream in(text);
        int result = -1;
        if (!(in >> result))
        {
            ADD_FAILURE() << text;
            return claim;
        }
        claim.result = static_cast<WatchFolderLock::Result>(result);
        in.ignore();
        std::getline(in, claim.holder);
        in >> claim.error;
        in.ignore();
        std::getline(in, claim.staleLockFile);
        if (claim.result == WatchFolderLock::Result::Acquired)
        {
            in >> claim.heldFileOwner >> claim.heldFileMode;
            in.ignore();
            claim.heldFileText = std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        return claim;
    }

    std::string sharedLockFile() const { return shared + "/" + kWatchFolderLockFileName; }

    const std::string shared = folder / "Shared";
};

// The other user is told who holds the folder, whoever owns the lock file; a lock file left by a
// watcher that ended is taken over where the folder lets the other user remove it, and named as
// the file to remove where it does not; a file of the user's is left alone.
TEST_P(TwoUsersFolder, TheOtherUserIsToldWhoHoldsItOrTakesItOver)
{
    const TwoUsersCase& c = GetParam();
    WatchFolderLock mine;
    std::string leftHolder;
    switch (c.left)
    {
    case LeftThere::HeldByTheTestsWatcher:
        ASSERT_EQ(mine.acquire(shared), WatchFolderLock::Result::Acquired);
        leftHolder = watchLockHolderText();
        break;
    case LeftThere::HeldUnderAUmaskHidingFiles:
    {
        const mode_t before = ::umask(077);
        const WatchFolderLock::Result result = mine.acquire(shared);
        ::umask(before);
        ASSERT_EQ(result, WatchFolderLock::Result::Acquired);
        leftHolder = watchLockHolderText();
        break;
    }
    case LeftThere::LeftByAWatcherThatEnded:
        leftHolder = watcherThatEnded();
        break;
    case LeftThere::LeftBeforeItsHolderLine:
        writeBytes(sharedLockFile(), "");
        break;
    case LeftThere::NotesOfThisUser:
        writeBytes(sharedLockFile(), "my notes\n");
        break;
    }
    struct stat before{};
    ASSERT_EQ(::stat(sharedLockFile().c_str(), &before), 0);
    ASSERT_EQ(before.st_uid, 0u);
    const std::optional<std::string> textBefore = fileBytes(sharedLockFile());

    const OtherClaim other = claimAsOtherUser();
    ASSERT_EQ(other.result, c.expected) << "holder \"" << other.holder << "\", error " << other.error;
    switch (c.expected)
    {
    case WatchFolderLock::Result::HeldElsewhere:
        EXPECT_EQ(other.holder, leftHolder);
        break;
    case WatchFolderLock::Result::StaleLockKept:
        EXPECT_EQ(other.holder, leftHolder);
        EXPECT_EQ(other.error, EACCES);
        EXPECT_EQ(other.staleLockFile, sharedLockFile());
        break;
    case WatchFolderLock::Result::Acquired:
    {
        // A lock file of its own, which this user may read in turn; gone once it let go.
        const std::string thisHost = watchLockHolderText().substr(0, watchLockHolderText().rfind(", process "));
        EXPECT_EQ(other.heldFileOwner, kOtherUserId);
        EXPECT_EQ(other.heldFileMode, 0644u);
        EXPECT_EQ(other.heldFileText, thisHost + ", process " + std::to_string(other.process) + "\n");
        EXPECT_FALSE(std::filesystem::exists(sharedLockFile()));
        return;
    }
    default:
        break;
    }
    // Not taken: the file as it was.
    struct stat after{};
    ASSERT_EQ(::stat(sharedLockFile().c_str(), &after), 0) << "removed";
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(fileBytes(sharedLockFile()), textBefore);
}

INSTANTIATE_TEST_SUITE_P(
    Table, TwoUsersFolder,
    testing::Values(
        TwoUsersCase{{"HeldByAWatcherOfAnotherUser"}, 0777, LeftThere::HeldByTheTestsWatcher,
                     WatchFolderLock::Result::HeldElsewhere},
        TwoUsersCase{{"HeldByOneWhoseUmaskHidesItsFiles"}, 0777, LeftThere::HeldUnderAUmaskHidingFiles,
                     WatchFolderLock::Result::HeldElsewhere},
        TwoUsersCase{{"HeldInAStickyFolder"}, 01777, LeftThere::HeldByTheTestsWatcher,
                     WatchFolderLock::Result::HeldElsewhere},
        TwoUsersCase{{"LeftByAWatcherThatEnded"}, 0777, LeftThere::LeftByAWatcherThatEnded,
                     WatchFolderLock::Result::Acquired},
        TwoUsersCase{{"LeftBeforeItsHolderLine"}, 0777, LeftThere::LeftBeforeItsHolderLine,
                     WatchFolderLock::Result::Acquired},
        TwoUsersCase{{"LeftInAStickyFolder"}, 01777, LeftThere::LeftByAWatcherThatEnded,
                     WatchFolderLock::Result::StaleLockKept},
        TwoUsersCase{{"NotesOfAnotherUser"}, 0777, LeftThere::NotesOfThisUser, WatchFolderLock::Result::NameTaken}),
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
