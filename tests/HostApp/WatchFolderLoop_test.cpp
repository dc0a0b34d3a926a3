// The watch-folder thread over the job core and a recording fake of the plug-in: groups, retry
// limits, rejected files, what happens to sources after their job (only the file read leaves the
// folder, whatever takes its name at the moment of the act), one watcher a folder, and batches.
#include "WatchFolderLoop.h"

#include "AppCoreTestSupport.h"
#include "FakeMv6nEffect.h"
#include "FaultyFileSystemCalls.h"
#include "HostUsageEvents.h"
#include "NamedCase.h"
#include "OtherUser.h"
#include "OutputFinisher.h"
#include "TempCounters.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/fsuid.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/time.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using Names = std::vector<std::string>;

constexpr int kWav24 = SF_FORMAT_WAV | SF_FORMAT_PCM_24;
const Names kSurroundSuffixNames = {"L", "R", "C", "LFE", "Ls", "Rs"};

// Sets the last write of path secondsAgo into the past.
void writtenAgo(const std::string& path, std::time_t secondsAgo)
{
    const std::time_t when = std::time(nullptr) - secondsAgo;
    const timeval times[2] = {{when, 0}, {when, 0}};
    ASSERT_EQ(::utimes(path.c_str(), times), 0);
}

// The files (not folders) of a folder, sorted, but for the lock a watcher keeps there; none when
// it does not exist.
Names filesIn(const std::string& folder)
{
    Names names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
    {
        if (entry.is_regular_file() && entry.path().filename() != kWatchFolderLockFileName)
            names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Whether two paths name one folder: sources leave the watched folder through the folder held open,
// by paths of another form than the settings' own.
bool sameFolder(const std::string& one, const std::string& other)
{
    struct stat first{};
    struct stat second{};
    return ::stat(one.c_str(), &first) == 0 && ::stat(other.c_str(), &second) == 0 && S_ISDIR(first.st_mode) &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

Names outputNames(const Names& stems)
{
    Names names;
    for (const std::string& stem : stems)
        names.push_back(stem + "_INT-23.0_LRA5.0.wav");
    std::sort(names.begin(), names.end());
    return names;
}

// The core of CoreFixture with the real output finisher and the loop under test, in watch mode.
class WatchedFolder : public CoreFixture
{
protected:
    WatchedFolder()
    {
        services.outputFinisher = &outputs;
        services.watchFolderLoop = &loop;
        settings = folders.jobSettings();
        settings.watchMode = true;
    }
    // The loop and the finisher go before the base class closes the core: close it here.
    ~WatchedFolder() override
    {
        if (core)
            core->close();
    }

    void startWatching()
    {
        core = std::make_unique<AppCore>(&effect.effect, nullptr, services);
        core->start();
        core->setJobSettings(settings);
        core->setWatching(true);
        core->setGuiReady();
    }

    // A settled source in the watched folder: mono 24-bit 48 kHz unless told otherwise.
    std::string writeSettled(const std::string& name, int channels = 1)
    {
        const std::string path = writeSource(name, 4800, channels);
        writtenAgo(path, 41);
        return path;
    }

    bool waitUntil(const std::function<bool()>& condition, int seconds = 60)
    {
        return ::waitUntil(*core, condition, seconds);
    }

    std::vector<std::string> eventsOf(std::int32_t code) const
    {
        std::vector<std::string> texts;
        for (const auto& event : events.events())
        {
            if (event.code == code)
                texts.push_back(event.text);
        }
        return texts;
    }

    std::size_t logCount(const std::string& entry) const
    {
        const auto log = effect.log();
        return static_cast<std::size_t>(std::count(log.begin(), log.end(), entry));
    }

    HostJobSettings settings;
    OutputFinisher outputs;
    // Groups wait for their members by the retry counter alone, unless a test says otherwise.
    static constexpr WatchFolderTimings kTimings{std::chrono::milliseconds(30), std::chrono::milliseconds(10),
                                                 std::chrono::milliseconds(0)};
    WatchFolderLoop loop{&outputs, kTimings};
};

// ---------------------------------------------------------------------------
// Groups and singles

class CompleteGroup : public WatchedFolder, public testing::WithParamInterface<bool> {};

TEST_P(CompleteGroup, IsOneJobAndItsSourcesLeaveTheFolder)
{
    settings.delAfterProcess = GetParam();
    Names stems;
    for (const std::string& suffix : kSurroundSuffixNames)
    {
        writeSettled("X." + suffix + ".wav");
        stems.push_back("X." + suffix);
    }
    startWatching();
    ASSERT_TRUE(waitUntil([&] { return filesIn(folders.source()).empty() && filesIn(folders.destination()).size() == 6; }));

    EXPECT_EQ(filesIn(folders.destination()), outputNames(stems));
    EXPECT_EQ(eventsOf(kUsageFileScanned), Names{"6"});
    EXPECT_EQ(logCount("cmd0 6"), 1u) << "one job of six channels";
    Names processed;
    if (!GetParam())
    {
        for (const std::string& stem : stems)
            processed.push_back(stem + ".wav");
        std::sort(processed.begin(), processed.end());
    }
    EXPECT_EQ(filesIn(settings.processedFolder), processed);
    EXPECT_TRUE(filesIn(folders.temp()).size() <= 1u) << "at most the counter file";
}

INSTANTIATE_TEST_SUITE_P(Sources, CompleteGroup, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "Deleted" : "MovedToProcessed";
                         });

TEST_F(WatchedFolder, LeftMemberAloneWaitsForTheRetryLimitThenIsASingleFile)
{
    writeSettled("X.L.wav");
    startWatching();
    const std::string counterFile = tempCounterPath(folders.temp());
    // Nothing is handed over while the group's counter climbs towards the limit.
    ASSERT_TRUE(waitUntil([&] {
        const auto text = fileBytes(counterFile);
        return text && text->find("<Counter>5</Counter>") != std::string::npos;
    }));
    EXPECT_TRUE(filesIn(folders.destination()).empty());
    EXPECT_TRUE(eventsOf(kUsageFileScanned).empty());

    ASSERT_TRUE(waitUntil([&] { return filesIn(folders.destination()).size() == 1; }));
    ASSERT_TRUE(waitUntil([&] { return filesIn(folders.source()).empty(); }));
    EXPECT_EQ(filesIn(folders.destination()), outputNames({"X.L"}));
    EXPECT_EQ(eventsOf(kUsageFileScanned), Names{"1"});
    EXPECT_EQ(logCount("cmd0 1"), 1u);
    EXPECT_EQ(filesIn(settings.processedFolder), Names{"X.L.wav"});
}

TEST_F(WatchedFolder, LeftAndRightMembersBecomeAPair)
{
    writeSettled("X.L.wav");
    writeSettled("X.R.wav");
    startWatching();
    ASSERT_TRUE(waitUntil([&] { return filesIn(folders.source()).empty(); }));
    EXPECT_EQ(filesIn(folders.destination()), outputNames({"X.L", "X.R"}));
    EXPECT_EQ(eventsOf(kUsageFileScanned), Names{"2"});
    EXPECT_EQ(logCount("cmd0 2"), 1u);
}

TEST_F(WatchedFolder, SingleFilesAreProcessedOneByOne)
{
    writeSettled("A.wav", 2);
    writeSettled("B.wav", 1);
    const std::string fresh = folders.source("Fresh.wav");
    writeSoundFile(fresh, kWav24, 2, 48000, 4800);
    startWatching();
    ASSERT_TRUE(waitUntil([&] { return filesIn(settings.processedFolder).size() == 2; }));
    EXPECT_EQ(filesIn(folders.destination()), outputNames({"A", "B"}));
    EXPECT_EQ(eventsOf(kUsageFileScanned), (Names{"1", "1"}));
    EXPECT_EQ(filesIn(folders.source()), Names{"Fresh.wav"}) << "still being written";
}

// Between cycles the thread sleeps through the whole pause; closing the program wakes it at once.
class RestingWatch : public WatchedFolder
{
protected:
    RestingWatch() { services.watchFolderLoop = &firstCycleWatching; }
    ~RestingWatch() override
    {
        if (core)
            core->close();
    }

    // The core starts its watch-folder thread before the test switches watching on and the GUI
    // ready; a first cycle that came before them would end in the hour's pause with nothing done.
    // So the loop starts once they are set (or the core closes).
    class FirstCycleWatching : public IWatchFolderLoop
    {
    public:
        explicit FirstCycleWatching(IWatchFolderLoop& loop) : loop_(loop) {}

        void run(AppCore& core) override
        {
            for (int step = 0; step < 6000 && !core.quitRequested(); ++step)
            {
                if (core.guiReady() && core.isWatching() && core.jobSettings().watchMode)
                    break;
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            loop_.run(core);
        }

    private:
        IWatchFolderLoop& loop_;
    };

    WatchFolderLoop restingLoop{&outputs, WatchFolderTimings{std::chrono::hours(1), std::chrono::milliseconds(10)}};
    FirstCycleWatching firstCycleWatching{restingLoop};
};

TEST_F(RestingWatch, ClosingEndsTheCyclePause)
{
    writeSettled("A.wav", 1);
    startWatching();
    ASSERT_TRUE(waitUntil([&] { return filesIn(settings.processedFolder).size() == 1; }));
    // The cycle ends in an hour's pause, which only the close ends.
    const auto closing = std::chrono::steady_clock::now();
    core->close();
    EXPECT_LT(std::chrono::steady_clock::now() - closing, std::chrono::minutes(1));
}

// ---------------------------------------------------------------------------
// Rejected files and sources that stay

TEST_F(WatchedFolder, UnreadableFileGoesToRejectedUnderAFreeName)
{
    std::filesystem::create_directories(settings.rejectedFolder);
    writeBytes(settings.rejectedFolder + "/notes.txt", "an earlier one");
    writeBytes(folders.source("notes.txt"), "not audio");
    writtenAgo(folders.source("notes.txt"), 41);
    startWatching();
    ASSERT_TRUE(waitUntil([&] { return !eventsOf(kUsageScannedFileRejected).empty(); }));
    EXPECT_TRUE(filesIn(folders.source()).empty());
    EXPECT_EQ(filesIn(settings.rejectedFolder), (Names{"notes(1).txt", "notes.txt"}));
    EXPECT_EQ(fileBytes(settings.rejectedFolder + "/notes(1).txt"), "not audio");
    EXPECT_EQ(fileBytes(settings.rejectedFolder + "/notes.txt"), "an earlier one");
    const Names rejected = eventsOf(kUsageScannedFileRejected);
    ASSERT_EQ(rejected.size(), 1u);
    EXPECT_EQ(rejected[0].rfind("LIBSND: ", 0), 0u) << rejected[0];
    EXPECT_EQ(rejected[0].find("notes"), std::string::npos) << "no file name in usage events";
}

TEST_F(WatchedFolder, FailedJobLeavesItsSourceAndDoesNotRetryItEveryCycle)
{
    effect.refuseResults = true;
    writeSettled("A.wav", 2);
    startWatching();
    ASSERT_TRUE(effect.waitFor("cmd6 19"));
    ASSERT_TRUE(waitUntil([&] {
        const auto calls = views.calls();
        return std::any_of(calls.begin(), calls.end(), [](const std::string& call) {
            return call.rfind(std::string("fileInfo ") + kWatchSourceLeftText, 0) == 0;
        });
    }));
    // Several cycles later the file has not been taken again.
    const std::size_t scansBefore = eventsOf(kUsageFileScanned).size();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(eventsOf(kUsageFileScanned).size(), scansBefore);
    EXPECT_EQ(logCount("cmd2 4800"), 1u);
    EXPECT_EQ(filesIn(folders.source()), Names{"A.wav"});
    EXPECT_TRUE(filesIn(folders.destination()).empty());
}

// A job that fails after the intake raises no box, which would stop the folder until someone
// answers it: the file information says why, the next file is reached, and a file that fails
// again (the next time watching starts) goes to Rejected.
TEST_F(WatchedFolder, FailedJobsRaiseNoBoxAndGoToRejectedAtTheSecondFailure)
{
    effect.refuseResults = true;
    writeSettled("A.wav", 2);
    writeSettled("B.wav", 1);
    startWatching();
    const auto fileInfos = [&](const std::string& start) {
        Names found;
        for (const std::string& call : views.calls())
            if (call.rfind("fileInfo " + start, 0) == 0)
                found.push_back(call);
        return found;
    };
    ASSERT_TRUE(waitUntil([&] { return fileInfos(kWatchSourceLeftText).size() == 2; }));
    EXPECT_TRUE(boxes.texts().empty());
    EXPECT_EQ(logCount("cmd6 19"), 2u) << "the second file was reached";
    EXPECT_EQ(fileInfos(kWatchSourceLeftText)[0],
              std::string("fileInfo ") + kWatchSourceLeftText +
                  "A.wav: Unable to get the loudness results from the plugin! Processing aborted. No file was "
                  "stored. invalid");
    EXPECT_EQ(filesIn(folders.source()), (Names{"A.wav", "B.wav"}));

    core->setWatching(false);
    core->setWatching(true);
    // The event follows the move.
    ASSERT_TRUE(waitUntil([&] { return eventsOf(kUsageScannedFileRejected).size() == 2; }));
    EXPECT_EQ(filesIn(settings.rejectedFolder), (Names{"A.wav", "B.wav"}));
    EXPECT_TRUE(boxes.texts().empty());
    EXPECT_TRUE(filesIn(folders.source()).empty());
    EXPECT_EQ(eventsOf(kUsageScannedFileRejected), (Names{"Results Refused", "Results Refused"}));
    const Names rejected = fileInfos(kWatchRejectedText);
    ASSERT_EQ(rejected.size(), 2u);
    EXPECT_EQ(rejected[0], std::string("fileInfo ") + kWatchRejectedText +
                               "A.wav: Unable to get the loudness results from the plugin! Processing aborted. No "
                               "file was stored. invalid");
    EXPECT_EQ(logCount("cmd6 19"), 4u);
}

// Files that open but that no job could carry through, or whose output could not be named: each
// goes to Rejected at once with its reason in the file information, and the file after it is
// processed.
struct RefusedCase : mivotest::NamedCase
{
    std::string fileName;
    std::function<void(const std::string& path)> write;
    std::string reason;       // usage event 13
    std::string explanation;  // in the file information
};

class RefusedAtIntake : public WatchedFolder, public testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedAtIntake, GoesToRejectedWithItsReasonAndNoBox)
{
    const RefusedCase& c = GetParam();
    const std::string path = folders.source(c.fileName);
    c.write(path);
    writtenAgo(path, 41);
    writeSettled("Good.wav", 2);
    startWatching();
    ASSERT_TRUE(waitUntil([&] { return filesIn(settings.processedFolder) == Names{"Good.wav"}; }));
    EXPECT_EQ(filesIn(settings.rejectedFolder), Names{c.fileName});
    EXPECT_EQ(eventsOf(kUsageScannedFileRejected), Names{c.reason});
    EXPECT_TRUE(boxes.texts().empty());
    const Names calls = views.calls();
    EXPECT_NE(std::find(calls.begin(), calls.end(),
                        std::string("fileInfo ") + kWatchRejectedText + c.fileName + ": " + c.explanation + " invalid"),
              calls.end());
    EXPECT_EQ(filesIn(folders.destination()), outputNames({"Good"}));
}

INSTANTIATE_TEST_SUITE_P(
    Files, RefusedAtIntake,
    testing::Values(
        RefusedCase{{"ImaAdpcm"},
                    "Ima.wav",
                    [](const std::string& path) {
                        writeSoundFile(path, SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM, 2, 48000, 4800);
                    },
                    "Unsupported Format: WAV (Microsoft); IMA ADPCM; ",
                    "IMA ADPCM encoding is not supported"},
        RefusedCase{{"Mp3InWav"},
                    "Mp3.wav",
                    [](const std::string& path) { writeMp3InWav(path, 2, 48000, 4800); },
                    "Unsupported Format: WAV (Microsoft); MPEG Layer III; ",
                    "MPEG Layer III encoding is not supported"},
        RefusedCase{{"NameTooLong"},
                    std::string(240, 'L') + ".wav",
                    [](const std::string& path) { writeSoundFile(path, kWav24, 1, 48000, 4800); },
                    "File Name Too Long",
                    "the file name is too long: its output's name may need 280 bytes, the destination folder takes "
                    "at most 255"}),
    mivotest::CaseName());

// A pair whose members do not agree is refused as a refused file is: both members go to Rejected
// with why in the file information, no box, and the file after them is processed.
struct UnequalPairCase : mivotest::NamedCase
{
    std::int64_t rightFrames;
    int rightRate;
    std::string why;
};

class UnequalPair : public WatchedFolder, public testing::WithParamInterface<UnequalPairCase> {};

TEST_P(UnequalPair, GoesToRejectedWithWhy)
{
    const UnequalPairCase& c = GetParam();
    writtenAgo(writeSource("F17.L.wav", 4800, 1, 48000), 41);
    writtenAgo(writeSource("F17.R.wav", c.rightFrames, 1, c.rightRate), 41);
    writeSettled("Good.wav", 2);
    startWatching();
    ASSERT_TRUE(waitUntil([&] { return filesIn(settings.processedFolder) == Names{"Good.wav"}; }));
    // The file information and the usage event follow each move.
    ASSERT_TRUE(waitUntil([&] { return eventsOf(kUsageScannedFileRejected).size() == 2; }));
    EXPECT_EQ(filesIn(settings.rejectedFolder), (Names{"F17.L.wav", "F17.R.wav"}));
    EXPECT_EQ(eventsOf(kUsageScannedFileRejected), (Names{kUnequalGroupReason, kUnequalGroupReason}));
    EXPECT_TRUE(boxes.texts().empty());
    const Names calls = views.calls();
    for (const char* member : {"F17.L.wav", "F17.R.wav"}) {
        EXPECT_NE(std::find(calls.begin(), calls.end(),
                            std::string("fileInfo ") + kWatchRejectedText + member + ": " + c.why + " invalid"),
                  calls.end())
            << testing::PrintToString(calls);
    }
    EXPECT_EQ(filesIn(folders.destination()), outputNames({"Good"}));
}

INSTANTIATE_TEST_SUITE_P(
    Pairs, UnequalPair,
    testing::Values(UnequalPairCase{{"Lengths"}, 4799, 48000, "lengths differ: F17.L.wav 4800 frames, F17.R.wav 4799"},
                    UnequalPairCase{{"RatesOfOneDuration"}, 4410, 44100,
                                    "rates differ: F17.L.wav 48000 Hz, F17.R.wav 44100 Hz"}),
    mivotest::CaseName());

// Another file is moved onto the source's name while its job runs (a hook in the plug-in's
// processing moves it there): the output holds the audio and the metadata of the file processed,
// the new file is not moved or deleted unprocessed, and the next cycle takes it as a source of
// its own.
class ReplacedSource : public WatchedFolder, public testing::WithParamInterface<bool> {};

TEST_P(ReplacedSource, StaysForTheNextCycleAndTheOutputIsFromTheFileRead)
{
    settings.delAfterProcess = GetParam();
    const std::string source = folders.source("A.wav");
    writeSoundFile(source, kWav24, 2, 48000, 4800, rampSample, {{SF_STR_TITLE, "Original"}});
    writtenAgo(source, 41);
    const std::string replacement = folders.root / "Replacement.wav";
    writeSoundFile(replacement, kWav24, 2, 48000, 4800, channelConstant, {{SF_STR_TITLE, "Replacement"}});
    writtenAgo(replacement, 41);
    // Copies of the paths: the core's threads may call it until the fixture closes the core.
    effect.onProcess = [replacement, source, moved = false]() mutable {
        if (!moved)
        {
            moved = true;
            std::filesystem::rename(replacement, source);
        }
    };
    startWatching();
    ASSERT_TRUE(waitUntil([&] { return filesIn(folders.destination()).size() == 2 && filesIn(folders.source()).empty(); }));

    const SoundFileContent first = readSoundFile(folders.destination() + "/A_INT-23.0_LRA5.0.wav");
    const SoundFileContent second = readSoundFile(folders.destination() + "/A_INT-23.0_LRA5.0(1).wav");
    EXPECT_FLOAT_EQ(first.samples[2], rampSample(1, 0));
    EXPECT_EQ(first.strings.at(SF_STR_TITLE), "Original");
    EXPECT_FLOAT_EQ(second.samples[2], channelConstant(1, 0));
    EXPECT_EQ(second.strings.at(SF_STR_TITLE), "Replacement");
    if (GetParam())
    {
        EXPECT_TRUE(filesIn(settings.processedFolder).empty());
    }
    else
    {
        ASSERT_EQ(filesIn(settings.processedFolder), Names{"A.wav"});
        EXPECT_EQ(readSoundFile(settings.processedFolder + "/A.wav").strings.at(SF_STR_TITLE), "Replacement");
    }
    const Names calls = views.calls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), std::string("fileInfo ") + kWatchSourceReplacedText + "A.wav invalid"),
              calls.end());
    EXPECT_EQ(logCount("cmd0 2"), 2u) << "two jobs";
}

