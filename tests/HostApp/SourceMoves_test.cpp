// Moving and deleting watched sources: only the file expected leaves its name, whatever another
// program moves onto that name at the moment of the act; no file is ever lost or replaced.
#include "SourceMoves.h"

#include "NamedCase.h"
#include "SourceIdentity.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

using Entries = std::vector<std::string>;

bool startsWith(const std::string& text, const std::string& start)
{
    return text.rfind(start, 0) == 0;
}

// Calls that see folder and source on two devices: a rename into folder from outside it fails
// with EXDEV.
HostFileCalls acrossDevices(const std::string& folder, HostFileCalls calls = {})
{
    calls.renameNoReplace = [real = calls.renameNoReplace, folder](const char* from, const char* to) {
        if (startsWith(to, folder + "/") && !startsWith(from, folder + "/"))
        {
            errno = EXDEV;
            return -1;
        }
        return real(from, to);
    };
    return calls;
}

class SourceMoves : public testing::Test
{
protected:
    SourceMoves()
    {
        writeBytes(source, "source audio");
        writeBytes(newcomer, "new audio");
        std::filesystem::create_directories(processed);
    }

    // The file at source as it is now.
    ExpectedFile expectedSource() const
    {
        struct stat status{};
        EXPECT_EQ(::stat(source.c_str(), &status), 0);
        return expectedIdentity(fileIdentityOf(status));
    }

    // Another program moves the newcomer onto the source's name.
    void newcomerTakesTheName() const { std::filesystem::rename(newcomer, source); }

    std::string content(const std::string& path) const { return fileBytes(path).value_or("<missing>"); }

    ino_t inodeOf(const std::string& path) const
    {
        struct stat status{};
        return ::stat(path.c_str(), &status) == 0 ? status.st_ino : 0;
    }

    // The entries of the source's folder (without the folders in it).
    Entries sourceFolderFiles() const
    {
        Entries files;
        for (const std::string& name : folderEntries(folder.path()))
            if (std::filesystem::is_regular_file(folder / name))
                files.push_back(name);
        return files;
    }

    TempFolder folder;
    const std::string source = folder / "X.wav";
    const std::string newcomer = folder / "Incoming/X.wav";
    const std::string processed = folder / "Processed";
};

// ---------------------------------------------------------------------------
// Moves and deletes of the file expected

TEST_F(SourceMoves, OnOneDeviceRenamesAndNeverReplaces)
{
    const ino_t inode = inodeOf(source);
    writeBytes(processed + "/X.wav", "older");
    const SourceAct act = moveSourceInto(source, processed, expectedSource());
    ASSERT_EQ(act.outcome, SourceActOutcome::Done);
    EXPECT_EQ(act.at, processed + "/X(1).wav");
    EXPECT_EQ(inodeOf(act.at), inode) << "a rename, not a copy";
    EXPECT_EQ(content(processed + "/X.wav"), "older");
    EXPECT_EQ(sourceFolderFiles(), Entries{}) << "no private name left behind";
}

// As a rename (and mv across file systems) keeps them: the permission bits, and the access and
// modification times to the nanosecond.
TEST_F(SourceMoves, AcrossDevicesCopiesThenRemovesTheSourceWithItsModeAndTimes)
{
    ASSERT_EQ(::chmod(source.c_str(), 0640), 0);
    const timespec times[2] = {{1500000000, 123456789}, {1600000000, 987654321}};
    ASSERT_EQ(::utimensat(AT_FDCWD, source.c_str(), times, 0), 0);
    const SourceAct act = moveSourceInto(source, processed, expectedSource(), acrossDevices(processed));
    ASSERT_EQ(act.outcome, SourceActOutcome::Done);
    EXPECT_EQ(act.at, processed + "/X.wav");
    // Before the copy is read: a read sets an access time older than the last write to now.
    struct stat moved{};
    ASSERT_EQ(::stat(act.at.c_str(), &moved), 0);
    EXPECT_EQ(content(act.at), "source audio");
    EXPECT_EQ(sourceFolderFiles(), Entries{});
    EXPECT_EQ(moved.st_mode & 07777, 0640u);
    EXPECT_EQ(moved.st_atim.tv_sec, times[0].tv_sec);
    EXPECT_EQ(moved.st_atim.tv_nsec, times[0].tv_nsec);
    EXPECT_EQ(moved.st_mtim.tv_sec, times[1].tv_sec);
    EXPECT_EQ(moved.st_mtim.tv_nsec, times[1].tv_nsec);
}

