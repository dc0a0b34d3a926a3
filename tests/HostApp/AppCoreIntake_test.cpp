// How files enter a job: batches, groups, refusals, the free-space question and the programmes
// the plug-in cannot be told about, through a recording fake of the plug-in.

#include "AppCoreTestSupport.h"
#include "FakeMv6nEffect.h"
#include "HostUsageEvents.h"
#include "NamedCase.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>

namespace {

class CoreIntake : public CoreFixture
{
protected:
    std::vector<std::string> commands() const
    {
        std::vector<std::string> result;
        for (const std::string& entry : effect.log()) {
            if (entry.rfind("process", 0) != 0) {
                result.push_back(entry);
            }
        }
        return result;
    }

    // Every volume shows freeBlocks blocks of 4 KiB free, read at each check.
    void takeFreeBlocksFrom(std::atomic<std::uint64_t>& freeBlocks)
    {
        services.fileCalls.volumeStatus = [&freeBlocks](const char*, struct statvfs* status) {
            std::memset(status, 0, sizeof(*status));
            status->f_frsize = 4096;
            status->f_bsize = 4096;
            status->f_bavail = freeBlocks.load();
            status->f_bfree = freeBlocks.load();
            status->f_blocks = std::uint64_t{1} << 31;
            return 0;
        };
    }
};

TEST_F(CoreIntake, SeveralFilesWithAnalysisAndCorrectionBecomeABatch)
{
    startCore(kWhenAddedAnalyzeAndProcess);
    const std::vector<std::string> files = {writeSource("A.wav", 4800), writeSource("B.wav", 4800)};

    core->acceptFiles(files, FileOrigin::User);

    EXPECT_TRUE(core->isBatchMode());
    EXPECT_EQ(core->batchList(), files);
    EXPECT_EQ(views.calls(), std::vector<std::string>{"abort shown"});
    EXPECT_TRUE(effect.log().empty());
    EXPECT_FALSE(core->fileGroup().isLoaded());
    // While the batch is worked off, the user's files are not taken.
    core->acceptFiles({files[0]}, FileOrigin::User);
    EXPECT_TRUE(effect.log().empty());
}

TEST_F(CoreIntake, SeveralFilesWithAnalysisOnlyAnalyseTheFirstAcceptableOne)
{
    startCore(kWhenAddedAnalyze);
    writeBytes(folders.source("notes.wav"), "no audio here");
    const std::string first = writeSource("A.wav", 4800);
    const std::string second = writeSource("B.wav", 9600);

    core->acceptFiles({folders.source("notes.wav"), first, second}, FileOrigin::User);
    ASSERT_TRUE(waitForJobEnd(*core));

    EXPECT_EQ(commands(), (std::vector<std::string>{"cmd1 1", "cmd0 2", "block 48000", "rate 48000", "cmd2 4800", "cmd9",
                                                    "cmd3"}));
    EXPECT_EQ(core->jobOutcome(), JobOutcome::Analysed);
    EXPECT_EQ(core->fileGroup().memberPaths(), std::vector<std::string>{first});
    // The file skipped on the way is named beside the job's.
    EXPECT_EQ(views.calls(), (std::vector<std::string>{"fileInfo A.wav | 1 of 3 files refused: notes.wav: not an audio "
                                                       "file valid",
                                                       "busy", "button 0 running", "idle", "button 0 idle"}));
    EXPECT_EQ(boxes.texts(), std::vector<std::string>{std::string(JobMessages::kUnsupportedFile) +
                                                      "\n1 of 3 files refused:\nnotes.wav: not an audio file"});
    EXPECT_FALSE(core->isBatchMode());
}

TEST_F(CoreIntake, CentreOfASurroundGroupOpensAllSixMembers)
{
    startCore(kWhenAddedAnalyze);
    for (const char* suffix : {"L", "R", "C", "LFE", "Ls", "Rs"}) {
        writeSource(std::string("Mix.") + suffix + ".wav", 4800, 1);
    }

    core->acceptFiles({folders.source("Mix.C.wav")}, FileOrigin::User);
    ASSERT_TRUE(waitForJobEnd(*core));

    std::vector<std::string> members;
    for (const char* suffix : {"L", "R", "C", "LFE", "Ls", "Rs"}) {
        members.push_back(folders.source(std::string("Mix.") + suffix + ".wav"));
    }
    EXPECT_EQ(core->fileGroup().memberPaths(), members);
    const std::vector<std::string> sent = commands();
    ASSERT_GE(sent.size(), 2u);
    EXPECT_EQ(sent[1], "cmd0 6");
    EXPECT_EQ(views.calls().front(), "fileInfo Mix.L.wav valid");
}

struct RefusalCase
{
    const char* name;
    // Written into Source: "text:" files hold no audio, "empty:" files nothing, "cut:" files are
    // WAVs that lost their last 1000 bytes; "rate8000:" and "channels7:" WAVs have that stream;
    // "ima:" WAVs hold IMA ADPCM; "folder:" names are folders; other names are mono WAVs.
    std::vector<std::string> files;
    std::string fileInfo;
    std::string why;  // the line below the unsupported-file sentence; "": no box and no usage event 12
};

class CoreRefusal : public CoreIntake, public testing::WithParamInterface<RefusalCase>
{
protected:
    std::string writeFile(const std::string& file)
    {
        const std::size_t colon = file.find(':');
        const std::string kind = colon == std::string::npos ? "" : file.substr(0, colon);
        const std::string name = file.substr(colon == std::string::npos ? 0 : colon + 1);
        const std::string path = folders.source(name);
        if (kind == "text") {
            writeBytes(path, "no audio here");
        } else if (kind == "empty") {
            writeBytes(path, "");
        } else if (kind == "rate8000") {
            writeSource(name, 4800, 1, 8000);
        } else if (kind == "channels7") {
            writeSource(name, 4800, 7);
        } else if (kind == "folder") {
            std::filesystem::create_directories(path);
        } else if (kind == "ima") {
            writeSoundFile(path, SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM, 2, 48000, 4800);
        } else {
            writeSource(name, 4800, 1);
            if (kind == "cut") {
                cutFileTo(path, static_cast<std::int64_t>(fileBytes(path)->size()) - 1000);
            }
        }
        return path;
    }
};

TEST_P(CoreRefusal, RefusedFilesResetTheResultsAsRefused)
{
    const RefusalCase& c = GetParam();
    startCore(kWhenAddedAnalyzeAndProcess);
    std::vector<std::string> paths;
    for (const std::string& file : c.files) {
        paths.push_back(writeFile(file));
    }

    core->acceptFiles({paths.front()}, FileOrigin::User);

    EXPECT_EQ(effect.log(), std::vector<std::string>{"cmd1 0.6666667"});
    EXPECT_EQ(views.calls(), std::vector<std::string>{"fileInfo " + c.fileInfo + " invalid"});
    EXPECT_FALSE(core->fileGroup().isLoaded());
    EXPECT_EQ(core->jobOutcome(), JobOutcome::NotStarted);
    if (!c.why.empty()) {
        // The sentence every refusal gets, and below it why this file was refused.
        EXPECT_EQ(boxes.texts(), std::vector<std::string>{std::string(JobMessages::kUnsupportedFile) + "\n" + c.why});
        const auto reported = events.events();
        ASSERT_EQ(reported.size(), 1u);
        EXPECT_EQ(reported[0].code, kUsageChosenDroppedFileRejected);
        // The reason alone: no file name travels with a usage event.
        EXPECT_EQ(reported[0].text.find(c.fileInfo), std::string::npos) << reported[0].text;
        EXPECT_FALSE(reported[0].text.empty());
    } else {
        EXPECT_TRUE(boxes.boxes().empty());
        EXPECT_TRUE(events.events().empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, CoreRefusal,
    testing::Values(RefusalCase{"NoAudio", {"text:notes.wav"}, "notes.wav", "not an audio file"},
                    RefusalCase{"Empty", {"empty:take.wav"}, "take.wav", "the file is empty"},
                    RefusalCase{"SampleRate", {"rate8000:phone.wav"}, "phone.wav",
                                "Sample rate 8000 Hz is not supported (44100, 48000, 96000)"},
                    RefusalCase{"ChannelCount", {"channels7:mix.wav"}, "mix.wav",
                                "7 channels: only mono, stereo and 5.1"},
                    RefusalCase{"Truncated", {"cut:take.wav"}, "take.wav",
                                "the file is truncated: it holds 13400 of the 14400 audio bytes its header declares"},
                    RefusalCase{"ImaAdpcm", {"ima:voice.wav"}, "voice.wav", "IMA ADPCM encoding is not supported"},
                    RefusalCase{"Folder", {"folder:Drums"}, "Drums", "Drums is a folder, and folders are not taken"},
                    RefusalCase{"NameTooLong", {std::string(246, 'n') + ".wav"}, std::string(246, 'n') + ".wav",
                                "the file name is too long: its output's name may need 286 bytes, the destination "
                                "folder takes at most 255"},
                    // The group's own name is short enough, its centre member's is not.
                    RefusalCase{"GroupMemberNameTooLong",
                                {std::string(212, 'g') + ".L.wav", std::string(212, 'g') + ".R.wav",
                                 std::string(212, 'g') + ".C.wav", std::string(212, 'g') + ".LFE.wav",
                                 std::string(212, 'g') + ".Ls.wav", std::string(212, 'g') + ".Rs.wav"},
                                std::string(212, 'g') + ".LFE.wav",
                                "the file name is too long: its output's name may need 256 bytes, the destination "
                                "folder takes at most 255"},
                    RefusalCase{"SurroundMemberMissing",
                                {"Mix.C.wav", "Mix.L.wav", "Mix.R.wav", "Mix.Ls.wav", "Mix.Rs.wav"},
                                "Some surround file is missing: Mix.LFE.wav",
                                ""}),
    mivotest::CaseName());

// Every file of a multi-file drop is refused: the strip counts and names them, the box lists each
// with its reason.
TEST_F(CoreIntake, SeveralRefusedFilesAreNamedWithTheirReasons)
{
    startCore(kWhenAddedAnalyze);
    writeBytes(folders.source("notes.wav"), "no audio here");
    const std::string phone = writeSource("phone.wav", 4800, 1, 8000);
    core->acceptFiles({folders.source("notes.wav"), phone}, FileOrigin::User);

    EXPECT_EQ(views.calls(), std::vector<std::string>{"fileInfo 2 of 2 files refused: notes.wav: not an audio file; "
                                                      "phone.wav: Sample rate 8000 Hz is not supported (44100, 48000, "
                                                      "96000) invalid"});
    EXPECT_EQ(boxes.texts(), std::vector<std::string>{std::string(JobMessages::kUnsupportedFile) +
                                                      "\n2 of 2 files refused:\nnotes.wav: not an audio file\n"
                                                      "phone.wav: Sample rate 8000 Hz is not supported (44100, 48000, "
                                                      "96000)"});
}

// The members of a pair must agree: the strip says in what, naming both files. Two files of one
// duration at two rates differ in frames too; the rates are what is wrong.
struct PairMismatchCase : mivotest::NamedCase
{
    std::int64_t rightFrames;
    int rightRate;
    std::string fileInfo;
};

class PairMismatch : public CoreIntake, public testing::WithParamInterface<PairMismatchCase>
{
};

TEST_P(PairMismatch, NamesWhatDiffers)
{
    const PairMismatchCase& c = GetParam();
    startCore(kWhenAddedAnalyze);
    writeSource("Mix.L.wav", 48000, 1, 48000);
    writeSource("Mix.R.wav", c.rightFrames, 1, c.rightRate);
    core->acceptFiles({folders.source("Mix.R.wav")}, FileOrigin::User);

    EXPECT_EQ(views.calls(), (std::vector<std::string>{"fileInfo Mix.L.wav valid", "fileInfo " + c.fileInfo + " invalid"}));
    EXPECT_FALSE(core->fileGroup().isLoaded());
    EXPECT_EQ(core->jobOutcome(), JobOutcome::NotStarted);
}

INSTANTIATE_TEST_SUITE_P(
    Pairs, PairMismatch,
    testing::Values(PairMismatchCase{{"Lengths"}, 47999, 48000, "lengths differ: Mix.L.wav 48000 frames, Mix.R.wav 47999"},
                    PairMismatchCase{{"RatesOfOneDuration"}, 44100, 44100,
                                     "rates differ: Mix.L.wav 48000 Hz, Mix.R.wav 44100 Hz"}),
    mivotest::CaseName());

TEST_F(CoreIntake, DoNothingOnlyShowsTheFile)
{
    startCore(kWhenAddedShowOnly);
    core->acceptFiles({writeSource("A.wav", 4800)}, FileOrigin::User);

    EXPECT_EQ(effect.log(), std::vector<std::string>{"cmd1 1"});
    EXPECT_TRUE(core->fileGroup().isLoaded());
    EXPECT_FALSE(core->isBusy());
    EXPECT_EQ(core->jobOutcome(), JobOutcome::NotStarted);
}

// The watch-folder thread waits while watchJobBusy is set; a hand-over that starts no job must
// clear it.
TEST_F(CoreIntake, HandOverThatStartsNoJobReleasesTheWatchFolderThread)
{
    startCore(kWhenAddedAnalyzeAndProcess);
    // A pair one frame apart does not open.
    const std::vector<std::string> pair = {writeSource("X.L.wav", 4800, 1), writeSource("X.R.wav", 4801, 1)};
    core->setWatchJobBusy(true);
    core->acceptFiles(pair, FileOrigin::WatchGroup);
    EXPECT_FALSE(core->isWatchJobBusy());
    EXPECT_EQ(core->jobOutcome(), JobOutcome::NotStarted);
    EXPECT_EQ(effect.log(), (std::vector<std::string>{"cmd1 1", "cmd1 0.6666667"}));

    // A batch item when the when-added action is no longer analysis and correction.
    HostJobSettings settings = folders.jobSettings(kWhenAddedShowOnly);
    core->setJobSettings(settings);
    core->setWatchJobBusy(true);
    core->acceptFiles({writeSource("Y.wav", 4800)}, FileOrigin::WatchSingle);
    EXPECT_FALSE(core->isWatchJobBusy());
    EXPECT_EQ(core->jobOutcome(), JobOutcome::NotStarted);
}

TEST_F(CoreIntake, WatchModeTakesTheWatchedFilesOnlyAndAlwaysCorrects)
{
    startCore(kWhenAddedShowOnly, true);
    core->setWatching(true);
    const std::string file = writeSource("W.wav", 4800);

    core->acceptFiles({file}, FileOrigin::User);
    EXPECT_TRUE(effect.log().empty());

    core->acceptFiles({file}, FileOrigin::WatchGroup);
    EXPECT_TRUE(core->isWatchJobBusy());
    ASSERT_TRUE(waitUntil(*core, [&] { return !core->isWatchJobBusy(); }));
    EXPECT_EQ(core->jobOutcome(), JobOutcome::Placed);
    EXPECT_EQ(folderFiles(folders.out()), std::vector<std::string>{"W.wav"});
    // No running look for the action buttons in watch mode.
    for (const std::string& call : views.calls()) {
        EXPECT_EQ(call.rfind("button", 0), std::string::npos) << call;
    }
}

// The free-space question: Retry checks again, Cancel gives the files up and ends a batch.
TEST_F(CoreIntake, CancelledSpaceQuestionGivesTheFilesUpAndEndsTheBatch)
{
    std::atomic<std::uint64_t> freeBlocks{0};
    takeFreeBlocksFrom(freeBlocks);
    startCore(kWhenAddedAnalyzeAndProcess);
    core->setBatchMode(true);
    core->setWatchJobBusy(true);
    boxes.answerNext(true);   // Retry: still short
    boxes.answerNext(false);  // Cancel

    core->acceptFiles({writeSource("A.wav", 48000)}, FileOrigin::WatchSingle);

    ASSERT_EQ(boxes.boxes().size(), 2u);
    EXPECT_EQ(boxes.boxes()[0].caption, "Mv6n Sonequal - Warning");
    EXPECT_EQ(boxes.boxes()[0].kind, kMessageBoxRetryCancel);
    EXPECT_EQ(boxes.boxes()[0].text.rfind("There is not enough free space to process file:\n", 0), 0u);
    EXPECT_EQ(effect.log(), std::vector<std::string>{"cmd1 0.6666667"});
    EXPECT_FALSE(core->isBatchMode());
    EXPECT_FALSE(core->isWatchJobBusy());
    EXPECT_TRUE(core->isBatchEmpty());
    EXPECT_EQ(views.calls(), (std::vector<std::string>{"abort hidden", "fileInfo A.wav invalid"}));
}

// A file the user gives up at the free-space question takes the place of the file shown before:
// the strip never names a file whose group is closed.
TEST_F(CoreIntake, CancelledSpaceQuestionShowsTheRefusedFileNotTheOneBefore)
{
    std::atomic<std::uint64_t> freeBlocks{std::uint64_t{1} << 30};
    takeFreeBlocksFrom(freeBlocks);
    startCore(kWhenAddedShowOnly);
    core->acceptFiles({writeSource("Before.wav", 48000)}, FileOrigin::User);
    ASSERT_TRUE(core->fileGroup().isLoaded());
    ASSERT_EQ(views.calls().back(), "fileInfo Before.wav valid");

    freeBlocks = 0;
    boxes.answerNext(false); // Cancel
    core->acceptFiles({writeSource("Refused.wav", 48000)}, FileOrigin::User);

    ASSERT_EQ(boxes.boxes().size(), 1u);
    const std::vector<std::string> calls = views.calls();
    EXPECT_EQ(calls.back(), "fileInfo Refused.wav invalid");
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "fileInfo Before.wav valid"), 1);
    EXPECT_FALSE(core->fileGroup().isLoaded());
    EXPECT_EQ(core->jobOutcome(), JobOutcome::NotStarted);
}

// A destination (or Temp) folder that takes no new file is named, with the cause, before any pass
// runs: the job would otherwise run in full and only then fail to store its output.
struct UnwritableCase : mivotest::NamedCase
{
    bool temp;
    std::string firstLine;
};

class UnwritableFolder : public CoreIntake, public testing::WithParamInterface<UnwritableCase> {};

TEST_P(UnwritableFolder, IsAskedAboutBeforeAnyPass)
{
    const std::string refused = GetParam().temp ? folders.temp() : folders.destination();
    services.fileCalls.createUniqueFile = [refused](char* pathTemplate) {
        if (std::string(pathTemplate).rfind(refused + "/", 0) == 0) {
            errno = EACCES;
            return -1;
        }
        return ::mkostemp(pathTemplate, O_CLOEXEC);
    };
    services.fileCalls.createUnnamedFile = [refused, real = services.fileCalls.createUnnamedFile](const char* folder) {
        if (std::string(folder) == refused) {
            errno = EACCES;
            return -1;
        }
        return real(folder);
    };
    startCore(kWhenAddedAnalyzeAndProcess);
    boxes.answerNext(false);  // Cancel
    core->acceptFiles({writeSource("Mix.wav", 48000)}, FileOrigin::User);

    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].kind, kMessageBoxRetryCancel);
    EXPECT_EQ(boxes.texts()[0], GetParam().firstLine + "\nPermission denied: " + refused);
    EXPECT_EQ(effect.log(), std::vector<std::string>{"cmd1 0.6666667"}) << "no pass started";
    EXPECT_FALSE(core->fileGroup().isLoaded());
}