INSTANTIATE_TEST_SUITE_P(Sources, ReplacedSource, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "Deleted" : "MovedToProcessed";
                         });

TEST_F(WatchedFolder, KeptOlderOutputMovesTheSourceInsteadOfDeletingIt)
{
    settings.delAfterProcess = true;
    settings.ifFileExists = kIfFileExistsKeepExisting;
    writeBytes(folders.destination() + "/A_INT-23.0_LRA5.0.wav", "older result");
    writeSettled("A.wav", 2);
    startWatching();
    ASSERT_TRUE(waitUntil([&] { return filesIn(folders.source()).empty(); }));
    EXPECT_EQ(filesIn(settings.processedFolder), Names{"A.wav"});
    EXPECT_EQ(fileBytes(folders.destination() + "/A_INT-23.0_LRA5.0.wav"), "older result");
}

// A WAV whose writer paused for longer than the scan waits is cut short for now: it counts as still
// being written until the retry limit, and only then is rejected as truncated.
TEST_F(WatchedFolder, TruncatedFileWaitsForTheRetryLimitThenGoesToRejected)
{
    const std::string path = writeSource("Take.wav", 4800, 1);
    cutFileTo(path, static_cast<std::int64_t>(fileBytes(path)->size()) - 1000);
    writtenAgo(path, 41);
    startWatching();
    const std::string counterFile = tempCounterPath(folders.temp());
    ASSERT_TRUE(waitUntil([&] {
        const auto text = fileBytes(counterFile);
        return text && text->find("<FileName>Take.wav (incomplete)</FileName>") != std::string::npos &&
               text->find("<Counter>5</Counter>") != std::string::npos;
    }));
    EXPECT_EQ(filesIn(folders.source()), Names{"Take.wav"});
    EXPECT_TRUE(eventsOf(kUsageScannedFileRejected).empty());

    ASSERT_TRUE(waitUntil([&] { return !eventsOf(kUsageScannedFileRejected).empty(); }));
    EXPECT_EQ(eventsOf(kUsageScannedFileRejected), Names{"Truncated File"});
    EXPECT_EQ(filesIn(settings.rejectedFolder), Names{"Take.wav"});
    EXPECT_TRUE(filesIn(folders.source()).empty());
    EXPECT_TRUE(filesIn(folders.destination()).empty());
    EXPECT_EQ(logCount("cmd0 1"), 0u) << "never processed";
}

