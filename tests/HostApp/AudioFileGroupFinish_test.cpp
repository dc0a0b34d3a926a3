// Finishing a job's outputs: metadata, names, folders and policies, and that no failure costs the
// user a file.
#include "AudioFileGroup.h"

#include "HostJobSettings.h"
#include "FaultyFileSystemCalls.h"
#include "HostOptionValues.h"
#include "NamedCase.h"
#include "SoundFiles.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

using Entries = std::vector<std::string>;

constexpr int kWav24 = SF_FORMAT_WAV | SF_FORMAT_PCM_24;
constexpr std::int64_t kFrames = 48000 + 700;

// -23.04 LUFS, 5.43 LU, true peaks with the largest (-1.25 dBTP) in the last channel, a warning.
std::array<float, 19> measuredSummary(bool warning = false)
{
    std::array<float, 19> summary{};
    summary[0] = -23.04f;
    summary[1] = 5.43f;
    const float peaks[] = {-9.0f, -3.5f, -12.0f, -40.0f, -7.0f, -1.25f};
    std::copy(std::begin(peaks), std::end(peaks), summary.begin() + 2);
    summary[14] = -18.5f;
    summary[15] = -20.75f;
    if (warning)
        summary[17] = 1.0f;
    return summary;
}

// The Broadcast-extension chunk of a file as libsndfile reads it (an independent reader).
SF_BROADCAST_INFO broadcastInfo(const std::string& path)
{
    SF_BROADCAST_INFO info{};
    SF_INFO format{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &format);
    if (file == nullptr)
        return info;
    sf_command(file, SFC_GET_BROADCAST_INFO, &info, sizeof(info));
    sf_close(file);
    return info;
}

class FinishedOutputs : public testing::Test
{
protected:
    FinishedOutputs()
    {
        for (const char* name : {"Source", "Temp", "Dest"})
            std::filesystem::create_directories(folder / name);
        job.tempFolder = folder / "Temp";
        job.destFolder = folder / "Dest";
    }

    // A 24-bit source whose bext names its originator.
    std::string writeSource(const std::string& name, int channels = 2, const std::string& where = "Source")
    {
        const std::string path = folder / (where + "/" + name);
        SF_INFO info{};
        info.format = kWav24;
        info.channels = channels;
        info.samplerate = 48000;
        SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
        EXPECT_NE(file, nullptr);
        SF_BROADCAST_INFO broadcast{};
        std::strcpy(broadcast.originator, "Studio 4");
        std::strcpy(broadcast.description, "Evening news");
        sf_command(file, SFC_SET_BROADCAST_INFO, &broadcast, sizeof(broadcast));
        std::vector<float> samples(static_cast<std::size_t>(kFrames * channels));
        for (std::int64_t frame = 0; frame < kFrames; ++frame)
            for (int channel = 0; channel < channels; ++channel)
                samples[static_cast<std::size_t>(frame * channels + channel)] = rampSample(frame, channel);
        sf_writef_float(file, samples.data(), kFrames);
        sf_close(file);
        return path;
    }

    // Opens the group and runs a pass that copies the inputs to the temporary outputs.
    void runPass(const std::vector<std::string>& paths)
    {
        ASSERT_TRUE(group.openGroup(paths));
        ASSERT_TRUE(group.openOutputs(job));
        std::int32_t frames = 0;
        while (group.readBlock(frames))
        {
            for (std::int32_t channel = 0; channel < 6; ++channel)
                std::copy(group.inputBuffers()[channel], group.inputBuffers()[channel] + frames,
                          group.outputBuffers()[channel]);
            ASSERT_TRUE(group.writeBlock(frames, 0));
        }
    }

    bool finish(const std::array<float, 19>& summary = measuredSummary(), AudioFileGroup::FinishReport* report = nullptr)
    {
        return group.finishOutputs(summary.data(), 19, job, report);
    }

    Entries entries(const std::string& name) const { return folderEntries(folder / name); }

    TempFolder folder;
    HostJobSettings job;
    AudioFileGroup group;
};