TEST_F(SourceMoves, DeleteRemovesTheFileExpected)
{
    const SourceAct act = deleteSource(source, expectedSource());
    EXPECT_EQ(act.outcome, SourceActOutcome::Done);
    EXPECT_EQ(sourceFolderFiles(), Entries{});
}

// ---------------------------------------------------------------------------
// Another file at the name: at the moment of the act, or before it

// When the other file arrives, and what is asked of the source.
struct ArrivalCase : mivotest::NamedCase
{
    // Breaks calls so that the newcomer takes the source's name at that step (the test's own
    // hook; the real call follows).
    std::function<HostFileCalls(const std::function<void()>& arrive, const std::string& processed)> calls;
    bool deleting;
    SourceActOutcome outcome;
    std::string processedContent;  // the file in Processed afterwards ("" for none)
};

class OtherFileAtTheName : public SourceMoves, public testing::WithParamInterface<ArrivalCase> {};

// Whatever happens, the newcomer is never moved or deleted: it stays at the name, untouched, to
// be processed as a source of its own.
TEST_P(OtherFileAtTheName, StaysAtTheNameUntouched)
{
    const ArrivalCase& c = GetParam();
    const ExpectedFile expected = expectedSource();
    const ino_t newcomerInode = inodeOf(newcomer);
    bool arrived = false;
    const HostFileCalls calls = c.calls(
        [&] {
            if (!std::exchange(arrived, true))
                newcomerTakesTheName();
        },
        processed);
    const SourceAct act =
        c.deleting ? deleteSource(source, expected, calls) : moveSourceInto(source, processed, expected, calls);
    EXPECT_TRUE(arrived);
    EXPECT_EQ(act.outcome, c.outcome);
    EXPECT_EQ(content(source), "new audio");
    EXPECT_EQ(inodeOf(source), newcomerInode);
    EXPECT_EQ(sourceFolderFiles(), Entries{"X.wav"}) << "no private name left behind";
    if (c.processedContent.empty())
    {
        EXPECT_EQ(folderEntries(processed), Entries{});
    }
    else
    {
        EXPECT_EQ(folderEntries(processed), Entries{"X.wav"});
        EXPECT_EQ(content(processed + "/X.wav"), c.processedContent);
    }
    if (c.outcome == SourceActOutcome::NotExpected)
        EXPECT_EQ(act.at, source);
}

// The hook runs inside a call before the real one.
HostFileCalls beforeRename(const std::function<void()>& arrive, HostFileCalls calls = {})
{
    calls.renameFile = [real = calls.renameFile, arrive](const char* from, const char* to) {
        arrive();
        return real(from, to);
    };
    return calls;
}

INSTANTIATE_TEST_SUITE_P(
    Arrivals, OtherFileAtTheName,
    testing::Values(
        // The copy to another file system takes a while: a file renamed onto the name during it
        // was deleted once the copy was done.
        ArrivalCase{{"DuringTheCopyAcrossDevices"},
                    [](const std::function<void()>& arrive, const std::string& processed) {
                        HostFileCalls calls;
                        calls.writeFile = [real = calls.writeFile, arrive](int fd, const void* bytes, std::size_t count) {
                            arrive();
                            return real(fd, bytes, count);
                        };
                        return acrossDevices(processed, calls);
                    },
                    false, SourceActOutcome::Done, "source audio"},
        // Deleting after processing: the newcomer arrives as the source is removed.
        ArrivalCase{{"AsTheSourceIsDeleted"},
                    [](const std::function<void()>& arrive, const std::string&) {
                        HostFileCalls calls;
                        calls.removeFile = [real = calls.removeFile, arrive](const char* path) {
                            arrive();
                            return real(path);
                        };
                        return calls;
                    },
                    true, SourceActOutcome::Done, ""},
        // The newcomer replaced the source just before the act: it is found, and put back.
        ArrivalCase{{"BeforeAMoveOnOneDevice"},
                    [](const std::function<void()>& arrive, const std::string&) { return beforeRename(arrive); },
                    false, SourceActOutcome::NotExpected, ""},
        ArrivalCase{{"BeforeAMoveAcrossDevices"},
                    [](const std::function<void()>& arrive, const std::string& processed) {
                        return acrossDevices(processed, beforeRename(arrive));
                    },
                    false, SourceActOutcome::NotExpected, ""},
        ArrivalCase{{"BeforeADelete"},
                    [](const std::function<void()>& arrive, const std::string&) { return beforeRename(arrive); },
                    true, SourceActOutcome::NotExpected, ""}),
    mivotest::CaseName());