// A truncated member is not there yet: the group is not handed over with it, and it goes to
// Rejected only at its own retry limit.
TEST_F(WatchedFolder, TruncatedGroupMemberIsNotTakenIntoTheGroup)
{
    for (const std::string& suffix : kSurroundSuffixNames)
        writeSettled("X." + suffix + ".wav");
    const std::string centre = folders.source("X.C.wav");
    cutFileTo(centre, static_cast<std::int64_t>(fileBytes(centre)->size()) - 1000);
    writtenAgo(centre, 41);
    startWatching();
    ASSERT_TRUE(waitUntil([&] { return filesIn(folders.source()).empty(); }));
    EXPECT_EQ(logCount("cmd0 6"), 0u) << "no group of six with a truncated member";
    EXPECT_EQ(logCount("cmd0 2"), 1u) << "the left and right members as a pair";
    EXPECT_EQ(filesIn(settings.rejectedFolder), Names{"X.C.wav"});
    EXPECT_EQ(eventsOf(kUsageScannedFileRejected), Names{"Truncated File"});
}

// The output is placed without its metadata (the engine cannot open files): the source, the only
// complete copy, is moved to Processed even with delete-after-processing.
TEST_F(WatchedFolder, OutputWithoutItsMetadataKeepsTheSource)
{
    settings.delAfterProcess = true;
    FaultyFileSystemCalls faults;
    faults.fail(FaultyFileSystemCalls::Call::open, 0, EMFILE);
    const ScopedFileSystemCalls scope(faults);
    writeSettled("A.wav", 2);
    startWatching();
    ASSERT_TRUE(waitUntil([&] { return filesIn(folders.source()).empty(); }));
    EXPECT_EQ(filesIn(settings.processedFolder), Names{"A.wav"});
    EXPECT_EQ(filesIn(folders.destination()), Names{"_warning_A_INT-23.0_LRA5.0.wav"});
    const auto calls = views.calls();
    EXPECT_NE(std::find(calls.begin(), calls.end(),
                        "fileInfo Metadata could not be written: the source's metadata could not be read: Too many "
                        "open files invalid"),
              calls.end());
    core->close();
}

TEST_F(WatchedFolder, SwitchingWatchingOnEmptiesTheCounters)
{
    const std::string counterFile = tempCounterPath(folders.temp());
    ASSERT_TRUE(saveTempCounters(counterFile, {{"Y.wav", 7}}));
    startWatching();
    ASSERT_TRUE(waitUntil([&] { return fileBytes(counterFile).value_or("Y.wav").find("Y.wav") == std::string::npos; }));

    writeSettled("Z.L.wav");
    ASSERT_TRUE(waitUntil([&] { return fileBytes(counterFile).value_or("").find("Z.wav") != std::string::npos; }));
    core->setWatching(false);
    core->setWatching(true);
    ASSERT_TRUE(waitUntil([&] { return fileBytes(counterFile).value_or("").find("<Counter>0</Counter>") != std::string::npos; }));
}