TEST_F(FinishedOutputs, SingleFileGetsItsNameMetadataAndLoudness)
{
    const std::string source = writeSource("Mix.wav");
    runPass({source});
    ASSERT_TRUE(finish());

    EXPECT_EQ(entries("Dest"), Entries{"Mix_INT-23.0_LRA5.4.wav"});
    EXPECT_TRUE(entries("Temp").empty()) << "the temporary file is removed";
    const std::string output = folder / "Dest/Mix_INT-23.0_LRA5.4.wav";
    const SoundFileContent written = readSoundFile(output);
    EXPECT_EQ(written.samples, readSoundFile(source).samples);
    EXPECT_EQ(written.info.format, kWav24);

    const SF_BROADCAST_INFO bext = broadcastInfo(output);
    EXPECT_STREQ(bext.originator, "Studio 4");
    EXPECT_STREQ(bext.description, "Evening news");
    EXPECT_EQ(bext.loudness_value, -2304);  // hundredths
    EXPECT_EQ(bext.loudness_range, 543);
    EXPECT_EQ(bext.max_true_peak_level, -125);
    EXPECT_EQ(bext.max_momentary_loudness, -1850);
    EXPECT_EQ(bext.max_shortterm_loudness, -2075);
    EXPECT_TRUE(group.temporaryPath(0).empty()) << "the output list is emptied";
}

TEST_F(FinishedOutputs, WithoutBwfUpdateTheMetadataIsStillCopied)
{
    job.updateBwf = false;
    runPass({writeSource("Mix.wav")});
    ASSERT_TRUE(finish(measuredSummary(true)));
    const SF_BROADCAST_INFO bext = broadcastInfo(folder / "Dest/_warning_Mix_INT-23.0_LRA5.4.wav");
    EXPECT_STREQ(bext.originator, "Studio 4");
    // Nothing was measured into it: the words say "not measured".
    EXPECT_EQ(bext.loudness_value, 0x7FFF);
    EXPECT_EQ(bext.max_true_peak_level, 0x7FFF);
}

TEST_F(FinishedOutputs, EveryMemberOfAPairCarriesTheGroupsValues)
{
    runPass({writeSource("Mix.L.wav", 1), writeSource("Mix.R.wav", 1)});
    ASSERT_TRUE(finish());
    EXPECT_EQ(entries("Dest"), (Entries{"Mix.L_INT-23.0_LRA5.4.wav", "Mix.R_INT-23.0_LRA5.4.wav"}));
    EXPECT_EQ(readSoundFile(folder / "Dest/Mix.R_INT-23.0_LRA5.4.wav").samples,
              readSoundFile(folder / "Source/Mix.R.wav").samples);
    EXPECT_TRUE(entries("Temp").empty());
}

// A Broadcast Wave file is often named ".bwf" or ".wave", or has no extension: its content makes it
// one, and its output keeps every field of its bext and INFO chunks with the measured loudness, under
// a plain name.
class SourceNamedAnyhow : public FinishedOutputs, public testing::WithParamInterface<const char*> {};

