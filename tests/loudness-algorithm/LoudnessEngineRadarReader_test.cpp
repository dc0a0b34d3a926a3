// The measurement engine with a reader thread beside the processing, as the editor reads the
// radar's histories while the audio thread feeds the engine.

#include "LoudnessEngineRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <random>
#include <set>
#include <thread>
#include <vector>

namespace
{

int framesOf(double seconds, double sampleRateHz)
{
    return static_cast<int>(std::lround(seconds * sampleRateHz));
}

// --- A reader beside the processing ---------------------------------------------

// What a reader thread sees while the audio thread feeds 60 s: every slot is
// -90 or a value the engine pushed (the largest short-term loudness of 1/6 s,
// recomputed here from output 1), every position in 0 ... 359.
TEST(LoudnessEngineMeasurement, AReaderThreadSeesOnlyPushedValuesAndValidPositions)
{
    const double rate = 48000.0;
    const int blockFrames = 480;
    PlanarSignal signal = silentSignal(2, framesOf(60.0, rate));
    std::mt19937 random(14);
    std::uniform_real_distribution<double> level(-40.0, -10.0);
    for (std::size_t start = 0; start < signal[0].size(); start += 24000)
    {
        const double amplitude = amplitudeOfDbfs(level(random));
        addSineTo(signal, 0, 440.0, rate, amplitude, start, start + 24000);
        addSineTo(signal, 1, 660.0, rate, amplitude, start, start + 24000);
    }
    EngineRig rig;
    rig.SetUp(48000.0f, 2);
    // Room for every block first: no buffer growth while the reader reads.
    ASSERT_GE(rig.Engine().capacityFrames, blockFrames);

    struct Read
    {
        int index;
        int position;
        std::vector<float> values;
    };
    std::vector<Read> reads;
    reads.reserve(20000);
    std::atomic<bool> done{false};
    std::atomic<bool> refused{false};
    std::thread reader([&] {
        for (int n = 0; !done.load(); ++n)
        {
            RadarHistoryView view{};
            const int index = n % kRadarHistoryCount;
            if (GetRadarHistory(&rig.handle, index, &view) != kLoudnessEngineOk)
                refused.store(true);
            else if (reads.size() < reads.capacity())
                reads.push_back({index, view.position, std::vector<float>(view.values, view.values + 360)});
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    const EngineTrace trace = rig.Run(signal, blockFrames);
    done.store(true);
    reader.join();

    // The values pushed: the largest output 1 of every 8000 frames, from -120.
    std::set<float> pushed{-90.0f};
    for (std::size_t start = 0; start + 8000 <= trace[1].size(); start += 8000)
    {
        const auto first = trace[1].begin() + static_cast<std::ptrdiff_t>(start);
        pushed.insert(std::max(*std::max_element(first, first + 8000), -120.0f));
    }
    ASSERT_GT(reads.size(), 100u);
    int readsWithLevels = 0;
    for (const Read& read : reads)
    {
        ASSERT_GE(read.position, 0) << "history " << read.index;
        ASSERT_LT(read.position, 360) << "history " << read.index;
        bool sawLevel = false;
        for (float value : read.values)
        {
            ASSERT_TRUE(pushed.count(value) == 1 && value >= -90.0f) << value << " in history " << read.index;
            sawLevel = sawLevel || value > -90.0f;
        }
        readsWithLevels += sawLevel ? 1 : 0;
    }
    EXPECT_GT(readsWithLevels, 0);
    EXPECT_FALSE(refused.load());
}

} // namespace
