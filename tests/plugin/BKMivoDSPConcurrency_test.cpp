// Control operations on one thread while another processes audio through a pass. Run under
// AddressSanitizer, a control operation that frees or resets an engine or processor the audio
// thread is using shows up as a use after free or a crash.
#include "BKMivoDSP.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

namespace
{
TEST(BKMivoDSPConcurrency, ControlOperationsNeverPullEnginesOrProcessorFromUnderProcess)
{
    BKMivoDSP dsp(48000.0, 256);
    dsp.SetActive(true);
    dsp.BeginAnalysis(10 * 48000);

    // Six host channels always, whatever the object's channel count.
    constexpr int kFrames = 256;
    std::vector<std::vector<float>> inputs(6, std::vector<float>(kFrames));
    std::vector<std::vector<float>> outputs(6, std::vector<float>(kFrames));
    std::vector<float*> in, out;
    for (int c = 0; c < 6; ++c)
    {
        for (int i = 0; i < kFrames; ++i)
            inputs[static_cast<size_t>(c)][static_cast<size_t>(i)] = 0.1f * std::sin(0.05f * static_cast<float>(i + c));
        in.push_back(inputs[static_cast<size_t>(c)].data());
        out.push_back(outputs[static_cast<size_t>(c)].data());
    }

    std::atomic<bool> stop{false};
    std::atomic<long> blocks{0};
    std::thread audio([&]() {
        float values[6];
        while (!stop.load())
        {
            dsp.Process(in.data(), out.data(), values, values, kFrames, nullptr, nullptr);
            ++blocks;
        }
    });

    // Each round rebuilds both engines for the new channel count, which takes the most time.
    for (int round = 0; round < 8; ++round)
    {
        dsp.SetChannels(round % 2 == 0 ? 6 : 2, round % 2 == 0 ? 6 : 2);
        dsp.BeginAnalysis(10 * 48000);
        int count = 0;
        dsp.GetDataArray(BKMivoDSP::kSourceRadar, count);
        dsp.EndAnalysis();
        dsp.BeginCorrection();
        dsp.GetDataArray(BKMivoDSP::kProcessedRadar, count);
        dsp.ResetResults(round % 3 == 0);
        dsp.GetDataArray(BKMivoDSP::kAnalysisSummary, count);
    }
    // Let the audio thread run on after the last change, then stop it.
    const long seen = blocks.load();
    while (blocks.load() < seen + 10)
        std::this_thread::yield();
    stop = true;
    audio.join();
    EXPECT_GT(blocks.load(), 10);
}
} // namespace