TEST_P(SourceNamedAnyhow, KeepsItsBroadcastAndInfoFields)
{
    const std::string name = GetParam();
    const std::string source = folder / ("Source/" + name);
    SF_INFO info{};
    info.format = kWav24;
    info.channels = 2;
    info.samplerate = 48000;
    SNDFILE* file = sf_open(source.c_str(), SFM_WRITE, &info);
    ASSERT_NE(file, nullptr);
    SF_BROADCAST_INFO broadcast{};
    std::strcpy(broadcast.description, "Reel 7, scene 12");
    std::strcpy(broadcast.originator, "Studio 4");
    std::strcpy(broadcast.originator_reference, "CZ4REEL0007");
    broadcast.time_reference_low = 172800000;  // one hour at 48 kHz
    broadcast.time_reference_high = 0;
    const std::string history = "A=PCM,F=48000,W=24,M=stereo,T=field recorder\r\n";
    std::strcpy(broadcast.coding_history, history.c_str());
    broadcast.coding_history_size = static_cast<std::uint32_t>(history.size());
    ASSERT_EQ(sf_command(file, SFC_SET_BROADCAST_INFO, &broadcast, sizeof(broadcast)), SF_TRUE);
    sf_set_string(file, SF_STR_ARTIST, "Jana Novotna");
    sf_set_string(file, SF_STR_COMMENT, "Take 3 of the interview");
    std::vector<float> samples(static_cast<std::size_t>(kFrames * 2));
    for (std::int64_t frame = 0; frame < kFrames; ++frame)
        for (int channel = 0; channel < 2; ++channel)
            samples[static_cast<std::size_t>(frame * 2 + channel)] = rampSample(frame, channel);
    sf_writef_float(file, samples.data(), kFrames);
    ASSERT_EQ(sf_close(file), 0);

    runPass({source});
    AudioFileGroup::FinishReport report;
    ASSERT_TRUE(finish(measuredSummary(), &report));

    std::string stem = name, extension;
    if (const std::size_t dot = name.rfind('.'); dot != std::string::npos)
    {
        stem = name.substr(0, dot);
        extension = name.substr(dot);
    }
    const std::string outputName = stem + "_INT-23.0_LRA5.4" + extension;
    ASSERT_EQ(entries("Dest"), Entries{outputName});
    EXPECT_EQ(report.notice, "");
    EXPECT_FALSE(report.metadataMissing);
    const std::string output = folder / ("Dest/" + outputName);
    const SF_BROADCAST_INFO bext = broadcastInfo(output);
    EXPECT_STREQ(bext.description, "Reel 7, scene 12");
    EXPECT_STREQ(bext.originator, "Studio 4");
    EXPECT_STREQ(bext.originator_reference, "CZ4REEL0007");
    EXPECT_EQ(bext.time_reference_low, 172800000u);
    EXPECT_EQ(bext.time_reference_high, 0u);
    EXPECT_EQ(std::string(bext.coding_history, bext.coding_history_size).find(history), 0u)
        << std::string(bext.coding_history, bext.coding_history_size);
    EXPECT_EQ(bext.loudness_value, -2304);
    EXPECT_EQ(bext.max_true_peak_level, -125);
    const SoundFileContent written = readSoundFile(output);
    EXPECT_EQ(written.strings.count(SF_STR_ARTIST) ? written.strings.at(SF_STR_ARTIST) : "", "Jana Novotna");
    EXPECT_EQ(written.strings.count(SF_STR_COMMENT) ? written.strings.at(SF_STR_COMMENT) : "",
              "Take 3 of the interview");
    EXPECT_EQ(written.samples, readSoundFile(source).samples);
}

INSTANTIATE_TEST_SUITE_P(Names, SourceNamedAnyhow,
                         testing::Values("Reel.wav", "Reel.bwf", "REEL.BWF", "Reel.wave", "Reel"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             std::string name;
                             for (const char* c = info.param; *c != '\0'; ++c)
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             return name;
                         });

struct FolderCase : mivotest::NamedCase
{
    bool watchMode;
    bool sameAsSource;
    std::string expectedFolder;
};

class OutputFolder : public FinishedOutputs, public testing::WithParamInterface<FolderCase> {};

TEST_P(OutputFolder, IsTheSourcesOnlyOutsideWatchMode)
{
    job.watchMode = GetParam().watchMode;
    job.sameAsSource = GetParam().sameAsSource;
    runPass({writeSource("Mix.wav")});
    ASSERT_TRUE(finish());
    const Entries& in = entries(GetParam().expectedFolder);
    EXPECT_NE(std::find(in.begin(), in.end(), "Mix_INT-23.0_LRA5.4.wav"), in.end());
}

INSTANTIATE_TEST_SUITE_P(Folders, OutputFolder,
                         testing::Values(FolderCase{{"Destination"}, false, false, "Dest"},
                                         FolderCase{{"SameAsSource"}, false, true, "Source"},
                                         FolderCase{{"WatchModeIgnoresSameAsSource"}, true, true, "Dest"},
                                         FolderCase{{"WatchMode"}, true, false, "Dest"}),
                         mivotest::CaseName());

// "Same as source" without a name change, or a source in the Temp folder that is also the
// destination: every policy would otherwise copy over the source or let the caller remove it.
struct SelfCase : mivotest::NamedCase
{
    std::int32_t policy;
    std::string sourceFolder;
};

