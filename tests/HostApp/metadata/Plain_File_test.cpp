/*
 * Tests Plain_File against real files in a temporary directory while a FaultyFileSystemCalls
 * object counts each system call by kind, makes chosen calls fail with a given errno, and records
 * the pauses Plain_File asks for. In the tests, fail(call, n, errno) fails the n-th call of that
 * kind, and n of 0 fails every one. Each test builds its Plain_File on the fixture's calls object,
 * drives it, then checks the results, the call counts and the pause list. The final test reaches
 * the calls through ScopedFileSystemCalls instead of passing them.
 */
#include "FaultyFileSystemCalls.h"
#include "Plain_File.h"
#include "TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace
{
using Call = FaultyFileSystemCalls::Call;
using std::chrono::milliseconds;

// Reads the file straight from disk, so checks cost no counted calls; a missing file gives an
// empty string because the stream fails and both iterators compare equal.
std::string contentsOf(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The temporary stream is flushed and closed at the end of the statement, so the file is complete
// before Plain_File touches it, and setup adds nothing to the call counts.
void writeFile(const std::string& path, const std::string& contents)
{
    std::ofstream(path, std::ios::binary) << contents;
}

// Each test gets a fresh directory and fresh counters, so the counts asserted below start at zero.
class PlainFileTest : public testing::Test
{
protected:
    TemporaryDirectory directory;
    FaultyFileSystemCalls calls;
};

// A missing file is not worth retrying: one open and no pause.
TEST_F(PlainFileTest, MissingFileFailsAtOnceWithoutAPause)
{
    Plain_File file(calls);
    EXPECT_FALSE(file.open(directory.file("missing.wav"), Plain_File::readMode));
    EXPECT_FALSE(file.isOpen());
    EXPECT_EQ(calls.count(Call::open), 1);
    EXPECT_TRUE(calls.pauses().empty());
}

// With every open refused, Plain_File pauses 1000 ms once, tries a second time and then gives up.
TEST_F(PlainFileTest, RefusedOpenIsTriedOnceMoreAfterOneSecond)
{
    const std::string path = directory.file("held.wav");
    writeFile(path, "RIFF");
    calls.fail(Call::open, 0, EACCES);
    Plain_File file(calls);
    EXPECT_FALSE(file.open(path, Plain_File::readMode));
    EXPECT_EQ(calls.count(Call::open), 2);
    EXPECT_EQ(calls.pauses(), std::vector<milliseconds>{milliseconds(1000)});
}

// Only the first open fails, so the retry succeeds; size 4 comes from the four bytes "RIFF".
TEST_F(PlainFileTest, RetryOpensAFileThatWasFreedMeanwhile)
{
    const std::string path = directory.file("held.wav");
    writeFile(path, "RIFF");
    calls.fail(Call::open, 1, EBUSY);
    Plain_File file(calls);
    EXPECT_TRUE(file.open(path, Plain_File::readMode));
    EXPECT_EQ(calls.count(Call::open), 2);
    EXPECT_EQ(file.size(), 4u);
}

// Creating a new file over an existing one costs two opens and one 3000 ms pause, longer than the
// 1000 ms pause in open, and the old contents stay "stale".
TEST_F(PlainFileTest, CreateNewOverAnExistingFileFailsAfterOneRetryAndLeavesItAlone)
{
    const std::string path = directory.file("out.wav.tmp");
    writeFile(path, "stale");
    Plain_File file(calls);
    EXPECT_FALSE(file.create(path, false));
    EXPECT_EQ(calls.count(Call::open), 2);
    EXPECT_EQ(calls.pauses(), std::vector<milliseconds>{milliseconds(3000)});
    EXPECT_EQ(contentsOf(path), "stale");
}

// With true, the existing file is emptied and no pause is taken.
TEST_F(PlainFileTest, CreateAlwaysEmptiesAnExistingFile)
{
    const std::string path = directory.file("out.wav.tmp");
    writeFile(path, "stale");
    Plain_File file(calls);
    ASSERT_TRUE(file.create(path, true));
    EXPECT_EQ(file.size(), 0u);
    EXPECT_TRUE(calls.pauses().empty());
}

TEST_F(PlainFileTest, ReadWriteModeOnAVanishedFileFailsAndCreatesNothing)
{
    // Writing and then removing the file leaves a path that names nothing.
    const std::string path = directory.file("gone.wav");
    writeFile(path, "RIFF");
    std::filesystem::remove(path);
    Plain_File file(calls);
    EXPECT_FALSE(file.open(path, Plain_File::readWriteMode));
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_TRUE(calls.pauses().empty());
}

TEST_F(PlainFileTest, WriteModesCreateAMissingFileAndNeverTruncate)
{
    // The mode value goes into each file name, so the two passes never share a file.
    for (const int mode : {Plain_File::writeMode, Plain_File::writeMode3})
    {
        const std::string existing = directory.file("existing" + std::to_string(mode));
        writeFile(existing, "abcdef");
        Plain_File file(calls);
        ASSERT_TRUE(file.open(existing, mode));
        ASSERT_TRUE(file.write("XY", 2));
        file.close();
        // Writing two bytes over "abcdef" gives "XYcdef", which shows the open did not truncate.
        EXPECT_EQ(contentsOf(existing), "XYcdef");

        const std::string missing = directory.file("missing" + std::to_string(mode));
        // The same object opens again after close and creates the missing file.
        ASSERT_TRUE(file.open(missing, mode));
        EXPECT_TRUE(std::filesystem::exists(missing));
    }
}

TEST_F(PlainFileTest, ReadModeCannotWriteAndUnknownModesMakeNoCall)
{
    const std::string path = directory.file("a.wav");
    writeFile(path, "RIFF");
    Plain_File file(calls);
    ASSERT_TRUE(file.open(path, Plain_File::readMode));
    // The write is refused and the file keeps "RIFF".
    EXPECT_FALSE(file.write("X", 1));
    EXPECT_EQ(contentsOf(path), "RIFF");

    // Modes 4 and -1 are rejected before any open call, and the file left open above is no longer
    // open afterwards.
    const int opensBefore = calls.count(Call::open);
    EXPECT_FALSE(file.open(path, 4));
    EXPECT_FALSE(file.open(path, -1));
    EXPECT_EQ(calls.count(Call::open), opensBefore);
    EXPECT_FALSE(file.isOpen());
}

TEST_F(PlainFileTest, ReadFromAKnownPositionMovesTheCacheWithoutASystemCall)
{
    const std::string path = directory.file("a.wav");
    writeFile(path, std::string(100, 'x'));
    Plain_File file(calls);
    ASSERT_TRUE(file.open(path, Plain_File::readMode));
    // The first position query costs one seek call; later positions are computed from the cache.
    EXPECT_EQ(file.position(), 0u); // asks the system once
    EXPECT_EQ(calls.count(Call::seek), 1);

    ASSERT_TRUE(file.seek(10));
    char buffer[64];
    // Trace: 10 + 20 = 30, then 64 more gives 94, then only 6 bytes remain up to 100, and at the
    // end a read returns 0.
    EXPECT_EQ(file.read(buffer, 20), std::optional<std::size_t>(20));
    EXPECT_EQ(file.position(), 30u);
    EXPECT_EQ(file.read(buffer, 64), std::optional<std::size_t>(64));
    EXPECT_EQ(file.read(buffer, 64), std::optional<std::size_t>(6));
    EXPECT_EQ(file.read(buffer, 64), std::optional<std::size_t>(0));
    EXPECT_EQ(file.position(), 100u);
    EXPECT_EQ(calls.count(Call::seek), 2); // the explicit seek only
}

TEST_F(PlainFileTest, FailedReadLeavesThePositionToBeAskedAgain)
{
    const std::string path = directory.file("a.wav");
    writeFile(path, std::string(100, 'x'));
    // Fails the second read, after the first has moved the cached position to 10.
    calls.fail(Call::read, 2, EIO);
    Plain_File file(calls);
    ASSERT_TRUE(file.open(path, Plain_File::readMode));
    char buffer[10];
    ASSERT_EQ(file.position(), 0u);
    ASSERT_EQ(file.read(buffer, 10), std::optional<std::size_t>(10));
    // After the failed read the cached position is dropped, so the next query costs a second seek;
    // it still reports 10.
    EXPECT_EQ(file.read(buffer, 10), std::nullopt);
    EXPECT_EQ(file.position(), 10u);
    EXPECT_EQ(calls.count(Call::seek), 2);
}

TEST_F(PlainFileTest, WritesMoveThePositionAndGrowTheSize)
{
    const std::string path = directory.file("a.wav");
    writeFile(path, "0123456789");
    Plain_File file(calls);
    ASSERT_TRUE(file.open(path, Plain_File::readWriteMode));
    // The first size query costs the one status call; after that the size is cached.
    EXPECT_EQ(file.size(), 10u);
    ASSERT_TRUE(file.seek(8));
    // Writing 4 bytes at 8 in a 10-byte file moves the position to 12 and grows the cached size to
    // 12 without asking the system.
    ASSERT_TRUE(file.write("abcd", 4));
    EXPECT_EQ(file.position(), 12u);
    EXPECT_EQ(file.size(), 12u);
    EXPECT_EQ(calls.count(Call::status), 1); // the first size query only
    ASSERT_TRUE(file.sync());
    ASSERT_TRUE(file.close());
    EXPECT_EQ(contentsOf(path), "01234567abcd");
}

TEST_F(PlainFileTest, FailedWriteOrSyncIsReported)
{
    const std::string path = directory.file("a.wav");
    // The first write and the first sync fail; the calls after them succeed.
    calls.fail(Call::write, 1, ENOSPC);
    calls.fail(Call::sync, 1, EIO);
    Plain_File file(calls);
    ASSERT_TRUE(file.create(path, false));
    EXPECT_FALSE(file.write("abcd", 4));
    EXPECT_FALSE(file.sync());
    EXPECT_TRUE(file.write("abcd", 4));
    EXPECT_TRUE(file.sync());
    // Only the successful write moved the position, so it is 4.
    EXPECT_EQ(file.position(), 4u);
}

TEST_F(PlainFileTest, ClosedFileKnowsNothing)
{
    Plain_File file(calls);
    char buffer[4];
    // A closed file answers with the unknown sentinel, nullopt and empty times, and closing it
    // again still succeeds.
    EXPECT_EQ(file.position(), Plain_File::unknown);
    EXPECT_EQ(file.size(), Plain_File::unknown);
    EXPECT_EQ(file.read(buffer, 4), std::nullopt);
    EXPECT_FALSE(file.write(buffer, 4));
    EXPECT_FALSE(file.seek(0));
    EXPECT_EQ(file.modifiedTime(), u"");
    EXPECT_EQ(file.createdTime(), u"");
    EXPECT_TRUE(file.close());

    const std::string path = directory.file("a.wav");
    writeFile(path, "RIFF");
    ASSERT_TRUE(file.open(path, Plain_File::readMode));
    ASSERT_EQ(file.size(), 4u);
    file.close();
    // Closing forgets the cached size and position.
    EXPECT_EQ(file.size(), Plain_File::unknown);
    EXPECT_EQ(file.position(), Plain_File::unknown);
}

TEST_F(PlainFileTest, ExistsIsFalseForDirectoriesAndTrueForWildcardNames)
{
    // The '*' and '?' in the name are taken literally, not as a pattern.
    const std::string wildcard = directory.file("a*b?.wav");
    writeFile(wildcard, "RIFF");
    std::filesystem::create_directory(directory.file("folder.wav"));
    EXPECT_TRUE(Plain_File::exists(wildcard, calls));
    EXPECT_FALSE(Plain_File::exists(directory.file("folder.wav"), calls));
    EXPECT_FALSE(Plain_File::exists(directory.file("missing.wav"), calls));
    EXPECT_FALSE(Plain_File::exists("", calls));
}

// A name that is not UTF-8 (a Latin-1 'e' with acute accent) reaches its file unchanged.
TEST_F(PlainFileTest, NamesAreBytesPassedThroughUnchanged)
{
    const std::string latin1 = directory.file("caf\xE9.wav");
    const std::string renamed = directory.file("caf\xE9\xFF.wav");
    Plain_File file(calls);
    ASSERT_TRUE(file.create(latin1, false));
    ASSERT_TRUE(file.write("RIFF", 4));
    EXPECT_EQ(file.name(), latin1);
    file.close();
    EXPECT_TRUE(Plain_File::exists(latin1, calls));
    ASSERT_TRUE(Plain_File::rename(latin1, renamed, calls));
    EXPECT_EQ(contentsOf(renamed), "RIFF");
    EXPECT_FALSE(Plain_File::exists(latin1, calls));
    EXPECT_TRUE(Plain_File::remove(renamed, calls));
    // Removing the renamed file empties the folder, so the rename moved the file rather than
    // copying it.
    EXPECT_TRUE(std::filesystem::is_empty(directory.path()));
}

TEST_F(PlainFileTest, FailedRenameKeepsTheSource)
{
    const std::string from = directory.file("a.wav.tmp");
    writeFile(from, "RIFF");
    // The rename call fails with EXDEV; the source must stay and no target may appear.
    calls.fail(Call::rename, 1, EXDEV);
    EXPECT_FALSE(Plain_File::rename(from, directory.file("a.wav"), calls));
    EXPECT_EQ(contentsOf(from), "RIFF");
    EXPECT_FALSE(std::filesystem::exists(directory.file("a.wav")));
}

// --- Files made for a save -------------------------------------------------------

TEST_F(PlainFileTest, UniqueFileIsNewPrivateAndNamedAfterThePrefix)
{
    // Each unique name is this prefix followed by six more characters.
    const std::string prefix = directory.file("take.wav.tmp.");
    Plain_File first(calls);
    Plain_File second(calls);
    ASSERT_TRUE(first.createUnique(prefix));
    ASSERT_TRUE(second.createUnique(prefix));
    EXPECT_NE(first.name(), second.name());
    for (const Plain_File* file : {&first, &second})
    {
        EXPECT_EQ(file->name().substr(0, prefix.size()), prefix);
        EXPECT_EQ(file->name().size(), prefix.size() + 6);
        struct stat status = {};
        ASSERT_EQ(::stat(file->name().c_str(), &status), 0);
        // Only the permission bits are compared; both files must be 0600.
        EXPECT_EQ(status.st_mode & 07777, 0600u);
    }
    EXPECT_TRUE(calls.pauses().empty());
}

TEST_F(PlainFileTest, UniqueFileSkipsATakenNameAtOnceAndWaitsOnlyForOtherFailures)
{
    // A taken name (EEXIST) moves on to a fresh name at once, while EACCES costs a 3000 ms pause;
    // the third open succeeds.
    calls.fail(Call::open, 1, EEXIST);
    calls.fail(Call::open, 2, EACCES);
    Plain_File file(calls);
    ASSERT_TRUE(file.createUnique(directory.file("a.tmp.")));
    EXPECT_EQ(calls.count(Call::open), 3);
    EXPECT_EQ(calls.pauses(), std::vector<milliseconds>{milliseconds(3000)});

    FaultyFileSystemCalls refusing;
    // With every open refused, createUnique stops after two opens.
    refusing.fail(Call::open, 0, EACCES);
    Plain_File refused(refusing);
    EXPECT_FALSE(refused.createUnique(directory.file("b.tmp.")));
    EXPECT_EQ(refusing.count(Call::open), 2);

    FaultyFileSystemCalls crowded;
    // With every name taken, it gives up after 100 attempts and never pauses.
    crowded.fail(Call::open, 0, EEXIST);
    Plain_File none(crowded);
    EXPECT_FALSE(none.createUnique(directory.file("c.tmp.")));
    EXPECT_EQ(crowded.count(Call::open), 100);
    EXPECT_TRUE(crowded.pauses().empty());
}

TEST_F(PlainFileTest, StatusTellsTheFileApartAndPermissionsAndLengthCanBeSet)
{
    const std::string path = directory.file("a.wav");
    writeFile(path, "RIFF----WAVE");
    Plain_File file(calls);
    ASSERT_TRUE(file.open(path, Plain_File::readWriteMode));
    FileStatus status;
    // The status must name the same device and inode that stat reports for the path, with the size
    // of the 12-byte content.
    ASSERT_TRUE(file.status(status));
    struct stat expected = {};
    ASSERT_EQ(::stat(path.c_str(), &expected), 0);
    EXPECT_EQ(status.deviceId, expected.st_dev);
    EXPECT_EQ(status.inode, expected.st_ino);
    EXPECT_EQ(status.sizeBytes, 12u);

    ASSERT_TRUE(file.setPermissions(0640));
    // Truncating also updates the cached size, which becomes 4.
    ASSERT_TRUE(file.truncate(4));
    EXPECT_EQ(file.size(), 4u);
    ASSERT_TRUE(Plain_File::pathStatus(path, status, calls));
    EXPECT_EQ(status.permissions, 0640u);
    EXPECT_EQ(status.sizeBytes, 4u);
    file.close();
    EXPECT_EQ(contentsOf(path), "RIFF");
    // Once the file is closed, there is no descriptor to report on.
    EXPECT_FALSE(file.status(status));
}

TEST_F(PlainFileTest, FolderOfAFileIsSyncedThroughItsOwnDescriptor)
{
    // One open, one sync and one close: the folder is synced through a descriptor of its own.
    EXPECT_TRUE(Plain_File::syncFolderOf(directory.file("a.wav"), calls));
    EXPECT_EQ(calls.count(Call::open), 1);
    EXPECT_EQ(calls.count(Call::sync), 1);
    EXPECT_EQ(calls.count(Call::close), 1);

    // The second sync fails, yet the folder's descriptor is still closed, so the close count
    // reaches 2.
    calls.fail(Call::sync, 2, EIO);
    EXPECT_FALSE(Plain_File::syncFolderOf(directory.file("a.wav"), calls));
    EXPECT_EQ(calls.count(Call::close), 2);
}

// Sets TZ for the test and restores it afterwards.
class ScopedTimeZone
{
public:
    // Keeps the old TZ before replacing it; tzset makes the C time functions read the new value at
    // once.
    explicit ScopedTimeZone(const char* zone)
    {
        if (const char* old = std::getenv("TZ"))
        {
            previous_ = old;
        }
        setenv("TZ", zone, 1);
        tzset();
    }
    // Puts the old value back, or removes TZ if there was none, then applies it with tzset.
    ~ScopedTimeZone()
    {
        if (previous_)
        {
            setenv("TZ", previous_->c_str(), 1);
        }
        else
        {
            unsetenv("TZ");
        }
        tzset();
    }

private:
    // Empty when TZ was unset, so the destructor unsets it instead of setting an empty zone.
    std::optional<std::string> previous_;
};

// Sets the access and modified times together; the ASSERT inside this void helper only leaves the
// helper, not the test.
void setModifiedTime(const std::string& path, std::time_t seconds, long nanoseconds)
{
    const timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

TEST_F(PlainFileTest, ModifiedTimeIsLocalTimeWithTheDaylightRuleOfThatDay)
{
    // Central European Time: UTC+1, and UTC+2 from the last Sunday of March to
    // the last Sunday of October.
    const ScopedTimeZone zone("CET-1CEST,M3.5.0,M10.5.0/3");
    const std::string path = directory.file("a.wav");
    writeFile(path, "RIFF");
    Plain_File file(calls);
    ASSERT_TRUE(file.open(path, Plain_File::readMode));

    // In summer CEST is UTC+2, so 12:34:56.789 UTC reads as 14:34:56.789.
    setModifiedTime(path, 1'625'142'896, 789'000'000); // 2021-07-01 12:34:56.789 UTC
    EXPECT_EQ(file.modifiedTime(), u"2021-07-01 14:34:56.789");
    // In winter CET is UTC+1; 5999999 ns is 5.999999 ms, and it is cut down to .005, not rounded
    // up.
    setModifiedTime(path, 1'610'712'000, 5'999'999); // 2021-01-15 12:00:00.005999 UTC
    EXPECT_EQ(file.modifiedTime(), u"2021-01-15 13:00:00.005");
}

// The real calls, reporting files as a file system without birth times does.
class NoBirthTimeCalls : public FaultyFileSystemCalls
{
public:
    // Calls the real status first, then drops the birth time; pathStatus is left untouched.
    SystemCallResult status(int descriptor, FileStatus& status) override
    {
        const SystemCallResult result = FaultyFileSystemCalls::status(descriptor, status);
        status.created.reset();
        return result;
    }
};

TEST_F(PlainFileTest, CreatedTimeIsEmptyWhereTheFileSystemKeepsNone)
{
    const std::string path = directory.file("a.wav");
    writeFile(path, "RIFF");
    NoBirthTimeCalls noBirthTime;
    Plain_File file(noBirthTime);
    ASSERT_TRUE(file.open(path, Plain_File::readMode));
    EXPECT_EQ(file.createdTime(), u"");
    // The modified time keeps its 23-character "YYYY-MM-DD hh:mm:ss.mmm" form.
    EXPECT_EQ(file.modifiedTime().size(), 23u);
}

TEST_F(PlainFileTest, CreatedTimeWhereTheFileSystemKeepsOne)
{
    const std::string path = directory.file("a.wav");
    writeFile(path, "RIFF");
    FileStatus status;
    ASSERT_TRUE(calls.pathStatus(path, status).ok());
    // Skips the test where the file system keeps no birth time.
    if (!status.created)
    {
        GTEST_SKIP() << "the temporary folder's file system keeps no birth times";
    }
    const ScopedTimeZone zone("UTC0");
    Plain_File file(calls);
    ASSERT_TRUE(file.open(path, Plain_File::readMode));
    // Moving the modified time back leaves the birth time where it was.
    setModifiedTime(path, 0, 0);
    // The epoch shows that the modified time is read afresh on each call.
    EXPECT_EQ(file.modifiedTime(), u"1970-01-01 00:00:00.000");
    const std::u16string created = file.createdTime();
    ASSERT_EQ(created.size(), 23u);
    // The fixed-width format lets plain string comparison order the dates.
    EXPECT_GT(created, u"2020-01-01 00:00:00.000");
}

TEST_F(PlainFileTest, InstalledCallsReachFilesOpenedWithoutNamingThem)
{
    // Plain_File objects built without calls, and the static exists without a calls argument, use
    // the installed calls; exists asks through pathStatus.
    const ScopedFileSystemCalls installed(calls);
    Plain_File file;
    EXPECT_FALSE(file.open(directory.file("missing.wav"), Plain_File::readMode));
    EXPECT_EQ(calls.count(Call::open), 1);
    EXPECT_FALSE(Plain_File::exists(directory.file("missing.wav")));
    EXPECT_EQ(calls.count(Call::pathStatus), 1);
}
} // namespace
