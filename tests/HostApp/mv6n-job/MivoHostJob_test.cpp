// Whole jobs as MivoHost runs them, through the real plug-in library: the outputs keep the
// input's length, format and rate and meet the target of "EBU R128 Normal" (-23 LUFS, -1 dBTP)
// as libebur128 reads them.

#include "AppCoreTestSupport.h"
#include "Ebur128Reference.h"
#include "HostHome.h"
#include "HostedEffect.h"
#include "PluginHost.h"
#include "TestSignals.h"
#include "VstOpcodes.h"

#include <gtest/gtest.h>

namespace {

constexpr int kRate = 48000;
constexpr int kWav24 = SF_FORMAT_WAV | SF_FORMAT_PCM_24;
constexpr VstIntPtr kProgramEbuR128Normal = 3;

class MivoHostJob : public HostHome
{
protected:
    void SetUp() override
    {
        PluginHostOptions options;
        options.libraryPath = MIVO_MV6N_LIBRARY;
        options.lockFolder = home / "run";
        host = std::make_unique<PluginHost>(nullptr, options);
        ASSERT_EQ(host->start(), 0);
        dispatchEffect(host->effect(), effSetProgram, 0, kProgramEbuR128Normal);
        services.outputFinisher = &finisher;
        core = std::make_unique<AppCore>(host->effect(), host->settings(), services);
        core->start();
    }
    void TearDown() override
    {
        if (core) {
            core->close();
            core.reset();
        }
        if (host) {
            host->shutdown();
        }
    }

    void useSettings(std::int32_t whenAddedAction)
    {
        core->setJobSettings(folders.jobSettings(whenAddedAction));
        core->setGuiReady();
    }

    // A programme of seeded pink noise at -30 LUFS with one-frame peaks at -0.5 dBFS in the first
    // channel, every four seconds from the third: brought up to -23 LUFS they would reach about
    // +6.5 dBTP, so only the limiter keeps the output under the ceiling. They carry almost none of
    // the loudness, so limiting them leaves the integrated loudness where the analysis put it
    // (louder passages of some length would lose their share to the limiter and end below -23).
    static bktest::Channels programme(int channels, double seconds)
    {
        bktest::Programme noise(kRate, channels);
        noise.pinkNoise(seconds, -30.0, 29u);
        bktest::Channels samples = noise.channels();
        bktest::scaleToLoudness(samples, kRate, -30.0);
        std::vector<float>& first = samples.front();
        for (std::size_t at = kRate * 3; at < first.size(); at += kRate * 4) {
            first[at] = 0.94f;
        }
        return samples;
    }

    static void writeChannels(const std::string& path, const bktest::Channels& channels)
    {
        writeSoundFile(path, kWav24, static_cast<int>(channels.size()), kRate,
                       static_cast<std::int64_t>(channels[0].size()),
                       [&channels](std::int64_t frame, int channel) {
                           return channels[static_cast<std::size_t>(channel)][static_cast<std::size_t>(frame)];
                       });
    }

    static bktest::Channels readChannels(const std::string& path, SF_INFO& info)
    {
        const SoundFileContent content = readSoundFile(path);
        info = content.info;
        bktest::Channels channels(static_cast<std::size_t>(info.channels));
        for (int c = 0; c < info.channels; ++c) {
            for (sf_count_t frame = 0; frame < info.frames; ++frame) {
                channels[static_cast<std::size_t>(c)].push_back(
                    content.samples[static_cast<std::size_t>(frame * info.channels + c)]);
            }
        }
        return channels;
    }

    static void expectOnTarget(const bktest::Channels& corrected)
    {
        const bktest::Ebur128Reading reading = bktest::readWithEbur128(corrected, kRate);
        EXPECT_NEAR(reading.integratedLufs, -23.0, 0.1);
        EXPECT_LE(reading.truePeakDbtp, -1.0);
    }

    CoreFolders folders;
    MovingFinisher finisher{folders.out()};
    AppCoreServices services;
    std::unique_ptr<PluginHost> host;
    std::unique_ptr<AppCore> core;
};

TEST_F(MivoHostJob, StereoFileReachesTheTargetWithItsLengthFormatAndRate)
{
    useSettings(kWhenAddedAnalyzeAndProcess);
    const std::string source = folders.source("Mix.wav");
    writeChannels(source, programme(2, 12.5));

    core->acceptFiles({source}, FileOrigin::User);
    ASSERT_TRUE(waitForJobEnd(*core, 120));
    ASSERT_EQ(core->jobOutcome(), JobOutcome::Placed);

    SF_INFO in{};
    readChannels(source, in);
    SF_INFO out{};
    const bktest::Channels corrected = readChannels(folders.out("Mix.wav"), out);
    EXPECT_EQ(out.frames, in.frames);
    EXPECT_EQ(out.format, in.format);
    EXPECT_EQ(out.samplerate, kRate);
    EXPECT_EQ(out.channels, 2);
    expectOnTarget(corrected);
    ASSERT_EQ(finisher.summaries().size(), 1u);
    EXPECT_NEAR(finisher.summaries()[0][0], -23.0, 0.1);
}

TEST_F(MivoHostJob, SurroundGroupOpenedFromItsCentreReachesTheTarget)
{
    useSettings(kWhenAddedAnalyzeAndProcess);
    const bktest::Channels surround = programme(6, 12.0);
    const char* suffixes[] = {"L", "R", "C", "LFE", "Ls", "Rs"};
    for (std::size_t c = 0; c < 6; ++c) {
        writeChannels(folders.source(std::string("Mix.") + suffixes[c] + ".wav"), {surround[c]});
    }

    core->acceptFiles({folders.source("Mix.C.wav")}, FileOrigin::User);
    ASSERT_TRUE(waitForJobEnd(*core, 120));
    ASSERT_EQ(core->jobOutcome(), JobOutcome::Placed);
    EXPECT_EQ(core->fileGroup().memberCount(), 6);

    bktest::Channels corrected;
    for (const char* suffix : suffixes) {
        SF_INFO out{};
        const bktest::Channels member = readChannels(folders.out(std::string("Mix.") + suffix + ".wav"), out);
        EXPECT_EQ(out.frames, static_cast<sf_count_t>(surround[0].size())) << suffix;
        EXPECT_EQ(out.format, kWav24) << suffix;
        EXPECT_EQ(out.channels, 1) << suffix;
        corrected.push_back(member[0]);
    }
    expectOnTarget(corrected);
}

TEST_F(MivoHostJob, TwoFilesStartABatchOrAnalyseOnlyTheFirst)
{
    const std::vector<std::string> files = {folders.source("A.wav"), folders.source("B.wav")};
    for (const std::string& file : files) {
        writeChannels(file, programme(2, 3.0));
    }

    useSettings(kWhenAddedAnalyzeAndProcess);
    core->acceptFiles(files, FileOrigin::User);
    EXPECT_TRUE(core->isBatchMode());
    EXPECT_EQ(core->batchList(), files);
    EXPECT_FALSE(core->fileGroup().isOpen());
    core->setBatchMode(false);
    core->clearBatch();

    useSettings(kWhenAddedAnalyze);
    core->acceptFiles(files, FileOrigin::User);
    ASSERT_TRUE(waitForJobEnd(*core, 60));
    EXPECT_EQ(core->jobOutcome(), JobOutcome::Analysed);
    EXPECT_EQ(core->fileGroup().memberPaths(), std::vector<std::string>{files[0]});
    EXPECT_TRUE(folderFiles(folders.out()).empty());
}

} // namespace