class DestinationIsASource : public FinishedOutputs, public testing::WithParamInterface<SelfCase> {};

TEST_P(DestinationIsASource, TakesTheNumberedNameAndLosesNothing)
{
    job.ifFileExists = GetParam().policy;
    job.addDescriptors = false;
    job.addWarning = false;
    const std::string& where = GetParam().sourceFolder;
    if (where == "Source")
        job.sameAsSource = true;
    else
        job.destFolder = job.tempFolder;
    const std::string source = writeSource("Mix.wav", 2, where);
    const SoundFileContent before = readSoundFile(source);
    runPass({source});

    AudioFileGroup::FinishReport report;
    report.keptExisting = true;
    ASSERT_TRUE(finish(measuredSummary(), &report));
    EXPECT_FALSE(report.keptExisting);
    EXPECT_EQ(report.notice, "");
    EXPECT_EQ(entries(where), (Entries{"Mix(1).wav", "Mix.wav"}));
    EXPECT_EQ(readSoundFile(source).samples, before.samples);
    EXPECT_EQ(broadcastInfo(source).loudness_value, 0) << "the source is only read";
    EXPECT_EQ(broadcastInfo(folder / (where + "/Mix(1).wav")).loudness_value, -2304);
}

INSTANTIATE_TEST_SUITE_P(
    Policies, DestinationIsASource,
    testing::Values(SelfCase{{"SameAsSourceOverwrite"}, kIfFileExistsOverwrite, "Source"},
                    SelfCase{{"SameAsSourceRename"}, kIfFileExistsRename, "Source"},
                    SelfCase{{"SameAsSourceKeep"}, kIfFileExistsKeepExisting, "Source"},
                    SelfCase{{"TempAsDestinationOverwrite"}, kIfFileExistsOverwrite, "Temp"},
                    SelfCase{{"TempAsDestinationKeep"}, kIfFileExistsKeepExisting, "Temp"}),
    mivotest::CaseName());

// The output of a source without an extension has none either, though its loudness values hold
// dots: the second one takes its number at the end of the name, not inside a value.
TEST_F(FinishedOutputs, SecondOutputOfASourceWithoutExtensionIsNumberedAtTheEnd)
{
    job.ifFileExists = kIfFileExistsRename;
    const std::string source = writeSource("NoExt");
    for (int pass = 0; pass < 2; ++pass)
    {
        runPass({source});
        ASSERT_TRUE(finish(measuredSummary(true)));
    }
    EXPECT_EQ(entries("Dest"), (Entries{"_warning_NoExt_INT-23.0_LRA5.4", "_warning_NoExt_INT-23.0_LRA5.4(1)"}));
}

TEST_F(FinishedOutputs, KeepingAnOlderFileCountsAsDoneAndSaysSo)
{
    job.ifFileExists = kIfFileExistsKeepExisting;
    writeBytes(folder / "Dest/Mix_INT-23.0_LRA5.4.wav", "older");
    runPass({writeSource("Mix.wav")});
    AudioFileGroup::FinishReport report;
    ASSERT_TRUE(finish(measuredSummary(), &report));
    EXPECT_TRUE(report.keptExisting);
    EXPECT_FALSE(report.metadataMissing);
    EXPECT_EQ(report.notice, "Result not stored, the name exists: Mix_INT-23.0_LRA5.4.wav");
    EXPECT_EQ(fileBytes(folder / "Dest/Mix_INT-23.0_LRA5.4.wav"), "older");
    EXPECT_TRUE(entries("Temp").empty());
}

// The metadata engine cannot reach the files (no descriptors left): the output is placed with its
// audio, named and reported as not complete. Other containers carry no metadata of the engine's,
// so nothing of theirs is lost.
struct MetadataLossCase : mivotest::NamedCase
{
    int format;
    bool addWarning;
    std::string output;  // its name in Dest
    std::string notice;  // of the report
};

class MetadataNotWritten : public FinishedOutputs, public testing::WithParamInterface<MetadataLossCase> {};

