#include "ChunkWriterFixture.h"
#include "FaultyFileSystemCalls.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <set>
#include <string>
#include <sys/stat.h>

namespace
{
using Call = FaultyFileSystemCalls::Call;

const char* callName(Call call)
{
    switch (call)
    {
    case Call::open:
        return "open";
    case Call::close:
        return "close";
    case Call::read:
        return "read";
    case Call::write:
        return "write";
    case Call::seek:
        return "seek";
    case Call::sync:
        return "sync";
    case Call::truncate:
        return "truncate";
    case Call::setPermissions:
        return "setPermissions";
    case Call::status:
        return "status";
    case Call::pathStatus:
        return "pathStatus";
    case Call::rename:
        return "rename";
    case Call::remove:
        return "remove";
    }
    return "?";
}

BextFields takeBext()
{
    BextFields bext;
    bext.description = "Take 1";
    bext.version = 1;
    return bext;
}

// A file with a tail: the INFO list after the audio.
WavFixtureBuilder takeFile()
{
    return WavFixtureBuilder().fmt().bext(takeBext()).data(patternBytes(100000)).info({{"INAM", "Title"}});
}

// The two ways a save ends.
struct SavePath
{
    const char* name;
    std::function<void(ParseOutcome&)> edit;
    bool inPlace;
};

const SavePath savePaths[] = {
    // The head keeps its size; a new iXML makes the tail longer than before, so
    // that the file grows and a restore must cut it back.
    {"InPlace",
     [](ParseOutcome& outcome)
     {
         setBextField(outcome, "description", u"Take 2");
         setIxml(outcome, u"<BWFXML/>");
     },
     true},
    // The head outgrows the audio's offset.
    {"ThroughATemporaryFile",
     [](ParseOutcome& outcome)
     {
         setBextField(outcome, "description", u"Take 2");
         setBextField(outcome, "codinghistory", std::u16string(2000, u'x'));
     },
     false},
};

// Parses the fixture at path with calls in force from the start (the tree's
// files take them when they are made), then starts counting afresh, so that
// occurrences count the calls of the save alone.
ParseOutcome parseCounting(const std::string& path, FaultyFileSystemCalls& calls)
{
    takeFile().write(path);
    ParseOutcome outcome = parseWavFile(path);
    EXPECT_TRUE(outcome.ok()) << outcome.errorText;
    calls.resetCounts();
    return outcome;
}

class FailingSave : public ChunkWriterTest, public testing::WithParamInterface<SavePath>
{
protected:
    std::string userTemporaryFile() const { return path() + ".tmp"; }
    const Bytes userBytes = bytesOf("a user's own file");
};

// Whatever single call fails, the file is either the original or the complete
// new file, never anything between; no temporary file is left behind; a file
// of the user's named like the old temporary file is not touched.
TEST_P(FailingSave, LeavesTheOriginalOrTheNewFileAndNoTemporaryFile)
{
    const SavePath& savePath = GetParam();
    const Bytes original = takeFile().bytes();
    writeBytesTo(userTemporaryFile(), userBytes);

    FaultyFileSystemCalls counting;
    {
        const ScopedFileSystemCalls scope(counting);
        ParseOutcome outcome = parseCounting(path(), counting);
        const auto inode = statusOf(path()).st_ino;
        savePath.edit(outcome);
        const SaveOutcome saved = saveTree(*outcome.root);
        ASSERT_TRUE(saved.ok()) << saved.errorText;
        ASSERT_EQ(statusOf(path()).st_ino == inode, savePath.inPlace);
    }
    const Bytes saved = fileBytes(path());
    ASSERT_NE(saved, original);

    int failures = 0;
    for (const Call call : FaultyFileSystemCalls::allCalls)
    {
        for (int occurrence = 1; occurrence <= counting.count(call); ++occurrence)
        {
            SCOPED_TRACE(std::string(callName(call)) + " #" + std::to_string(occurrence));
            FaultyFileSystemCalls calls;
            const ScopedFileSystemCalls scope(calls);
            ParseOutcome outcome = parseCounting(path(), calls);
            calls.fail(call, occurrence, EIO);
            savePath.edit(outcome);

            const SaveOutcome result = saveTree(*outcome.root);

            const Bytes bytes = fileBytes(path());
            if (result.ok())
            {
                EXPECT_EQ(bytes, saved);
            }
            else if (result.errorText.rfind("The file is saved", 0) == 0)
            {
                ++failures;
                EXPECT_EQ(bytes, saved) << result.errorText;
            }
            else
            {
                ++failures;
                EXPECT_EQ(bytes, original) << result.errorText;
            }
            EXPECT_EQ(namesIn(directory.path()), (std::set<std::string>{"take.wav", "take.wav.tmp"}));
            EXPECT_EQ(fileBytes(userTemporaryFile()), userBytes);
        }
    }
    for (const Call call : {Call::open, Call::write, Call::sync})
    {
        EXPECT_GT(counting.count(call), 0) << callName(call);
    }
    EXPECT_GT(failures, 0);
}

INSTANTIATE_TEST_SUITE_P(Faults, FailingSave, testing::ValuesIn(savePaths), testing::PrintToStringParamName());

// --- In place: what the text says about the restore -------------------------------------

struct RestoreCase
{
    const char* name;
    Call call;
    int occurrence; // 0: every call of the kind
    const char* expectedText;
};

class InPlaceFailure : public ChunkWriterTest, public testing::WithParamInterface<RestoreCase>
{
};

TEST_P(InPlaceFailure, WritesTheKeptBytesBackAndSaysWhetherThatWorked)
{
    const RestoreCase& c = GetParam();
    const Bytes original = takeFile().bytes();
    FaultyFileSystemCalls calls;
    const ScopedFileSystemCalls scope(calls);
    ParseOutcome outcome = parseCounting(path(), calls);
    calls.fail(c.call, c.occurrence, EIO);
    savePaths[0].edit(outcome);

    const SaveOutcome result = saveTree(*outcome.root);

    EXPECT_EQ(result.errorKind, "exception_write");
    EXPECT_EQ(result.errorText, c.expectedText);
    EXPECT_EQ(fileBytes(path()), original);
}

INSTANTIATE_TEST_SUITE_P(
    Restore, InPlaceFailure,
    testing::Values(
        // The tail (write 1) extended the file before the head failed: the
        // restore writes both back and cuts the file to its old size.
        RestoreCase{"HeadWriteFails", Call::write, 2, "Can not write input file, the original content was restored"},
        RestoreCase{"SyncFails", Call::sync, 1, "Can not sync the file, the original content was restored"},
        RestoreCase{"TailSeekFails", Call::seek, 5, "Can not seek input file, the original content was restored"},
        // Nothing could be written, so nothing could be restored either: the
        // text cannot promise that the file is whole.
        RestoreCase{"EveryWriteFails", Call::write, 0, "Can not write the file, file may be CORRUPTED"}),
    testing::PrintToStringParamName());

// --- Another program changed the file -------------------------------------------------

enum class Change
{
    replaced, // another file with the same bytes renamed over it
    appended, // the same file, longer
    touched,  // the same bytes, a new last-write time
};

struct ChangedFileCase
{
    const char* name;
    Change change;
    bool inPlace;
    // When the change happens: before the save, or just before this call of the save.
    std::optional<std::pair<Call, int>> during;
};

class ChangedFile : public ChunkWriterTest, public testing::WithParamInterface<ChangedFileCase>
{
protected:
    void change(Change kind)
    {
        switch (kind)
        {
        case Change::replaced:
            // A copy of the same bytes: only the identity tells it apart.
            writeBytesTo(path() + ".new", fileBytes(path()));
            std::filesystem::rename(path() + ".new", path());
            break;
        case Change::appended:
        {
            std::ofstream out(path(), std::ios::binary | std::ios::app);
            out << "more";
            break;
        }
        case Change::touched:
        {
            const timespec times[2] = {{0, UTIME_OMIT}, {1000000000, 0}};
            ASSERT_EQ(::utimensat(AT_FDCWD, path().c_str(), times, 0), 0);
            break;
        }
        }
    }
};

TEST_P(ChangedFile, IsNotSavedOver)
{
    const ChangedFileCase& c = GetParam();
    FaultyFileSystemCalls calls;
    const ScopedFileSystemCalls scope(calls);
    ParseOutcome outcome = parseCounting(path(), calls);
    savePaths[c.inPlace ? 0 : 1].edit(outcome);
    Bytes changed;
    if (c.during)
    {
        calls.before(c.during->first, c.during->second,
                     [&]
                     {
                         change(c.change);
                         changed = fileBytes(path());
                     });
    }
    else
    {
        change(c.change);
        changed = fileBytes(path());
    }

    const SaveOutcome result = saveTree(*outcome.root);

    EXPECT_EQ(result.errorKind, "exception_write");
    EXPECT_EQ(result.errorText, "File changed since it was read");
    EXPECT_FALSE(changed.empty());
    EXPECT_EQ(fileBytes(path()), changed);
    EXPECT_EQ(namesIn(directory.path()), std::set<std::string>{"take.wav"});
}

INSTANTIATE_TEST_SUITE_P(
    Identity, ChangedFile,
    testing::Values(ChangedFileCase{"ReplacedBeforeAnInPlaceSave", Change::replaced, true, std::nullopt},
                    ChangedFileCase{"AppendedToBeforeAnInPlaceSave", Change::appended, true, std::nullopt},
                    ChangedFileCase{"TouchedBeforeAnInPlaceSave", Change::touched, true, std::nullopt},
                    ChangedFileCase{"ReplacedBeforeANewFileIsWritten", Change::replaced, false, std::nullopt},
                    ChangedFileCase{"AppendedToBeforeANewFileIsWritten", Change::appended, false, std::nullopt},
                    ChangedFileCase{"TouchedBeforeANewFileIsWritten", Change::touched, false, std::nullopt},
                    // Between the check of the open input file and the reopening
                    // for writing in place (the save's first open).
                    ChangedFileCase{"ReplacedJustBeforeTheReopen", Change::replaced, true, std::pair{Call::open, 1}},
                    // While the new file is written, before it would be renamed
                    // (the first sync is the new file's).
                    ChangedFileCase{"ReplacedBeforeTheRename", Change::replaced, false, std::pair{Call::sync, 1}},
                    ChangedFileCase{"TouchedBeforeTheRename", Change::touched, false, std::pair{Call::sync, 1}}),
    testing::PrintToStringParamName());

// --- The input file ends early -----------------------------------------------------------

struct EarlyEndCase
{
    const char* name;
    bool inPlace;
    bool lastRead; // the last read of the save, else its first
};

class InputEndsEarly : public ChunkWriterTest, public testing::WithParamInterface<EarlyEndCase>
{
};

TEST_P(InputEndsEarly, FailsWithAReadErrorAndKeepsTheOriginal)
{
    const EarlyEndCase& c = GetParam();
    const SavePath& savePath = savePaths[c.inPlace ? 0 : 1];
    int reads = 0;
    {
        FaultyFileSystemCalls counting;
        const ScopedFileSystemCalls scope(counting);
        ParseOutcome outcome = parseCounting(path(), counting);
        savePath.edit(outcome);
        ASSERT_TRUE(saveTree(*outcome.root).ok());
        reads = counting.count(Call::read);
    }
    FaultyFileSystemCalls calls;
    const ScopedFileSystemCalls scope(calls);
    ParseOutcome outcome = parseCounting(path(), calls);
    const Bytes original = fileBytes(path());
    calls.reachEnd(c.lastRead ? reads : 1);
    savePath.edit(outcome);

    const SaveOutcome result = saveTree(*outcome.root);

    EXPECT_EQ(result.errorKind, "exception_read");
    EXPECT_EQ(fileBytes(path()), original);
    EXPECT_EQ(namesIn(directory.path()), std::set<std::string>{"take.wav"});
}

INSTANTIATE_TEST_SUITE_P(Copy, InputEndsEarly,
                         testing::Values(
                             // Copying the audio into the new file (its last 32 KiB block).
                             EarlyEndCase{"WhileTheAudioIsCopied", false, true},
                             // Copying the unchanged fmt chunk into the head.
                             EarlyEndCase{"WhileAnUnchangedChunkIsCopied", true, false}),
                         testing::PrintToStringParamName());
} // namespace
