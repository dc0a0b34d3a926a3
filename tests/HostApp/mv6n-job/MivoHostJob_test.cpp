// Whole jobs as MivoHost runs them, through the real plug-in library: the outputs keep the
// input's length, format and rate and meet the target of "EBU R128 Normal" (-23 LUFS, -1 dBTP)
// as libebur128 reads them; a 5.1 group of named members does under every "Surr. Ch. Order".

#include "AppCoreTestSupport.h"
#include "Ebur128Reference.h"
#include "HostHome.h"
#include "HostedEffect.h"
#include "NamedCase.h"
#include "OutputFinisher.h"
#include "PluginHost.h"
#include "ProductParameters.h"
#include "TestSignals.h"
#include "VstOpcodes.h"

#include <gtest/gtest.h>

#include <array>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>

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
        services.views = &views;
        if (services.outputFinisher == nullptr) {
            services.outputFinisher = &finisher;
        }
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

    static void writeChannels(const std::string& path, const bktest::Channels& channels, int format = kWav24)
    {
        writeSoundFile(path, format, static_cast<int>(channels.size()), kRate,
                       static_cast<std::int64_t>(channels[0].size()),
                       [&channels](std::int64_t frame, int channel) {
                           return channels[static_cast<std::size_t>(channel)][static_cast<std::size_t>(frame)];
                       });
    }

    // Writes the six channels as the named mono members of the group stem (stem.L.wav ...), runs a
    // correction job opened from the member named by opener's suffix, and reads the six outputs
    // back in member order, each checked for the source's length and format.
    bktest::Channels processNamedGroup(const std::string& stem, const bktest::Channels& surround,
                                       const std::string& opener)
    {
        for (std::size_t c = 0; c < kSuffixes.size(); ++c) {
            writeChannels(folders.source(stem + "." + kSuffixes[c] + ".wav"), {surround[c]});
        }
        core->acceptFiles({folders.source(stem + "." + opener + ".wav")}, FileOrigin::User);
        EXPECT_TRUE(waitForJobEnd(*core, 120));
        EXPECT_EQ(core->jobOutcome(), JobOutcome::Placed);
        bktest::Channels corrected;
        for (const char* suffix : kSuffixes) {
            SF_INFO out{};
            const std::string output = folders.out(stem + "." + suffix + ".wav");
            if (!std::filesystem::exists(output)) {
                ADD_FAILURE() << "no output " << output;
                return {};
            }
            const bktest::Channels member = readChannels(output, out);
            EXPECT_EQ(out.frames, static_cast<sf_count_t>(surround[0].size())) << suffix;
            EXPECT_EQ(out.format, kWav24) << suffix;
            EXPECT_EQ(out.channels, 1) << suffix;
            corrected.push_back(member[0]);
        }
        return corrected;
    }

    static constexpr std::array<const char*, 6> kSuffixes = {"L", "R", "C", "LFE", "Ls", "Rs"};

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
    RecordingViews views;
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

// Every encoding a job writes lands on the target as an independent reader measures the stored
// file, and the loudness the output is named with (the pass's own measurement) is what it holds.
// 8-bit samples were stored scaled by 127 and read back divided by 128: 0.07 LU quieter than named.
struct EncodingCase : mivotest::NamedCase
{
    int format;
    const char* file;
};

class OutputEncoding : public MivoHostJob, public testing::WithParamInterface<EncodingCase>
{
};

TEST_P(OutputEncoding, LandsOnTheTargetAndHoldsTheLoudnessItIsNamedWith)
{
    useSettings(kWhenAddedAnalyzeAndProcess);
    const std::string source = folders.source(GetParam().file);
    writeChannels(source, programme(2, 12.5), GetParam().format);

    core->acceptFiles({source}, FileOrigin::User);
    ASSERT_TRUE(waitForJobEnd(*core, 120));
    ASSERT_EQ(core->jobOutcome(), JobOutcome::Placed);
    SF_INFO out{};
    const bktest::Channels corrected = readChannels(folders.out(GetParam().file), out);
    EXPECT_EQ(out.format, GetParam().format);
    const bktest::Ebur128Reading reading = bktest::readWithEbur128(corrected, kRate);
    EXPECT_NEAR(reading.integratedLufs, -23.0, 0.1);
    EXPECT_LE(reading.truePeakDbtp, -1.0);
    ASSERT_EQ(finisher.summaries().size(), 1u);
    EXPECT_NEAR(finisher.summaries()[0][0], reading.integratedLufs, 0.05) << "the name's loudness";
}