TEST_P(MetadataNotWritten, OutputIsPlacedUnderAWarningNameAndReported)
{
    const MetadataLossCase& c = GetParam();
    job.addWarning = c.addWarning;
    const std::string source = folder / ("Source/" + std::string(c.format == kWav24 ? "Mix.wav" : "Mix.aiff"));
    writeSoundFile(source, c.format, 2, 48000, kFrames);
    runPass({source});

    FaultyFileSystemCalls faults;
    faults.fail(FaultyFileSystemCalls::Call::open, 0, EMFILE);
    AudioFileGroup::FinishReport report;
    {
        const ScopedFileSystemCalls scope(faults);
        ASSERT_TRUE(finish(measuredSummary(), &report));
    }

    EXPECT_EQ(entries("Dest"), Entries{c.output});
    EXPECT_TRUE(entries("Temp").empty());
    EXPECT_EQ(readSoundFile(folder / ("Dest/" + c.output)).samples, readSoundFile(source).samples);
    EXPECT_EQ(report.metadataMissing, !c.notice.empty());
    EXPECT_FALSE(report.keptExisting);
    EXPECT_EQ(report.notice, c.notice);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, MetadataNotWritten,
    testing::Values(
        MetadataLossCase{{"Wav"}, kWav24, true, "_warning_Mix_INT-23.0_LRA5.4.wav",
                         "Metadata could not be written: the source's metadata could not be read: Too many open files"},
        MetadataLossCase{{"WavWithoutWarningNames"}, kWav24, false, "_warning_Mix_INT-23.0_LRA5.4.wav",
                         "Metadata could not be written: the source's metadata could not be read: Too many open files"},
        MetadataLossCase{{"Aiff"}, SF_FORMAT_AIFF | SF_FORMAT_PCM_24, true, "Mix_INT-23.0_LRA5.4.aiff", ""}),
    mivotest::CaseName());

TEST_F(FinishedOutputs, MetadataAndKeptNamesAreBothReported)
{
    job.ifFileExists = kIfFileExistsKeepExisting;
    writeBytes(folder / "Dest/Mix.L_INT-23.0_LRA5.4.wav", "older");
    runPass({writeSource("Mix.L.wav", 1), writeSource("Mix.R.wav", 1)});
    FaultyFileSystemCalls faults;
    faults.fail(FaultyFileSystemCalls::Call::open, 0, EMFILE);
    AudioFileGroup::FinishReport report;
    {
        const ScopedFileSystemCalls scope(faults);
        ASSERT_TRUE(finish(measuredSummary(), &report));
    }
    // Without its metadata the left output takes the warning name, which is free.
    EXPECT_EQ(entries("Dest"), (Entries{"Mix.L_INT-23.0_LRA5.4.wav", "_warning_Mix.L_INT-23.0_LRA5.4.wav",
                                        "_warning_Mix.R_INT-23.0_LRA5.4.wav"}));
    EXPECT_TRUE(report.metadataMissing);
    EXPECT_EQ(report.notice, "Metadata could not be written: the source's metadata could not be read: Too many open "
                             "files | Metadata could not be written: the source's metadata could not be read: Too "
                             "many open files");
}

TEST_F(FinishedOutputs, OutputBrokenAfterThePassIsNotPlaced)
{
    runPass({writeSource("Mix.wav")});
    ASSERT_TRUE(group.closeOutputs());
    const std::string temporary = group.temporaryPath(0);
    ASSERT_EQ(::truncate(temporary.c_str(), 100), 0);
    EXPECT_FALSE(finish());
    EXPECT_TRUE(entries("Dest").empty());
    EXPECT_EQ(std::filesystem::file_size(temporary), 100u) << "the temporary file stays for the user";
}

TEST_F(FinishedOutputs, WrongSummaryLengthPlacesNothing)
{
    runPass({writeSource("Mix.wav")});
    const std::string temporary = group.temporaryPath(0);
    const auto summary = measuredSummary();
    EXPECT_FALSE(group.finishOutputs(summary.data(), 18, job));
    EXPECT_TRUE(entries("Dest").empty());
    EXPECT_TRUE(std::filesystem::exists(temporary));
}