struct ConflictCase : mivotest::NamedCase
{
    bool temp;
};

class WatchFolderConflict : public WatchedFolder, public testing::WithParamInterface<ConflictCase> {};

TEST_P(WatchFolderConflict, StopsWatchingBeforeAnythingIsTaken)
{
    if (GetParam().temp)
        settings.tempFolder = folders.source();
    else
        settings.destFolder = folders.source() + "/.";
    writeSettled("A.wav", 2);
    startWatching();
    ASSERT_TRUE(waitUntil([&] { return !boxes.texts().empty(); }));
    EXPECT_FALSE(core->isWatching());
    EXPECT_EQ(boxes.texts(), Names{kWatchFolderConflictText});
    EXPECT_EQ(filesIn(folders.source()), Names{"A.wav"});
    EXPECT_TRUE(eventsOf(kUsageFileScanned).empty());
}

INSTANTIATE_TEST_SUITE_P(Folders, WatchFolderConflict,
                         testing::Values(ConflictCase{{"Temp"}, true}, ConflictCase{{"Destination"}, false}),
                         mivotest::CaseName());

// ---------------------------------------------------------------------------
// Every move or delete is of the file that was read, at the moment of the act

// A loop over the fixture's core whose moves and deletes go through calls of the test's own. The
// calls run on the watch-folder thread until the fixture closes the core: they hold copies of what
// they use, never references to a test's locals.
class ActingWatch : public WatchedFolder
{
protected:
    void startWatchingThrough(HostFileCalls calls)
    {
        actingLoop = std::make_unique<WatchFolderLoop>(&outputs, kTimings, std::move(calls));
        services.watchFolderLoop = actingLoop.get();
        startWatching();
    }
    ~ActingWatch() override
    {
        if (core)
            core->close();
    }

    // A second source for the name of path, settled, outside the watched folder.
    std::string writeNewcomer(const std::string& name)
    {
        const std::string path = folders.root / ("Incoming/" + name);
        std::filesystem::create_directories(folders.root / "Incoming");
        writeSoundFile(path, kWav24, 2, 48000, 4800, channelConstant, {{SF_STR_TITLE, "Newcomer"}});
        writtenAgo(path, 41);
        return path;
    }

    bool fileInfoShown(const std::string& text) const
    {
        const Names calls = views.calls();
        return std::find(calls.begin(), calls.end(), "fileInfo " + text + " invalid") != calls.end();
    }

    std::unique_ptr<WatchFolderLoop> actingLoop;
};

// Deleting after processing: another program renames a new file onto the source's name at the
// moment of the delete. Only the file processed goes; the new one is processed in its turn.
TEST_F(ActingWatch, DeleteAfterProcessingTakesOnlyTheFileProcessed)
{
    settings.delAfterProcess = true;
    const std::string source = folders.source("A.wav");
    writeSoundFile(source, kWav24, 2, 48000, 4800, rampSample, {{SF_STR_TITLE, "Original"}});
    writtenAgo(source, 41);
    const std::string newcomer = writeNewcomer("A.wav");
    HostFileCalls calls;
    calls.removeFile = [real = calls.removeFile, newcomer, source](const char* path) {
        if (std::filesystem::exists(newcomer))
            std::filesystem::rename(newcomer, source);
        return real(path);
    };
    startWatchingThrough(calls);
    ASSERT_TRUE(waitUntil([&] { return filesIn(folders.destination()).size() == 2 && filesIn(folders.source()).empty(); }));
    EXPECT_EQ(readSoundFile(folders.destination() + "/A_INT-23.0_LRA5.0.wav").strings.at(SF_STR_TITLE), "Original");
    EXPECT_EQ(readSoundFile(folders.destination() + "/A_INT-23.0_LRA5.0(1).wav").strings.at(SF_STR_TITLE), "Newcomer");
    EXPECT_EQ(logCount("cmd0 2"), 2u) << "two jobs";
}

// A file that fails a second time goes to Rejected; a file put in its place during that second
// job has not failed at all, and stays.
TEST_F(ActingWatch, SecondFailureRejectsOnlyTheFileThatFailed)
{
    effect.refuseResults = true;
    const std::string source = folders.source("A.wav");
    writeSoundFile(source, kWav24, 2, 48000, 4800, rampSample, {{SF_STR_TITLE, "Original"}});
    writtenAgo(source, 41);
    const std::string newcomer = writeNewcomer("A.wav");
    startWatchingThrough({});
    ASSERT_TRUE(waitUntil([&] { return fileInfoShown(std::string(kWatchSourceLeftText) +
                                                     "A.wav: Unable to get the loudness results from the plugin! "
                                                     "Processing aborted. No file was stored."); }));
    // The second job: the newcomer takes the name while it runs.
    effect.onProcess = [newcomer, source, moved = false]() mutable {
        if (!std::exchange(moved, true))
            std::filesystem::rename(newcomer, source);
    };
    core->setWatching(false);
    core->setWatching(true);
    ASSERT_TRUE(waitUntil([&] { return fileInfoShown(std::string(kWatchSourceReplacedText) + "A.wav"); }));
    EXPECT_TRUE(filesIn(settings.rejectedFolder).empty());
    EXPECT_TRUE(eventsOf(kUsageScannedFileRejected).empty());
    EXPECT_EQ(readSoundFile(source).strings.at(SF_STR_TITLE), "Newcomer");
}

// The moves into Processed and Rejected are of the file the scan found: a refused file replaced
// by an acceptable one just before its move stays, and is processed.
TEST_F(ActingWatch, RejectionTakesOnlyTheFileRefused)
{
    writeBytes(folders.source("A.wav"), "not audio");
    writtenAgo(folders.source("A.wav"), 41);
    const std::string newcomer = writeNewcomer("A.wav");
    // Before the first rename that takes a file out of its name, whichever way it goes.
    HostFileCalls calls;
    const auto arrive = [newcomer, this] {
        if (std::filesystem::exists(newcomer))
            std::filesystem::rename(newcomer, folders.source("A.wav"));
    };
    calls.renameFile = [real = calls.renameFile, arrive](const char* from, const char* to) {
        arrive();
        return real(from, to);
    };
    calls.renameNoReplace = [real = calls.renameNoReplace, arrive](const char* from, const char* to) {
        arrive();
        return real(from, to);
    };
    startWatchingThrough(calls);
    ASSERT_TRUE(waitUntil([&] { return filesIn(settings.processedFolder) == Names{"A.wav"}; }));
    EXPECT_TRUE(filesIn(settings.rejectedFolder).empty());
    EXPECT_EQ(readSoundFile(settings.processedFolder + "/A.wav").strings.at(SF_STR_TITLE), "Newcomer");
    EXPECT_TRUE(eventsOf(kUsageScannedFileRejected).empty()) << "nothing was rejected";
}

// "Processed" on another file system: the source is copied there and removed. A new file renamed
// onto the source's name during that copy is neither deleted nor lost: it is processed next.
class ProcessedOnAnotherFileSystem : public ActingWatch
{
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(settings.processedFolder);
        if (::mount("tmpfs", settings.processedFolder.c_str(), "tmpfs", 0, "size=16m") != 0)
            GTEST_SKIP() << "a tmpfs cannot be mounted here (" << std::strerror(errno)
                         << "): the move across file systems is covered by SourceMoves with an injected EXDEV";
        mounted = true;
    }
    ~ProcessedOnAnotherFileSystem() override
    {
        if (core)
            core->close();
        if (mounted)
            ::umount2(settings.processedFolder.c_str(), MNT_DETACH);
    }

    bool mounted = false;
};

TEST_F(ProcessedOnAnotherFileSystem, NewFileRenamedInDuringTheCopyIsProcessedNext)
{
    const std::string source = folders.source("A.wav");
    writeSoundFile(source, kWav24, 2, 48000, 4800, rampSample, {{SF_STR_TITLE, "Original"}});
    writtenAgo(source, 41);
    const std::string newcomer = writeNewcomer("A.wav");
    HostFileCalls calls;
    calls.writeFile = [real = calls.writeFile, newcomer, source](int fd, const void* bytes, std::size_t count) {
        if (std::filesystem::exists(newcomer))
            std::filesystem::rename(newcomer, source);
        return real(fd, bytes, count);
    };
    startWatchingThrough(calls);
    ASSERT_TRUE(waitUntil([&] { return filesIn(settings.processedFolder).size() == 2 && filesIn(folders.source()).empty(); }));
    EXPECT_EQ(readSoundFile(settings.processedFolder + "/A.wav").strings.at(SF_STR_TITLE), "Original");
    EXPECT_EQ(readSoundFile(settings.processedFolder + "/A(1).wav").strings.at(SF_STR_TITLE), "Newcomer");
    EXPECT_EQ(filesIn(folders.destination()), (Names{"A_INT-23.0_LRA5.0(1).wav", "A_INT-23.0_LRA5.0.wav"}));
    EXPECT_EQ(logCount("cmd0 2"), 2u) << "two jobs";
}