// A third file takes the name while the second is being put back: the second goes beside it.
TEST_F(SourceMoves, FileFoundIsPutBesideANameTakenAgain)
{
    const ExpectedFile expected = expectedSource();
    const std::string third = folder / "Incoming/Third.wav";
    writeBytes(third, "third audio");
    HostFileCalls calls = beforeRename([&, done = false]() mutable {
        if (!std::exchange(done, true))
            newcomerTakesTheName();
    });
    calls.renameNoReplace = [real = calls.renameNoReplace, &third, this](const char* from, const char* to) {
        if (source == to && std::filesystem::exists(third))
            std::filesystem::rename(third, source);
        return real(from, to);
    };
    const SourceAct act = moveSourceInto(source, processed, expected, calls);
    EXPECT_EQ(act.outcome, SourceActOutcome::NotExpected);
    EXPECT_EQ(act.at, folder / "X(1).wav");
    EXPECT_EQ(content(source), "third audio");
    EXPECT_EQ(content(folder / "X(1).wav"), "new audio");
    EXPECT_EQ(folderEntries(processed), Entries{});
}

TEST_F(SourceMoves, MissingSourceIsNotExpectedAndChangesNothing)
{
    const ExpectedFile expected = expectedSource();
    std::filesystem::remove(source);
    for (const bool deleting : {false, true})
    {
        const SourceAct act = deleting ? deleteSource(source, expected) : moveSourceInto(source, processed, expected);
        EXPECT_EQ(act.outcome, SourceActOutcome::NotExpected);
        EXPECT_EQ(act.at, "");
    }
    EXPECT_EQ(sourceFolderFiles(), Entries{});
    EXPECT_EQ(folderEntries(processed), Entries{});
}

// The same file written again in place is not the file that was read.
TEST_F(SourceMoves, SourceWrittenAgainInPlaceStays)
{
    const ExpectedFile expected = expectedSource();
    const timespec later[2] = {{0, UTIME_OMIT}, {std::time(nullptr) + 5, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, source.c_str(), later, 0), 0);
    EXPECT_EQ(deleteSource(source, expected).outcome, SourceActOutcome::NotExpected);
    EXPECT_EQ(content(source), "source audio");
}

// ---------------------------------------------------------------------------
// Failures: the source stays where it was

// On one device the rename has taken the file out of the source's name, whatever the flush: the
// move is done, with the flush's error beside it. Across devices the copy is not known to be
// stored, so the source stays.
TEST_F(SourceMoves, FailedFolderSyncIsReported)
{
    for (const bool twoDevices : {false, true})
    {
        SCOPED_TRACE(twoDevices ? "across devices" : "on one device");
        writeBytes(source, "source audio");
        HostFileCalls calls;
        Entries synced;
        calls.syncFolder = [&](const char* folder) {
            synced.emplace_back(folder);
            errno = EIO;
            return -1;
        };
        if (twoDevices)
            calls = acrossDevices(processed, calls);
        const SourceAct act = moveSourceInto(source, processed, expectedSource(), calls);
        EXPECT_EQ(act.outcome, twoDevices ? SourceActOutcome::Failed : SourceActOutcome::Done);
        EXPECT_EQ(act.error, EIO);
        EXPECT_EQ(synced, Entries{processed});
        // Renamed on one device (the rename itself is atomic); across devices the source stays.
        EXPECT_EQ(act.at, twoDevices ? source : processed + "/X.wav");
        EXPECT_EQ(std::filesystem::exists(source), twoDevices);
        std::filesystem::remove_all(processed);
        std::filesystem::create_directories(processed);
    }
}