INSTANTIATE_TEST_SUITE_P(
    Encodings, OutputEncoding,
    testing::Values(EncodingCase{{"WavUnsigned8"}, SF_FORMAT_WAV | SF_FORMAT_PCM_U8, "Mix.wav"},
                    EncodingCase{{"AiffSigned8"}, SF_FORMAT_AIFF | SF_FORMAT_PCM_S8, "Mix.aiff"},
                    EncodingCase{{"WavALaw"}, SF_FORMAT_WAV | SF_FORMAT_ALAW, "Mix.wav"},
                    EncodingCase{{"WavMuLaw"}, SF_FORMAT_WAV | SF_FORMAT_ULAW, "Mix.wav"},
                    EncodingCase{{"Wav16"}, SF_FORMAT_WAV | SF_FORMAT_PCM_16, "Mix.wav"},
                    EncodingCase{{"W64Float"}, SF_FORMAT_W64 | SF_FORMAT_FLOAT, "Mix.w64"}),
    mivotest::CaseName());

// A float source from a faulty render holds damaged samples: not numbers, and finite garbage beyond
// +40 dBFS. The output holds silence in their places and nothing that is not a number, lands on
// the target, carries the warning in its name, and the file information says how many there were.
// One +inf used to silence the whole output; one NaN went through into it, under a clean name; one
// 1e21 silenced the rest of the output, one 1e3 took it to its largest reduction.
class SourceWithDamagedSamples : public MivoHostJob
{
protected:
    void SetUp() override
    {
        services.outputFinisher = &realFinisher;
        MivoHostJob::SetUp();
    }
    OutputFinisher realFinisher;  // outlives the core, which TearDown closes
};

TEST_F(SourceWithDamagedSamples, AreWrittenAsSilenceUnderAWarningNameAndCounted)
{
    constexpr int kWavFloat = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    useSettings(kWhenAddedAnalyzeAndProcess);
    const std::string source = folders.source("Mix.wav");
    bktest::Channels samples = programme(2, 12.5);
    const std::size_t atNan = kRate * 2 + 5, atInf = kRate * 7, atMinusInf = samples[1].size() - 1;
    const std::size_t atHuge = kRate * 4 + 11, atBeyond = kRate * 9 + 3;
    samples[0][atNan] = std::numeric_limits<float>::quiet_NaN();
    samples[1][atInf] = std::numeric_limits<float>::infinity();
    samples[1][atMinusInf] = -std::numeric_limits<float>::infinity();
    samples[0][atHuge] = 1e21f;
    samples[1][atBeyond] = -1e3f;
    writeChannels(source, samples, kWavFloat);
    SF_INFO in{};
    ASSERT_TRUE(std::isnan(readChannels(source, in)[0][atNan])) << "libsndfile keeps the NaN in the source";

    core->acceptFiles({source}, FileOrigin::User);
    ASSERT_TRUE(waitForJobEnd(*core, 120));
    ASSERT_EQ(core->jobOutcome(), JobOutcome::Placed);

    const std::vector<std::string> placed = folderFiles(folders.destination());
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_EQ(placed[0].rfind("_warning_Mix_INT-23.0_LRA", 0), 0u) << placed[0];
    SF_INFO out{};
    const bktest::Channels corrected = readChannels(folders.destination() + "/" + placed[0], out);
    EXPECT_EQ(out.format, kWavFloat);
    ASSERT_EQ(out.frames, in.frames);
    std::size_t nonFinite = 0;
    for (const std::vector<float>& channel : corrected) {
        nonFinite += static_cast<std::size_t>(
            std::count_if(channel.begin(), channel.end(), [](float x) { return !std::isfinite(x); }));
    }
    EXPECT_EQ(nonFinite, 0u);
    EXPECT_EQ(corrected[0][atNan], 0.0f);
    EXPECT_EQ(corrected[1][atInf], 0.0f);
    EXPECT_EQ(corrected[1][atMinusInf], 0.0f);
    EXPECT_EQ(corrected[0][atHuge], 0.0f);
    EXPECT_EQ(corrected[1][atBeyond], 0.0f);
    expectOnTarget(corrected);
    const std::vector<std::string> calls = views.calls();
    EXPECT_NE(std::find(calls.begin(), calls.end(),
                        "fileInfo Samples of the source that are not numbers or lie beyond +40 dBFS, written as silence: 5 invalid"),
              calls.end());
}

