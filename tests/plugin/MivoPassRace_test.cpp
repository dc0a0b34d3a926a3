// A parameter change from the editor's thread while the correction pass is fed on another thread,
// with the real loudness processor: the pass must come out as if nothing had changed, and only its
// finish drops the correction result.
#include "CSRVMivoPlugInDSP.h"
#include "ProductParameters.h"
#include "ProductStatusValues.h"
#include "RecordingSink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <random>
#include <thread>
#include <vector>

namespace
{
// 30 blocks of 4800 frames make 144000 frames per channel for the whole programme.
constexpr int kBlockFrames = 4800;
constexpr int kBlocks = 30; // 3 s
// The audio thread waits here for the editor's first change, so at least one change falls inside
// the correction pass rather than before it.
constexpr int kChangeAtBlock = 10;

using Programme = std::array<std::vector<float>, 2>;

Programme noiseProgramme()
{
    // A fixed seed makes the noise the same on every run, so a failure can be repeated.
    std::mt19937 generator(20240611u);
    std::uniform_real_distribution<float> noise(-0.2f, 0.2f);
    Programme programme;
    for (auto& channel : programme)
    {
        channel.resize(static_cast<std::size_t>(kBlocks * kBlockFrames));
        for (float& sample : channel)
            sample = noise(generator);
    }
    return programme;
}

void processBlock(CSRVMivoPlugInDSP& dsp, Programme& input, Programme& output, int block)
{
    // Each block reads and writes at the same offset, so the output arrays are filled in place
    // block by block.
    const std::size_t offset = static_cast<std::size_t>(block) * kBlockFrames;
    std::array<float*, 2> in{input[0].data() + offset, input[1].data() + offset};
    std::array<float*, 2> out{output[0].data() + offset, output[1].data() + offset};
    // These receive the changed-parameter report that Process fills in; the test ignores them.
    std::array<int, 32> changed{};
    int changedCount = 0;
    dsp.Process(in.data(), out.data(), kBlockFrames, changed.data(), &changedCount);
}

// The correction pass's output of programme; with changeTarget, a second thread changes "Target"
// again and again from block kChangeAtBlock on, while the pass is fed.
Programme correct(CSRVMivoPlugInDSP& dsp, Programme programme, bool changeTarget)
{
    Programme output;
    for (auto& channel : output)
        channel.assign(programme[0].size(), 0.0f);

    // The analysis pass is fed on the calling thread first, so the correction pass has a result to
    // apply.
    dsp.StartAnalysisPass(kBlocks * kBlockFrames);
    dsp.SetTransportPlaying(true);
    for (int block = 0; block < kBlocks; ++block)
        processBlock(dsp, programme, output, block);
    dsp.FinishAnalysisPass();
    dsp.SetTransportPlaying(false);

    dsp.StartCorrectionPass();
    dsp.SetTransportPlaying(true);
    // changed is set after the editor's first SetParameterValue, and passDone ends the editor's
    // loop.
    std::atomic<bool> changed{false};
    std::atomic<bool> passDone{false};
    std::thread editor;
    if (changeTarget)
    {
        editor = std::thread([&] {
            float value = 0.1f;
            // The do-while makes at least one change even if the pass finishes first. The value
            // steps up by 0.1 to about 0.8 and then wraps back to 0.1, so successive changes keep
            // differing.
            do
            {
                dsp.SetParameterValue(parameterId(ParamTarget), value);
                value = value < 0.8f ? value + 0.1f : 0.1f;
                changed = true;
                std::this_thread::yield();
            } while (!passDone);
        });
    }
    std::thread audio([&] {
        for (int block = 0; block < kBlocks; ++block)
        {
            if (changeTarget && block == kChangeAtBlock)
            {
                while (!changed)
                    std::this_thread::yield();
            }
            processBlock(dsp, programme, output, block);
        }
        passDone = true;
    });
    // Joining audio first means passDone is already set, so the editor loop is bound to stop.
    // Finishing comes only after both threads are gone.
    audio.join();
    if (editor.joinable())
        editor.join();
    dsp.FinishCorrectionPass();
    dsp.SetTransportPlaying(false);
    return output;
}

TEST(MivoPassRace, ATargetChangeDuringTheCorrectionLeavesThePassAsItWas)
{
    const Programme programme = noiseProgramme();

    CSRVMivoPlugInDSP undisturbed;
    const Programme expected = correct(undisturbed, programme, false);

    RecordingSink sink;
    CSRVMivoPlugInDSP disturbed;
    // The sink is declared before disturbed, so it outlives the pointer disturbed keeps to it.
    disturbed.SetEditorSink(&sink);
    const Programme actual = correct(disturbed, programme, true);

    // The processor really corrected: -20 dBFS noise is far from -24 LUFS.
    ASSERT_NE(expected[0][static_cast<std::size_t>(kBlocks / 2 * kBlockFrames)],
              programme[0][static_cast<std::size_t>(kBlocks / 2 * kBlockFrames)]);
    for (std::size_t channel = 0; channel < 2; ++channel)
    {
        // std::mismatch compares sample by sample for exact equality and reports the first frame
        // that differs.
        const auto mismatch = std::mismatch(actual[channel].begin(), actual[channel].end(), expected[channel].begin());
        EXPECT_EQ(mismatch.first, actual[channel].end())
            << "channel " << channel << " differs from frame " << (mismatch.first - actual[channel].begin());
    }
    // After the finish the correction result is gone, while the correction status stays on and the
    // analysis stays available.
    EXPECT_EQ(disturbed.GetParameter(statusIndex(StatusCorrectionAvailable)), 0.0f);
    EXPECT_EQ(disturbed.GetParameter(statusIndex(StatusCorrection)), 1.0f);
    EXPECT_EQ(disturbed.GetParameter(statusIndex(StatusAnalysisAvailable)), 1.0f);
}
} // namespace