TEST_F(FinishedOutputs, MissingDestinationFolderKeepsTheTemporaryFile)
{
    job.destFolder = folder / "Gone";
    runPass({writeSource("Mix.wav")});
    const std::string temporary = group.temporaryPath(0);
    AudioFileGroup::FinishReport report;
    EXPECT_FALSE(finish(measuredSummary(), &report));
    EXPECT_TRUE(std::filesystem::exists(temporary));
    EXPECT_EQ(report.failure, "No such file or directory: " + folder / "Gone/Mix_INT-23.0_LRA5.4.wav");
}

// A folder, or something else that is no file, holds the output's name: the report says so with
// the path, whatever errno the steps before left behind.
TEST_F(FinishedOutputs, SomethingThatIsNoFileAtTheOutputsNameIsNamedAsTheCause)
{
    runPass({writeSource("Mix.wav")});
    const std::string temporary = group.temporaryPath(0);
    const std::string destination = folder / "Dest/Mix_INT-23.0_LRA5.4.wav";
    std::filesystem::create_directories(destination);
    AudioFileGroup::FinishReport report;
    errno = 0;
    EXPECT_FALSE(finish(measuredSummary(), &report));
    EXPECT_EQ(report.failure, "a folder has the output's name: " + destination);
    EXPECT_TRUE(std::filesystem::exists(temporary));
}

// Another program puts a file in the source's place, writes into the source, removes it or renames
// its folder between the pass and the finish: the output keeps the audio it was made from, and
// takes its metadata from the same file (through the descriptor the group kept open), never from
// the file now at the name. The notice says what became of the source, and nothing when it only
// has another name now.
enum class SourceChange
{
    RenamedOver,    // another file moved onto the name
    Removed,        // the name gone, and the file with it
    Rewritten,      // the same file written again in place
    FolderRenamed,  // the name gone, the file under its folder's new name
};

struct ChangeCase : mivotest::NamedCase
{
    SourceChange change;
    std::string outputName;  // without the metadata the name carries the warning
    std::string description; // the output's bext description, "" when none was written
    std::string notice;      // how the notice names the change, before ", the output is ..."; "": no notice
};

class ChangedSource : public FinishedOutputs, public testing::WithParamInterface<ChangeCase> {};

TEST_P(ChangedSource, OutputKeepsTheProcessedFilesAudioAndMetadata)
{
    const std::string source = writeSource("Mix.wav");
    const SoundFileContent processed = readSoundFile(source);
    runPass({source});

    switch (GetParam().change)
    {
    case SourceChange::RenamedOver: {
        const std::string other = folder / "Source/Other.wav";
        writeSoundFile(other, kWav24, 2, 48000, kFrames, channelConstant);
        std::filesystem::rename(other, source);
        break;
    }
    case SourceChange::Removed:
        std::filesystem::remove(source);
        break;
    case SourceChange::Rewritten: {
        // Written in place (same inode), a second later.
        std::FILE* file = std::fopen(source.c_str(), "r+b");
        ASSERT_NE(file, nullptr);
        std::fseek(file, -6, SEEK_END);
        std::fputs("edited", file);
        std::fclose(file);
        const timespec later[2] = {{0, UTIME_OMIT}, {std::time(nullptr) + 1, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, source.c_str(), later, 0), 0);
        break;
    }
    case SourceChange::FolderRenamed:
        std::filesystem::rename(folder / "Source", folder / "Renamed");
        break;
    }

    AudioFileGroup::FinishReport report;
    ASSERT_TRUE(finish(measuredSummary(), &report));
    const std::string output = folder / ("Dest/" + GetParam().outputName);
    ASSERT_TRUE(std::filesystem::exists(output)) << testing::PrintToString(entries("Dest"));
    EXPECT_EQ(readSoundFile(output).samples, processed.samples);
    EXPECT_STREQ(broadcastInfo(output).description, GetParam().description.c_str());
    EXPECT_EQ(report.changedSources, Entries{source});
    if (GetParam().notice.empty())
        EXPECT_EQ(report.notice.find("Source "), std::string::npos) << report.notice;
    else
        EXPECT_NE(report.notice.find(GetParam().notice + ", the output is from the file read: Mix.wav"),
                  std::string::npos)
            << report.notice;
}