TEST_F(MivoHostJob, SurroundGroupOpenedFromItsCentreReachesTheTarget)
{
    useSettings(kWhenAddedAnalyzeAndProcess);
    const bktest::Channels corrected = processNamedGroup("Mix", programme(6, 12.0), "C");
    // The job has ended: the files are let go, their names kept.
    EXPECT_EQ(core->fileGroup().memberPaths().size(), 6u);
    ASSERT_EQ(corrected.size(), 6u);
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
    EXPECT_FALSE(core->fileGroup().isLoaded());
    core->setBatchMode(false);
    core->clearBatch();

    useSettings(kWhenAddedAnalyze);
    core->acceptFiles(files, FileOrigin::User);
    ASSERT_TRUE(waitForJobEnd(*core, 60));
    EXPECT_EQ(core->jobOutcome(), JobOutcome::Analysed);
    EXPECT_EQ(core->fileGroup().memberPaths(), std::vector<std::string>{files[0]});
    EXPECT_TRUE(folderFiles(folders.out()).empty());
}

// A group whose members can be told apart and whose loudness depends on which is which: pink
// noise of its own seed and level in each full-range channel (surrounds weighted +1.5 dB by
// BS.1770, fronts not), and a 60 Hz sine in the LFE channel, louder than the rest together, which
// the measurement leaves out. A member weighted as another channel moves the loudness by several
// LU.
bktest::Channels distinctGroupChannels(double seconds)
{
    constexpr double kPinkRmsDbfs[6] = {-30.0, -33.0, -27.0, 0.0, -31.0, -35.0};
    constexpr double kLfeSinePeakDbfs = -12.0;
    constexpr double kLfeHz = 60.0;
    bktest::Channels channels;
    for (std::size_t member = 0; member < 6; ++member) {
        bktest::Programme channel(kRate, 1);
        if (member == 3) {
            channel.sine(kLfeHz, seconds, kLfeSinePeakDbfs);
        } else {
            channel.pinkNoise(seconds, kPinkRmsDbfs[member], 41u + static_cast<std::uint32_t>(member));
        }
        channels.push_back(channel.channels()[0]);
    }
    return channels;
}

// The normalised correlation of two equally long signals: 1 when one is the other scaled up or down.
double correlation(const std::vector<float>& a, const std::vector<float>& b)
{
    double ab = 0.0, aa = 0.0, bb = 0.0;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
        ab += static_cast<double>(a[i]) * b[i];
        aa += static_cast<double>(a[i]) * a[i];
        bb += static_cast<double>(b[i]) * b[i];
    }
    return ab / std::sqrt(aa * bb);
}

struct SurroundOrderCase : mivotest::NamedCase
{
    float normalised;  // "Surr. Ch. Order" set on the plug-in
};

class NamedGroupUnderEachOrder : public MivoHostJob, public testing::WithParamInterface<SurroundOrderCase>
{
};

// Named members declare their channels, so the group is measured and corrected as L R C LFE Ls Rs
// whatever the plug-in's channel order is set to, and every output member is its own member
// corrected, not another one.
TEST_P(NamedGroupUnderEachOrder, ReachesTheTargetAndEveryMemberKeepsItsOwnChannel)
{
    useSettings(kWhenAddedAnalyzeAndProcess);
    AEffect* effect = host->effect();
    effect->setParameter(effect, parameterId(ParamSurroundChannelOrder), GetParam().normalised);
    const bktest::Channels surround = distinctGroupChannels(10.0);
    const bktest::Channels corrected = processNamedGroup("Film", surround, "L");
    ASSERT_EQ(corrected.size(), 6u);
    expectOnTarget(corrected);
    for (std::size_t c = 0; c < 6; ++c) {
        EXPECT_GT(correlation(corrected[c], surround[c]), 0.99) << kSuffixes[c];
    }
}

INSTANTIATE_TEST_SUITE_P(Orders, NamedGroupUnderEachOrder,
                         testing::Values(SurroundOrderCase{{"Film"}, 0.0f}, SurroundOrderCase{{"SmpteItu"}, 0.5f},
                                         SurroundOrderCase{{"Dts"}, 1.0f}),
                         mivotest::CaseName());

} // namespace