// A refused file whose name is already in Rejected takes "(1)" there, even at the longest name
// the folder allows (its stem is shortened to fit): it never stays in the Source folder for ever.
TEST_F(WatchedFolder, RefusedFileOfTheLongestNamesGoesBesideItsNameInRejected)
{
    Names names;
    for (const std::size_t nameBytes : {250u, 251u, 253u, 255u})
    {
        const std::string name = std::string(nameBytes - 4, 'n') + ".wav";
        writeBytes(folders.source(name), "not audio");
        writtenAgo(folders.source(name), 41);
        writeBytes(settings.rejectedFolder + "/" + name, "older");
        names.push_back(name);
    }
    startWatching();
    // The usage event of a rejection follows its move: wait for both.
    ASSERT_TRUE(waitUntil([&] { return filesIn(folders.source()).empty() && eventsOf(kUsageScannedFileRejected).size() == 4; }));
    const Names rejected = filesIn(settings.rejectedFolder);
    EXPECT_EQ(rejected.size(), 8u);
    for (const std::string& name : rejected)
        EXPECT_LE(name.size(), 255u);
}

// ---------------------------------------------------------------------------
// Groups whose members arrive in more than one move

// A loop whose groups wait for their members as long as the program's would, in the test's own
// time: 1.5 s, some fifty cycles, where the retry limit alone gives up a group after five.
class WaitingGroup : public WatchedFolder
{
protected:
    WaitingGroup() { services.watchFolderLoop = &waitingLoop; }
    ~WaitingGroup() override
    {
        if (core)
            core->close();
    }

    static constexpr std::chrono::milliseconds kMemberWait{1500};
    WatchFolderLoop waitingLoop{&outputs, WatchFolderTimings{kTimings.cyclePause, kTimings.jobPoll, kMemberWait}};
};

// Members moved in keep their old last writes: the first ones are there at once, the rest come
// ten seconds later. The group waits for them, counted from when the folder first showed one.
TEST_F(WaitingGroup, MovedInInTwoPartsIsOneJob)
{
    const std::string incoming = folders.root / "Incoming";
    std::filesystem::create_directories(incoming);
    const auto writeMember = [&](const std::string& suffix) {
        const std::string path = incoming + "/Slow51." + suffix + ".wav";
        writeSoundFile(path, kWav24, 1, 48000, 4800);
        writtenAgo(path, 3600);
        return path;
    };
    for (const std::string suffix : {"L", "R"})
        std::filesystem::rename(writeMember(suffix), folders.source("Slow51." + suffix + ".wav"));
    startWatching();
    // Far more cycles than the retry limit pass before the rest arrive.
    const auto restArrive = std::chrono::steady_clock::now() + std::chrono::milliseconds(600);
    ASSERT_TRUE(waitUntil([&] { return std::chrono::steady_clock::now() > restArrive; }));
    EXPECT_EQ(logCount("cmd0 2"), 0u) << "not given up as a pair after the retry limit alone";
    for (const std::string suffix : {"C", "LFE", "Ls", "Rs"})
        std::filesystem::rename(writeMember(suffix), folders.source("Slow51." + suffix + ".wav"));
    ASSERT_TRUE(waitUntil([&] { return filesIn(folders.source()).empty(); }));
    EXPECT_EQ(logCount("cmd0 6"), 1u);
    EXPECT_EQ(logCount("cmd0 2"), 0u);
    EXPECT_EQ(logCount("cmd0 1"), 0u);
    EXPECT_EQ(eventsOf(kUsageFileScanned), Names{"6"});
}

// Without the rest, a group still waits for them that long, then the retry counter decides.
TEST_F(WaitingGroup, IncompleteOneWaitsBeforeItsCounterCounts)
{
    writeSettled("X.L.wav");
    writeSettled("X.R.wav");
    const auto started = std::chrono::steady_clock::now();
    startWatching();
    ASSERT_TRUE(waitUntil([&] { return filesIn(folders.source()).empty(); }));
    EXPECT_GE(std::chrono::steady_clock::now() - started, kMemberWait);
    EXPECT_EQ(logCount("cmd0 2"), 1u) << "then a pair";
}

// ---------------------------------------------------------------------------
// One watcher a folder

// Another MivoHost (on this machine or another that shares the folder) watches the folder: this
// one says who, stops watching and takes nothing.
TEST_F(WatchedFolder, FolderWatchedElsewhereIsNotWatchedTwice)
{
    WatchFolderLock other;
    ASSERT_EQ(other.acquire(folders.source()), WatchFolderLock::Result::Acquired);
    writeSettled("A.wav", 2);
    startWatching();
    ASSERT_TRUE(waitUntil([&] { return !boxes.texts().empty(); }));
    EXPECT_FALSE(core->isWatching());
    EXPECT_EQ(boxes.texts(), Names{std::string(kWatchFolderHeldText) + " (" + watchLockHolderText() +
                                   "): " + folders.source() + kWatchStoppedText});
    EXPECT_EQ(filesIn(folders.source()), Names{"A.wav"});
    EXPECT_TRUE(eventsOf(kUsageFileScanned).empty());

    // Once the other watcher lets go, watching takes the folder, and gives it up when it stops.
    other.release();
    core->setWatching(true);
    ASSERT_TRUE(waitUntil([&] { return filesIn(settings.processedFolder) == Names{"A.wav"}; }));
    EXPECT_TRUE(std::filesystem::exists(folders.source(kWatchFolderLockFileName)));
    core->setWatching(false);
    ASSERT_TRUE(waitUntil([&] { return !std::filesystem::exists(folders.source(kWatchFolderLockFileName)); }));
    EXPECT_EQ(other.acquire(folders.source()), WatchFolderLock::Result::Acquired);
}

// The folder shared with another user, whose MivoHost holds it or left its lock file when it
// ended: this MivoHost runs as that other user (nobody), the lock file is the test's (root's) and
// this one may only read it. It is told who holds the folder, takes over a lock file left where the
// folder lets it remove it, and is told which file to remove where it does not.
struct SharedCase : mivotest::NamedCase
{
    mode_t sourceMode;
    bool held;  // by a watcher of the test's user, else left by one that ended
};

class FolderSharedWithAnotherUser : public WatchedFolder, public testing::WithParamInterface<SharedCase>
{
};

TEST_P(FolderSharedWithAnotherUser, NamesTheHolderOrTheFileToRemove)
{
    if (!canBecomeOtherUser())
        GTEST_SKIP() << "only root can take another user's part";
    const SharedCase& c = GetParam();
    ASSERT_EQ(::chmod(folders.root.path().c_str(), 0755), 0);
    for (const std::string& folder : {folders.temp(), folders.destination()})
        ASSERT_EQ(::chmod(folder.c_str(), 0777), 0);
    ASSERT_EQ(::chmod(folders.source().c_str(), c.sourceMode), 0);
    const std::string lockFile = folders.source(kWatchFolderLockFileName);
    WatchFolderLock other;
    if (c.held)
        ASSERT_EQ(other.acquire(folders.source()), WatchFolderLock::Result::Acquired);
    else
        writeBytes(lockFile, "host elsewhere, process 1\n");

    bool claimed = false;
    uid_t lockOwner = 0;
    runAsOtherUser([&] {
        startWatching();
        // Claimed, the lock file is this watcher's; refused, a box says why.
        claimed = waitUntil([&] {
            struct stat status{};
            return !boxes.texts().empty() ||
                   (::stat(lockFile.c_str(), &status) == 0 && (lockOwner = status.st_uid) == kOtherUserId);
        });
        core->close();
        core.reset();
    });
    ASSERT_TRUE(claimed) << "neither a claim nor a box";

    if (c.held)
    {
        EXPECT_EQ(boxes.texts(), Names{std::string(kWatchFolderHeldText) + " (" + watchLockHolderText() +
                                       "): " + folders.source() + kWatchStoppedText});
        EXPECT_EQ(fileBytes(lockFile), watchLockHolderText() + "\n");
    }
    else if (c.sourceMode & S_ISVTX)
    {
        EXPECT_EQ(boxes.texts(), Names{std::string(kWatchLockStaleText) + " (host elsewhere, process 1)" +
                                       kWatchLockStaleCause + " (Permission denied)" + kWatchLockRemoveText + lockFile +
                                       kWatchStoppedText});
        EXPECT_EQ(fileBytes(lockFile), "host elsewhere, process 1\n");
    }
    else
    {
        EXPECT_TRUE(boxes.texts().empty());
        EXPECT_EQ(lockOwner, kOtherUserId) << "taken over";
        EXPECT_FALSE(std::filesystem::exists(lockFile)) << "let go when watching ended";
    }
}