INSTANTIATE_TEST_SUITE_P(
    Changes, ChangedSource,
    testing::Values(ChangeCase{{"RenamedOver"}, SourceChange::RenamedOver, "Mix_INT-23.0_LRA5.4.wav", "Evening news",
                               "Source replaced during processing"},
                    ChangeCase{{"Removed"}, SourceChange::Removed, "Mix_INT-23.0_LRA5.4.wav", "Evening news",
                               "Source removed during processing"},
                    ChangeCase{{"Rewritten"}, SourceChange::Rewritten, "_warning_Mix_INT-23.0_LRA5.4.wav", "",
                               "Source replaced during processing"},
                    ChangeCase{{"FolderRenamed"}, SourceChange::FolderRenamed, "Mix_INT-23.0_LRA5.4.wav",
                               "Evening news", ""}),
    mivotest::CaseName());

// A placement that fails at its last step: the rename, or the flush of the folder after it (the
// output then has its name, but it is not known to be stored). Either way the job reports it.
// Outside watch mode every temporary file stays, the user's only copy of the work, and the report
// names them; in watch mode the sources stay to be processed again, and no temporary file is left
// to pile up in the Temp folder.
struct PlacementFault : mivotest::NamedCase
{
    std::function<void(HostFileCalls&)> breakCalls;
    // Outputs in Dest: the first member's, at a name not known to be stored, or none. The second
    // member is not tried once the first has failed.
    std::size_t placedCount;
};

class FinishedOutputFaults : public testing::TestWithParam<PlacementFault> {};

TEST_P(FinishedOutputFaults, KeepEveryTemporaryFileOutsideWatchModeOnly)
{
    for (const bool watchMode : {false, true})
    {
        SCOPED_TRACE(watchMode ? "watch mode" : "outside watch mode");
        HostFileCalls calls;
        GetParam().breakCalls(calls);
        TempFolder folder;
        for (const char* name : {"Temp", "Dest"})
            std::filesystem::create_directories(folder / name);
        writeSoundFile(folder / "Mix.L.wav", kWav24, 1, 48000, 4800);
        writeSoundFile(folder / "Mix.R.wav", kWav24, 1, 48000, 4800);
        HostJobSettings job;
        job.tempFolder = folder / "Temp";
        job.destFolder = folder / "Dest";
        job.watchMode = watchMode;
        AudioFileGroup group(calls);
        ASSERT_TRUE(group.openGroup({folder / "Mix.L.wav", folder / "Mix.R.wav"}));
        ASSERT_TRUE(group.openOutputs(job));
        const Entries temporaries{group.temporaryPath(0), group.temporaryPath(1)};
        std::int32_t frames = 0;
        while (group.readBlock(frames))
            ASSERT_TRUE(group.writeBlock(frames, 0));
        const auto summary = measuredSummary();
        AudioFileGroup::FinishReport report;
        EXPECT_FALSE(group.finishOutputs(summary.data(), 19, job, &report));
        EXPECT_EQ(folderEntries(folder / "Dest").size(), GetParam().placedCount)
            << testing::PrintToString(folderEntries(folder / "Dest"));
        EXPECT_EQ(report.failure, "Input/output error: " + folder / "Dest/Mix.L_INT-23.0_LRA5.4.wav");
        EXPECT_EQ(folderEntries(folder / "Temp").size(), watchMode ? 0u : 2u);
        EXPECT_EQ(report.keptTemporaries, watchMode ? Entries{} : temporaries);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, FinishedOutputFaults,
    testing::Values(PlacementFault{{"FailedRename"},
                                   [](HostFileCalls& calls) {
                                       calls.renameNoReplace = [](const char*, const char*) {
                                           errno = EIO;
                                           return -1;
                                       };
                                   },
                                   0},
                    PlacementFault{{"FailedFolderSync"},
                                   [](HostFileCalls& calls) {
                                       calls.syncFolder = [](const char*) {
                                           errno = EIO;
                                           return -1;
                                       };
                                   },
                                   1}),
    mivotest::CaseName());

} // namespace