INSTANTIATE_TEST_SUITE_P(Folders, UnwritableFolder,
                         testing::Values(UnwritableCase{{"Destination"}, false, "Unable to store the destination file!"},
                                         UnwritableCase{{"Temp"}, true, "Unable to store temporary file!"}),
                         mivotest::CaseName());

// A Temp or Destination folder that is gone is named with the cause, by hand and in watch mode,
// before any pass.
struct MissingFolderCase : mivotest::NamedCase
{
    bool temp;
    FileOrigin origin;
    std::string firstLine;
};

class MissingFolder : public CoreIntake, public testing::WithParamInterface<MissingFolderCase> {};

TEST_P(MissingFolder, IsNamedWithItsCauseBeforeAnyPass)
{
    const MissingFolderCase& c = GetParam();
    const bool watchMode = c.origin != FileOrigin::User;
    startCore(kWhenAddedAnalyzeAndProcess, watchMode);
    const std::string source = writeSource("Mix.wav", 48000);
    const std::string gone = c.temp ? folders.temp() : folders.destination();
    std::filesystem::remove_all(gone);
    boxes.answerNext(false);  // Cancel
    if (watchMode) {
        core->setWatchJobBusy(true);
    }
    core->acceptFiles({source}, c.origin);

    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].kind, kMessageBoxRetryCancel);
    EXPECT_EQ(boxes.texts()[0], c.firstLine + "\nNo such file or directory: " + gone);
    EXPECT_EQ(effect.log(), std::vector<std::string>{"cmd1 0.6666667"}) << "no pass started";
    EXPECT_FALSE(core->fileGroup().isLoaded());
}