INSTANTIATE_TEST_SUITE_P(Table, FolderSharedWithAnotherUser,
                         testing::Values(SharedCase{{"Held"}, 0777, true},
                                         SharedCase{{"LeftByOneThatEnded"}, 0777, false},
                                         SharedCase{{"LeftInAStickyFolder"}, 01777, false}),
                         mivotest::CaseName());

// A file of the user's named as the watch lock: watching stops, saying so, and the file is
// neither written nor removed, then or when the program closes.
TEST_F(WatchedFolder, AFileOfTheLocksNameIsLeftAloneAndWatchingStops)
{
    const std::string lockName = folders.source(kWatchFolderLockFileName);
    writeBytes(lockName, "my notes\n");
    writeSettled("A.wav", 2);
    startWatching();
    ASSERT_TRUE(waitUntil([&] { return !boxes.texts().empty(); }));
    EXPECT_FALSE(core->isWatching());
    EXPECT_EQ(boxes.texts(), Names{std::string(kWatchFolderUnclaimedText) + " (" + kWatchLockNameTakenCause +
                                   kWatchFolderLockFileName + "): " + folders.source() + kWatchStoppedText});
    EXPECT_EQ(filesIn(folders.source()), Names{"A.wav"});
    EXPECT_TRUE(eventsOf(kUsageFileScanned).empty());
    core->close();
    core.reset();
    EXPECT_EQ(fileBytes(lockName), "my notes\n");
}

// The watched folder renamed, removed or replaced while watching: watching stops at the next cycle
// with a box that says why, the strip stops showing it, and the claim goes with the folder.
struct VanishCase : mivotest::NamedCase
{
    std::function<void(const std::string& source, const std::string& movedTo)> act;
    std::string cause;
};

class VanishedFolder : public WatchedFolder, public testing::WithParamInterface<VanishCase> {};

TEST_P(VanishedFolder, StopsWatchingWithItsCause)
{
    startWatching();
    const std::string lockName = folders.source(kWatchFolderLockFileName);
    ASSERT_TRUE(waitUntil([&] { return std::filesystem::exists(lockName); })) << "watching did not start";
    const std::string movedTo = folders.source() + ".moved";
    GetParam().act(folders.source(), movedTo);
    ASSERT_TRUE(waitUntil([&] { return !boxes.texts().empty(); }));
    EXPECT_EQ(boxes.texts(), Names{std::string(kWatchFolderGoneText) + " (" + GetParam().cause +
                                   "): " + folders.source() + kWatchStoppedText});
    EXPECT_FALSE(core->isWatching());
    const Names calls = views.calls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "not watching"), 1) << "the strip still shows watching";
    EXPECT_FALSE(std::filesystem::exists(movedTo + "/" + kWatchFolderLockFileName)) << "a claim left behind";
    EXPECT_FALSE(std::filesystem::exists(lockName)) << "the folder in its place claimed";
    // A settled file in whatever now has the folder's name is not taken.
    if (std::filesystem::is_directory(folders.source()))
    {
        writeSettled("B.wav", 2);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_EQ(filesIn(folders.source()), Names{"B.wav"});
    }
    EXPECT_TRUE(eventsOf(kUsageFileScanned).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Table, VanishedFolder,
    testing::Values(
        VanishCase{{"Renamed"},
                   [](const std::string& source, const std::string& movedTo) { std::filesystem::rename(source, movedTo); },
                   "No such file or directory"},
        VanishCase{{"Removed"}, [](const std::string& source, const std::string&) { std::filesystem::remove_all(source); },
                   "No such file or directory"},
        VanishCase{{"ReplacedByAFile"},
                   [](const std::string& source, const std::string& movedTo) {
                       std::filesystem::rename(source, movedTo);
                       writeBytes(source, "not a folder\n");
                   },
                   "Not a directory"},
        VanishCase{{"ReplacedByAnotherFolder"},
                   [](const std::string& source, const std::string& movedTo) {
                       std::filesystem::rename(source, movedTo);
                       std::filesystem::create_directory(source);
                   },
                   kWatchFolderReplacedCause}),
    mivotest::CaseName());

// ---------------------------------------------------------------------------
// Temporary outputs of failed jobs

// An output that cannot be placed in watch mode: the source stays to be processed again, so its
// temporary output is not left behind in the Temp folder to pile up.
TEST_F(WatchedFolder, FailedPlacementLeavesNoTemporaryOutput)
{
    services.fileCalls.renameNoReplace = [real = services.fileCalls.renameNoReplace, this](const char* from,
                                                                                           const char* to) {
        if (std::string(to).rfind(folders.destination() + "/", 0) == 0)
        {
            errno = EACCES;
            return -1;
        }
        return real(from, to);
    };
    writeSettled("A.wav", 2);
    startWatching();
    ASSERT_TRUE(waitUntil([&] {
        const Names calls = views.calls();
        return std::any_of(calls.begin(), calls.end(), [](const std::string& call) {
            return call.rfind(std::string("fileInfo ") + kWatchSourceLeftText + "A.wav: ", 0) == 0;
        });
    }));
    Names audioInTemp;
    for (const std::string& name : filesIn(folders.temp()))
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".wav") == 0)
            audioInTemp.push_back(name);
    EXPECT_EQ(audioInTemp, Names{});
    EXPECT_EQ(filesIn(folders.source()), Names{"A.wav"});
    const JobFailure failure = core->lastJobFailure();
    EXPECT_EQ(failure.message, std::string(JobMessages::kDestinationFailedWatched) + "\nPermission denied: " +
                                   folders.destination() + "/A_INT-23.0_LRA5.0.wav");
    EXPECT_TRUE(boxes.texts().empty());
}

// A member the system will not open yet (too many open files, a permission its copier has not
// set): one failed attempt with its true cause, as a read failure is, not a refusal of the files.
// The sources stay; watching again, they open and are processed.
// How the source that did not open is let in again.
enum class Retry
{
    WatchingAgain,  // watching stopped and started
    Permission,     // the permission given (a change of the file's status, not of its content)
};

struct TransientOpenCase : mivotest::NamedCase
{
    Names names;         // written, settled
    std::string failing; // the member that does not open
    int error;
    Retry retry = Retry::WatchingAgain;
};

class TransientOpenFailure : public WatchedFolder, public testing::WithParamInterface<TransientOpenCase> {};

