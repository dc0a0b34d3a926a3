// What a set-up does with the configuration it sends: the default on the
// first set-up, the stored one on a later one, and a set-up whose
// configuration the algorithm refuses is a refused set-up, not a success.

#include "LoudnessEngineRig.h"

#include "LoudnessAlgorithmFactory.h"
#include "LoudnessModes.h"
#include "LoudnessVariants.h"
#include "SRAlgorithmManager.h"
#include "SRDataObject.h"
#include "ValueStreamWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace
{
constexpr const char* kLongWindow = "79668E51";
constexpr const char* kShortWindow = "F6DF053C";
constexpr const char* kWindowLength = "41195FAF";
constexpr const char* kTimeResolution = "A000DE47";

bool sameConfig(const LoudnessEngineConfig& a, const LoudnessEngineConfig& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

double windowLength(EngineRig& rig, const char* block)
{
    return rig.Engine().manager->GetParameter(block, kWindowLength)->Doubles()[0];
}

int processSilence(EngineRig& rig, int channels)
{
    const PlanarSignal signal = silentSignal(channels, 64);
    std::vector<const float*> pointers;
    for (const auto& channel : signal)
        pointers.push_back(channel.data());
    return ProcessLoudnessEngine(&rig.handle, pointers.data(), 64);
}

// The 48 kHz mode with two settings more at its end: the long window's steps
// become 600000 samples (12.5 s) long and its window 1000000 samples. The
// mode itself is accepted and the algorithm starts, but the window integrator
// refuses every window shorter than one step, so every long window the
// engine may be configured with (3 to 480 s, 144000 to 23040000 samples:
// here 3 to 12.5 s) up to 12.5 s is refused.
class ModeRefusingShortLongWindows
{
public:
    ModeRefusingShortLongWindows()
    {
        const ModeRecord& stored = LoudnessModeRecord(1);
        entries_.assign(stored.settings, stored.settings + stored.settingCount);
        add(kWindowLength, 1000000.0);
        add(kTimeResolution, 600000.0);
        record_ = {static_cast<int>(entries_.size()), entries_.data(), 0, nullptr};
    }
    ModeRefusingShortLongWindows(const ModeRefusingShortLongWindows&) = delete;
    ModeRefusingShortLongWindows& operator=(const ModeRefusingShortLongWindows&) = delete;

    // A manager of the real algorithms whose 48 kHz mode is this one; the
    // record must outlive it.
    SRAlgorithmManager* NewManager() const
    {
        LoudnessAlgorithmCatalog catalog = MakeLoudnessAlgorithmCatalog();
        catalog.modes->Add(kLoudnessVariants[1].modeName, &record_);
        return new SRAlgorithmManager(std::move(catalog.factory), std::move(catalog.modes));
    }

private:
    void add(const char* parameter, double value)
    {
        streams_.push_back(std::make_unique<std::vector<unsigned char>>());
        AppendValueStream(SRDataObject(value), *streams_.back());
        entries_.push_back({kLongWindow, parameter, static_cast<int>(streams_.back()->size()), streams_.back()->data()});
    }

    std::vector<std::unique_ptr<std::vector<unsigned char>>> streams_;
    std::vector<ModeSettingEntry> entries_;
    ModeRecord record_{};
};

// Swaps the engine's manager for another and deletes the one it had.
void replaceManager(EngineRig& rig, SRAlgorithmManager* manager)
{
    DeleteAlgorithmManager(rig.Engine().manager);
    rig.Engine().manager = manager;
}

TEST(LoudnessEngineSetUpConfiguration, AFirstSetUpWhoseDefaultWindowsAreRefusedIsRefused)
{
    const ModeRefusingShortLongWindows mode;
    EngineRig rig;
    rig.Engine().manager = mode.NewManager();

    EXPECT_EQ(SetupLoudnessEngine(&rig.handle, 1, 48000.0f, 2), kLoudnessEngineSetUpRefused);
    EXPECT_FALSE(rig.Engine().setUp);
    EXPECT_FALSE(rig.Engine().manager->IsStreaming()); // it would measure with windows nobody set
    LoudnessEngineConfig config{};
    EXPECT_EQ(GetLoudnessEngineConfig(&rig.handle, &config), kLoudnessEngineNotSetUp);
    EXPECT_EQ(processSilence(rig, 2), kLoudnessEngineNotSetUp);
    EXPECT_EQ(ConfigureLoudnessEngine(&rig.handle, &kDefaultLoudnessEngineConfig), kLoudnessEngineNotSetUp);

    // With the real modes the next set-up succeeds and sends the default.
    replaceManager(rig, NewAlgorithmManager());
    EXPECT_EQ(SetupLoudnessEngine(&rig.handle, 1, 48000.0f, 2), kLoudnessEngineOk);
    EXPECT_EQ(processSilence(rig, 2), kLoudnessEngineOk);
    EXPECT_EQ(windowLength(rig, kLongWindow), 3.0 * 48000.0);
}

TEST(LoudnessEngineSetUpConfiguration, ALaterSetUpWhoseStoredWindowsAreRefusedIsRefusedAndKeepsThem)
{
    const ModeRefusingShortLongWindows mode;
    EngineRig rig;
    rig.SetUp(96000.0f, 6);
    const LoudnessEngineConfig stored{-18.0f, 1, 10.0f, 2.0f, -1.0f};
    ASSERT_EQ(ConfigureLoudnessEngine(&rig.handle, &stored), kLoudnessEngineOk);

    replaceManager(rig, mode.NewManager());
    EXPECT_EQ(SetupLoudnessEngine(&rig.handle, 1, 48000.0f, 2), kLoudnessEngineSetUpRefused);
    EXPECT_FALSE(rig.Engine().manager->IsStreaming());
    EXPECT_EQ(processSilence(rig, 2), kLoudnessEngineNotSetUp);
    LoudnessEngineConfig config{};
    ASSERT_EQ(GetLoudnessEngineConfig(&rig.handle, &config), kLoudnessEngineOk);
    EXPECT_TRUE(sameConfig(config, stored));

    // The next set-up that succeeds sends the stored windows to its algorithm.
    replaceManager(rig, NewAlgorithmManager());
    EXPECT_EQ(SetupLoudnessEngine(&rig.handle, 1, 48000.0f, 2), kLoudnessEngineOk);
    EXPECT_EQ(processSilence(rig, 2), kLoudnessEngineOk);
    ASSERT_EQ(GetLoudnessEngineConfig(&rig.handle, &config), kLoudnessEngineOk);
    EXPECT_TRUE(sameConfig(config, stored));
    EXPECT_EQ(windowLength(rig, kLongWindow), 10.0 * 48000.0);
    EXPECT_EQ(windowLength(rig, kShortWindow), 2.0 * 48000.0);
}

// A set-up sends the windows the engine reports whatever the algorithm ran
// before: each rate's algorithm starts with its mode's 3 s and 0.4 s.
TEST(LoudnessEngineSetUpConfiguration, EverySetUpLeavesTheAlgorithmWithTheWindowsTheEngineReports)
{
    EngineRig rig;
    rig.SetUp(48000.0f, 2);
    EXPECT_EQ(windowLength(rig, kLongWindow), 3.0 * 48000.0);
    EXPECT_EQ(windowLength(rig, kShortWindow), 0.4f * 48000.0);

    const LoudnessEngineConfig stored{-23.0f, 0, 480.0f, 10.0f, 0.0f};
    ASSERT_EQ(ConfigureLoudnessEngine(&rig.handle, &stored), kLoudnessEngineOk);
    for (const float rate : {44100.0f, 96000.0f, 88200.0f, 48000.0f, 48000.0f})
    {
        SCOPED_TRACE(rate);
        rig.SetUp(rate, 2);
        const double windowRate = rate > 50000.0f ? rate / 2.0 : rate;
        EXPECT_EQ(windowLength(rig, kLongWindow), 480.0 * windowRate);
        EXPECT_EQ(windowLength(rig, kShortWindow), 10.0 * windowRate);
    }
}
} // namespace