INSTANTIATE_TEST_SUITE_P(
    Folders, MissingFolder,
    testing::Values(MissingFolderCase{{"DestinationByHand"}, false, FileOrigin::User, "Unable to store the destination file!"},
                    MissingFolderCase{{"TempByHand"}, true, FileOrigin::User, "Unable to store temporary file!"},
                    MissingFolderCase{{"DestinationWatched"}, false, FileOrigin::WatchSingle,
                                      "Unable to store the destination file!"},
                    MissingFolderCase{{"TempWatched"}, true, FileOrigin::WatchGroup, "Unable to store temporary file!"}),
    mivotest::CaseName());

// StartAnalysis announces the frame count as a signed 32-bit number: a longer programme is
// refused with a message, never announced cut to its low 32 bits.
TEST_F(CoreIntake, ProgrammeLongerThanTheLargestFrameCountIsRefused)
{
    services.fileCalls.volumeStatus = [](const char*, struct statvfs* status) {
        std::memset(status, 0, sizeof(*status));
        status->f_frsize = 4096;
        status->f_bavail = std::uint64_t{1} << 40;
        status->f_blocks = std::uint64_t{1} << 40;
        return 0;
    };
    startCore(kWhenAddedAnalyzeAndProcess);
    // An 8-bit mono WAV whose data chunk holds 2^31 + 2 frames, as a sparse file.
    const std::uint32_t dataBytes = (1u << 31) + 2;
    const std::string path = folders.source("Long.wav");
    auto le32 = [](std::uint32_t v) {
        return std::string{char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char((v >> 24) & 0xFF)};
    };
    auto le16 = [](std::uint16_t v) { return std::string{char(v & 0xFF), char((v >> 8) & 0xFF)}; };
    const std::string header = "RIFF" + le32(36 + dataBytes) + "WAVE" + "fmt " + le32(16) + le16(1) + le16(1) +
                               le32(48000) + le32(48000) + le16(1) + le16(8) + "data" + le32(dataBytes);
    writeBytes(path, header);
    std::filesystem::resize_file(path, header.size() + dataBytes);

    core->acceptFiles({path}, FileOrigin::User);

    EXPECT_EQ(effect.log(), (std::vector<std::string>{"cmd1 1", "cmd1 0.6666667"}));
    EXPECT_EQ(boxes.texts(), std::vector<std::string>{JobMessages::kProgrammeTooLong});
    EXPECT_FALSE(core->fileGroup().isLoaded());
    EXPECT_FALSE(core->startJob(true));
    EXPECT_EQ(core->jobOutcome(), JobOutcome::NotStarted);
}

} // namespace