TEST_F(SourceMoves, FailedCopyOrRemovalKeepsTheSourceAtItsName)
{
    HostFileCalls calls = acrossDevices(processed);
    calls.writeFile = [](int, const void*, std::size_t) -> ssize_t {
        errno = ENOSPC;
        return -1;
    };
    SourceAct act = moveSourceInto(source, processed, expectedSource(), calls);
    EXPECT_EQ(act.outcome, SourceActOutcome::Failed);
    EXPECT_EQ(act.error, ENOSPC);
    EXPECT_EQ(act.at, source);
    EXPECT_EQ(content(source), "source audio");
    EXPECT_EQ(folderEntries(processed), Entries{});

    HostFileCalls noRemoval;
    noRemoval.removeFile = [](const char*) {
        errno = EBUSY;
        return -1;
    };
    act = deleteSource(source, expectedSource(), noRemoval);
    EXPECT_EQ(act.outcome, SourceActOutcome::Failed);
    EXPECT_EQ(act.at, source);
    EXPECT_EQ(sourceFolderFiles(), Entries{"X.wav"}) << "put back, no private name left behind";

    EXPECT_EQ(moveSourceInto(source, folder / "Missing", expectedSource()).outcome, SourceActOutcome::Failed);
    EXPECT_EQ(content(source), "source audio");
}

// ---------------------------------------------------------------------------
// Names at the file system's limit

// A source whose name is the longest its folder allows still finds a free name beside an older
// file of that name: its stem is shortened to take "(1)", at a character boundary.
struct LongNameCase : mivotest::NamedCase
{
    std::string stemCharacter;  // repeated up to the length
    std::size_t nameBytes;      // of the whole name, ".wav" included
    bool acrossDevices;
};

class LongSourceName : public SourceMoves, public testing::WithParamInterface<LongNameCase> {};

TEST_P(LongSourceName, MovesBesideAnOlderFileOfItsName)
{
    const LongNameCase& c = GetParam();
    std::string stem;
    while (stem.size() + c.stemCharacter.size() + 4 <= c.nameBytes)
        stem += c.stemCharacter;
    const std::string name = stem + ".wav";
    const std::string longSource = folder / name;
    writeBytes(longSource, "long audio");
    writeBytes(processed + "/" + name, "older");
    struct stat status{};
    ASSERT_EQ(::stat(longSource.c_str(), &status), 0);
    const SourceAct act = moveSourceInto(longSource, processed, expectedIdentity(fileIdentityOf(status)),
                                         c.acrossDevices ? acrossDevices(processed) : HostFileCalls());
    ASSERT_EQ(act.outcome, SourceActOutcome::Done) << std::strerror(act.error);
    const std::string placedName = std::filesystem::path(act.at).filename().string();
    EXPECT_LE(placedName.size(), 255u);
    EXPECT_TRUE(placedName.size() >= 7 && placedName.compare(placedName.size() - 7, 7, "(1).wav") == 0) << placedName;
    EXPECT_EQ(name.compare(0, placedName.size() - 7, placedName, 0, placedName.size() - 7), 0)
        << "the stem's start is kept";
    EXPECT_EQ((placedName.size() - 7) % c.stemCharacter.size(), 0u) << "whole characters only";
    EXPECT_EQ(content(act.at), "long audio");
    EXPECT_EQ(content(processed + "/" + name), "older");
    EXPECT_EQ(sourceFolderFiles(), Entries{"X.wav"});
}

INSTANTIATE_TEST_SUITE_P(
    Names, LongSourceName,
    testing::Values(LongNameCase{{"Ascii250"}, "a", 250, false}, LongNameCase{{"Ascii251"}, "a", 251, false},
                    LongNameCase{{"Ascii253"}, "a", 253, false}, LongNameCase{{"Ascii255"}, "a", 255, false},
                    LongNameCase{{"Ascii255AcrossDevices"}, "a", 255, true},
                    LongNameCase{{"TwoByteCharacters254"}, "\xc3\xa9", 254, false},
                    LongNameCase{{"ThreeByteCharacters255"}, "\xe2\x82\xac", 255, false}),
    mivotest::CaseName());

} // namespace