TEST_P(TransientOpenFailure, CountsAsAFailedAttemptWithItsCause)
{
    const TransientOpenCase& c = GetParam();
    for (const std::string& name : c.names)
        writeSettled(name);
    const std::string failing = folders.source(c.failing);
    std::atomic<bool> refusing{true};
    services.fileCalls.openFile = [real = services.fileCalls.openFile, failing, &refusing, error = c.error](
                                      const char* path, int flags) {
        if (refusing && path == failing)
        {
            errno = error;
            return -1;
        }
        return real(path, flags);
    };
    startWatching();
    const std::string left = std::string("fileInfo ") + kWatchSourceLeftText + c.names.front() + ": " +
                             JobMessages::kSourceOpenFailed + " " + std::strerror(c.error) + ": " + failing +
                             " invalid";
    ASSERT_TRUE(waitUntil([&] {
        const Names calls = views.calls();
        return std::find(calls.begin(), calls.end(), left) != calls.end();
    })) << testing::PrintToString(views.calls());
    EXPECT_EQ(core->lastJobFailure().reason, "Source Open Failed");
    EXPECT_EQ(filesIn(settings.rejectedFolder), Names{});
    EXPECT_EQ(eventsOf(kUsageScannedFileRejected), Names{});
    EXPECT_TRUE(boxes.texts().empty());

    refusing = false;
    if (c.retry == Retry::Permission)
    {
        ASSERT_EQ(::chmod(failing.c_str(), 0644), 0);
    }
    else
    {
        core->setWatching(false);
        core->setWatching(true);
    }
    ASSERT_TRUE(waitUntil([&] { return filesIn(settings.processedFolder) == c.names; }));
    EXPECT_EQ(filesIn(settings.rejectedFolder), Names{});
    // A pair let in again is one job of two channels: the member that opened comes back with the
    // one given its permission.
    EXPECT_EQ(logCount("cmd0 " + std::to_string(c.names.size())), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Causes, TransientOpenFailure,
    testing::Values(TransientOpenCase{{"SinglePermissionNotYetSet"}, {"A.wav"}, "A.wav", EACCES},
                    TransientOpenCase{{"PairMemberTooManyOpenFiles"}, {"F17.L.wav", "F17.R.wav"}, "F17.R.wav", EMFILE},
                    TransientOpenCase{{"PairMemberTooManyFilesOnTheSystem"}, {"F17.L.wav", "F17.R.wav"}, "F17.L.wav",
                                      ENFILE},
                    TransientOpenCase{{"PairMemberGivenItsPermission"}, {"F17.L.wav", "F17.R.wav"}, "F17.R.wav", EACCES,
                                      Retry::Permission}),
    mivotest::CaseName());

// ---------------------------------------------------------------------------
// A file the system will not open yet, as the watcher of an ordinary user meets it

// The real loop on a watch-folder thread of an unprivileged user's identity: setfsuid and setfsgid
// change the file-system identity of the calling thread only, and take from it the power to read
// past permissions, so that a file of mode 000 really is refused to it by the system while the
// test and the processing thread keep theirs. The watcher's own open of that file is noted.
class UnprivilegedWatcher : public IWatchFolderLoop
{
public:
    UnprivilegedWatcher(IWatchFolderLoop& loop, std::string unreadable) : loop_(loop), unreadable_(std::move(unreadable)) {}

    void run(AppCore& core) override
    {
        ::setfsgid(kOtherGroupId);
        ::setfsuid(kOtherUserId);
        const int fd = ::open(unreadable_.c_str(), O_RDONLY | O_CLOEXEC);
        openError = fd < 0 ? errno : 0;
        if (fd >= 0)
            ::close(fd);
        checked = true;
        loop_.run(core);
    }

    std::atomic<bool> checked{false};
    std::atomic<int> openError{0};

private:
    IWatchFolderLoop& loop_;
    std::string unreadable_;
};

// What changes after the first attempt.
struct UnopenedCase : mivotest::NamedCase
{
    std::function<void(AppCore& core, const std::string& path)> change;
    bool processed;  // else rejected at its second failure
};

class UnopenedSource : public WatchedFolder, public testing::WithParamInterface<UnopenedCase>
{
protected:
    // The folders open to the watcher (they are the test's own, made mode 0700).
    void openFoldersToAll()
    {
        for (const std::string& folder :
             {folders.root.path(), folders.source(), folders.temp(), folders.destination()})
            ASSERT_EQ(::chmod(folder.c_str(), 0777), 0) << folder;
    }

    bool fileInfoShown(const std::string& text) const
    {
        const Names calls = views.calls();
        return std::find(calls.begin(), calls.end(), "fileInfo " + text + " invalid") != calls.end();
    }
};

// A settled file of mode 000 is one failed attempt with its cause, not a refusal: it stays in the
// Source folder, and is not tried every cycle. Given its permission it is processed; a second
// failure (after another change of its status, or when watching starts again) sends it to
// Rejected. The readable file beside it is processed meanwhile.
TEST_P(UnopenedSource, IsAFailedAttemptAndIsTriedAgainWhenItChanges)
{
    const UnopenedCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(openFoldersToAll());
    const std::string locked = writeSettled("Locked.wav", 2);
    writeSettled("Readable.wav", 2);
    ASSERT_EQ(::chmod(locked.c_str(), 0), 0);
    UnprivilegedWatcher watcher(loop, locked);
    services.watchFolderLoop = &watcher;
    startWatching();
    ASSERT_TRUE(waitUntil([&] { return watcher.checked.load(); }));
    ASSERT_EQ(watcher.openError.load(), EACCES) << "the watcher reads a file of mode 000";

    const std::string cause = std::string(JobMessages::kSourceOpenFailed) + " " + std::strerror(EACCES) + ": " + locked;
    ASSERT_TRUE(waitUntil([&] {
        return fileInfoShown(kWatchSourceLeftText + std::string("Locked.wav: ") + cause) &&
               filesIn(settings.processedFolder) == Names{"Readable.wav"};
    })) << testing::PrintToString(views.calls());
    // Cycles later, unchanged, it has not been tried again (a second failure would reject it).
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(filesIn(folders.source()), Names{"Locked.wav"});
    EXPECT_EQ(filesIn(settings.rejectedFolder), Names{});
    EXPECT_EQ(eventsOf(kUsageScannedFileRejected), Names{});
    EXPECT_TRUE(boxes.texts().empty());

    c.change(*core, locked);
    if (c.processed)
    {
        ASSERT_TRUE(waitUntil(
            [&] { return filesIn(settings.processedFolder) == (Names{"Locked.wav", "Readable.wav"}); }));
        EXPECT_EQ(filesIn(folders.destination()), outputNames({"Locked", "Readable"}));
        EXPECT_EQ(filesIn(settings.rejectedFolder), Names{});
    }
    else
    {
        // The event follows the move and the file information.
        ASSERT_TRUE(waitUntil([&] { return !eventsOf(kUsageScannedFileRejected).empty(); }));
        EXPECT_EQ(filesIn(settings.rejectedFolder), Names{"Locked.wav"});
        EXPECT_TRUE(fileInfoShown(kWatchRejectedText + std::string("Locked.wav: ") + cause))
            << testing::PrintToString(views.calls());
        EXPECT_EQ(eventsOf(kUsageScannedFileRejected), Names{kSourceOpenFailedReason});
        EXPECT_EQ(filesIn(folders.destination()), outputNames({"Readable"}));
    }
    EXPECT_EQ(filesIn(folders.source()), Names{});
    EXPECT_TRUE(boxes.texts().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Changes, UnopenedSource,
    testing::Values(UnopenedCase{{"GivenItsPermission"},
                                 [](AppCore&, const std::string& path) { ASSERT_EQ(::chmod(path.c_str(), 0644), 0); },
                                 true},
                    UnopenedCase{{"PermissionsChangedStillUnreadable"},
                                 [](AppCore&, const std::string& path) { ASSERT_EQ(::chmod(path.c_str(), 0), 0); },
                                 false},
                    UnopenedCase{{"WatchingStartsAgain"},
                                 [](AppCore& core, const std::string&) {
                                     core.setWatching(false);
                                     core.setWatching(true);
                                 },
                                 false}),
    mivotest::CaseName());

// ---------------------------------------------------------------------------
// The watched folder renamed or removed while a job runs

// A hook in the plug-in's processing renames or removes the watched folder during the first job.
// The source leaves through the folder it was read from: renamed, into its own Processed (or
// deleted there); removed, it is gone, and the file information says so. The old path is never
// made again, so the next cycle's box names the true cause; the strip says nothing false; the
// other file, not yet examined, stays in the renamed folder, not refused for a path that no longer
// names it.
struct FolderGoneCase : mivotest::NamedCase
{
    bool removed;
    bool deleteSources;
};

class FolderGoneDuringAJob : public WatchedFolder, public testing::WithParamInterface<FolderGoneCase> {};

TEST_P(FolderGoneDuringAJob, SourcesLeaveThroughTheFolderReadAndNothingIsMadeAgain)
{
    const FolderGoneCase& c = GetParam();
    settings.delAfterProcess = c.deleteSources;
    writeSettled("A.wav", 2);
    writeSettled("B.wav", 2);
    const std::string source = folders.source();
    const std::string movedTo = source + ".moved";
    effect.onProcess = [source, movedTo, removed = c.removed, done = false]() mutable {
        if (std::exchange(done, true))
            return;
        if (removed)
            std::filesystem::remove_all(source);
        else
            std::filesystem::rename(source, movedTo);
    };
    startWatching();
    ASSERT_TRUE(waitUntil([&] { return !boxes.texts().empty(); })) << testing::PrintToString(views.calls());
    EXPECT_EQ(boxes.texts(), Names{std::string(kWatchFolderGoneText) + " (" + std::strerror(ENOENT) +
                                   "): " + source + kWatchStoppedText});
    EXPECT_FALSE(std::filesystem::exists(source)) << "the watched folder was made again";
    EXPECT_FALSE(core->isWatching());

    // One job, before the folder went: its output stays.
    const Names outputs = filesIn(folders.destination());
    ASSERT_EQ(outputs.size(), 1u);
    const std::string processed = outputs.front().substr(0, 1) + ".wav";
    const std::string other = processed == "A.wav" ? "B.wav" : "A.wav";
    EXPECT_EQ(logCount("cmd0 2"), 1u);

    const Names calls = views.calls();
    for (const std::string& call : calls)
        EXPECT_EQ(call.find("replaced"), std::string::npos) << call;
    if (c.removed)
    {
        EXPECT_NE(std::find(calls.begin(), calls.end(),
                            std::string("fileInfo ") + kWatchSourceGoneText + processed +
                                kWatchSourceFolderRemovedText + " invalid"),
                  calls.end())
            << testing::PrintToString(calls);
        EXPECT_FALSE(std::filesystem::exists(movedTo));
        return;
    }
    EXPECT_EQ(filesIn(movedTo), Names{other}) << "the file not yet examined stays where its folder went";
    EXPECT_EQ(filesIn(movedTo + "/" + kProcessedFolderName), c.deleteSources ? Names{} : Names{processed});
    EXPECT_FALSE(std::filesystem::exists(movedTo + "/" + kRejectedFolderName));
    EXPECT_FALSE(std::filesystem::exists(movedTo + "/" + kWatchFolderLockFileName)) << "a claim left behind";
    for (const std::string& call : calls)
        EXPECT_EQ(call.rfind(std::string("fileInfo ") + kWatchSourceNotMovedText, 0), std::string::npos) << call;
}

INSTANTIATE_TEST_SUITE_P(Table, FolderGoneDuringAJob,
                         testing::Values(FolderGoneCase{{"RenamedSourceMovedToProcessed"}, false, false},
                                         FolderGoneCase{{"RenamedSourceDeleted"}, false, true},
                                         FolderGoneCase{{"Removed"}, true, false}),
                         mivotest::CaseName());

// A processed source's move into Processed as the user reads it: one that failed names its cause
// and the folder; one whose rename was done but whose folder could not be flushed afterwards is
// moved, with that warning, not reported as left in the Source folder.
struct ProcessedMoveCase : mivotest::NamedCase
{
    std::function<void(HostFileCalls& calls, const std::string& processed)> fault;
    bool moved;
    std::string fileInfoStart;  // followed by "A.wav: " and the cause's text
    int error;
};

class MoveIntoProcessed : public ActingWatch, public testing::WithParamInterface<ProcessedMoveCase> {};

TEST_P(MoveIntoProcessed, IsToldWithItsCauseAndFolder)
{
    const ProcessedMoveCase& c = GetParam();
    writeSettled("A.wav", 2);
    HostFileCalls calls;
    c.fault(calls, settings.processedFolder);
    startWatchingThrough(calls);
    const std::string text =
        c.fileInfoStart + "A.wav: " + std::strerror(c.error) + ": " + settings.processedFolder;
    ASSERT_TRUE(waitUntil([&] { return fileInfoShown(text); })) << testing::PrintToString(views.calls());
    EXPECT_EQ(filesIn(settings.processedFolder), c.moved ? Names{"A.wav"} : Names{});
    EXPECT_EQ(filesIn(folders.source()), c.moved ? Names{} : Names{"A.wav"});
    EXPECT_EQ(filesIn(folders.destination()), outputNames({"A"}));
}

INSTANTIATE_TEST_SUITE_P(
    Faults, MoveIntoProcessed,
    testing::Values(
        ProcessedMoveCase{{"RenameRefused"},
                          [](HostFileCalls& calls, const std::string& processed) {
                              calls.renameNoReplace = [real = calls.renameNoReplace, processed](const char* from,
                                                                                                const char* to) {
                                  if (sameFolder(std::filesystem::path(to).parent_path(), processed))
                                  {
                                      errno = EPERM;
                                      return -1;
                                  }
                                  return real(from, to);
                              };
                          },
                          false, kWatchSourceNotMovedText, EPERM},
        ProcessedMoveCase{{"FolderFlushFailsAfterTheRename"},
                          [](HostFileCalls& calls, const std::string& processed) {
                              calls.syncFolder = [real = calls.syncFolder, processed](const char* folder) {
                                  if (sameFolder(folder, processed))
                                  {
                                      errno = EIO;
                                      return -1;
                                  }
                                  return real(folder);
                              };
                          },
                          true, kWatchSourceMovedUnflushedText, EIO}),
    mivotest::CaseName());

// ---------------------------------------------------------------------------
// Batches

class Batch : public WatchedFolder
{
protected:
    Batch() { settings.watchMode = false; }

    void startBatch(const Names& paths)
    {
        core = std::make_unique<AppCore>(&effect.effect, nullptr, services);
        core->start();
        core->setJobSettings(settings);
        core->setGuiReady();
        core->acceptFiles(paths, FileOrigin::User);
        ASSERT_TRUE(core->isBatchMode());
    }
};

TEST_F(Batch, FilesAreProcessedOneByOneAndTheAbortControlHidesAtTheEnd)
{
    Names paths;
    Names stems;
    for (const char* stem : {"M1", "M2", "M3", "M4", "M5"})
    {
        paths.push_back(writeSettled(std::string(stem) + ".wav", 1));
        stems.push_back(stem);
    }
    for (const char* stem : {"S1", "S2"})
    {
        paths.push_back(writeSettled(std::string(stem) + ".wav", 2));
        stems.push_back(stem);
    }
    startBatch(paths);
    ASSERT_TRUE(waitUntil([&] { return !core->isBatchMode(); }));

    EXPECT_EQ(filesIn(folders.destination()), outputNames(stems));
    EXPECT_EQ(logCount("cmd4"), 7u) << "each with correction";
    EXPECT_EQ(logCount("cmd0 1"), 5u);
    EXPECT_EQ(logCount("cmd0 2"), 2u);
    EXPECT_EQ(filesIn(folders.source()).size(), 7u) << "batch sources are never moved";
    EXPECT_TRUE(core->isBatchEmpty());
    const Names calls = views.calls();
    ASSERT_FALSE(calls.empty());
    const auto lastAbort = std::find_if(calls.rbegin(), calls.rend(),
                                        [](const std::string& call) { return call.rfind("abort", 0) == 0; });
    ASSERT_NE(lastAbort, calls.rend());
    EXPECT_EQ(*lastAbort, "abort hidden");
}

TEST_F(Batch, IncompleteGroupOfThreeLeavesTheBatchSoItEnds)
{
    const Names paths = {writeSettled("X.L.wav"), writeSettled("X.R.wav"), writeSettled("X.C.wav"),
                         writeSettled("Solo.wav", 2)};
    startBatch(paths);
    ASSERT_TRUE(waitUntil([&] { return !core->isBatchMode(); }));
    EXPECT_TRUE(core->isBatchEmpty());
    EXPECT_EQ(filesIn(folders.destination()), outputNames({"Solo"}));
    EXPECT_EQ(logCount("cmd0 3"), 0u);
}

// A surround member dropped among other files brings its whole group from its folder, as it does
// dropped alone; the files the batch refused are counted and named when it ends.
TEST_F(Batch, DroppedMemberBringsItsGroupAndRefusalsAreNamedAtTheEnd)
{
    Names film;
    for (const std::string& suffix : kSurroundSuffixNames)
    {
        writeSettled("Film Mix." + suffix + ".wav");
        film.push_back("Film Mix." + suffix);
    }
    writeBytes(folders.source("notes.txt"), "not audio");
    writeSettled("X.C.wav");
    startBatch({folders.source("notes.txt"), writeSettled("A.wav", 2), folders.source("Film Mix.Ls.wav"),
                folders.source("X.C.wav")});
    ASSERT_TRUE(waitUntil([&] { return !core->isBatchMode() && !boxes.texts().empty(); }));

    film.push_back("A");
    EXPECT_EQ(filesIn(folders.destination()), outputNames(film));
    EXPECT_EQ(logCount("cmd0 6"), 1u) << "the group as one job";
    EXPECT_EQ(logCount("cmd0 1"), 0u) << "no member alone";
    EXPECT_TRUE(core->isBatchEmpty());
    const Names calls = views.calls();
    const auto lastInfo = std::find_if(calls.rbegin(), calls.rend(),
                                       [](const std::string& call) { return call.rfind("fileInfo ", 0) == 0; });
    ASSERT_NE(lastInfo, calls.rend());
    EXPECT_EQ(*lastInfo, "fileInfo 2 of 4 files refused: notes.txt: not an audio file; X.C.wav: Some surround file is "
                         "missing: X.L.wav invalid");
    // The box, once the batch has ended, lists them whole.
    EXPECT_EQ(boxes.texts(), Names{"2 of 4 files refused:\nnotes.txt: not an audio file\nX.C.wav: Some surround file "
                                   "is missing: X.L.wav"});
}

// Invalid files leave the batch without a usage event or a box of their own; the batch's end names
// them.
TEST_F(Batch, InvalidFilesLeaveTheBatchAndAreNamedAtItsEnd)
{
    writeBytes(folders.source("notes.txt"), "not audio");
    startBatch({folders.source("notes.txt"), writeSettled("A.wav", 2)});
    ASSERT_TRUE(waitUntil([&] { return !core->isBatchMode() && !boxes.texts().empty(); }));
    EXPECT_EQ(filesIn(folders.destination()), outputNames({"A"}));
    EXPECT_TRUE(eventsOf(kUsageScannedFileRejected).empty());
    EXPECT_EQ(boxes.texts(), Names{"1 of 2 files refused:\nnotes.txt: not an audio file"});
}

} // namespace
