// MivoHost's GUI thread sends channel counts, resets and analysis starts (drops, watch-mode
// changes, job starts) while its processing thread is inside processReplacing. Run under the
// address and undefined-behaviour sanitizers: any use of a processor, engine or value array that
// the commands replace shows as a report. A job afterwards must still meet its target.
#include "Ebur128Reference.h"
#include "MivoHostJob.h"

#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>

namespace {

constexpr int kRate = 48000;

TEST(Mv6nCommandRace, CommandsBesideProcessingLeaveTheEffectSoundForTheNextJob)
{
    mivotest::Mv6nInHost mv6n;
    mivotest::startAsMivoHost(mv6n.effect, mivotest::kEbuR128NormalProgram);
    mv6n.effect.dispatch(effSetSampleRate, 0, 0, nullptr, static_cast<float>(kRate));

    // Six channels of seeded noise, 100 ms per block: long enough that a command sent just after
    // one block ends meets the next one inside the pass.
    constexpr int kBlockFrames = kRate / 10;
    std::mt19937 random(31);
    std::uniform_real_distribution<float> noise(-0.3f, 0.3f);
    bktest::Channels inputs(6, std::vector<float>(kBlockFrames));
    for (auto& channel : inputs)
        for (float& sample : channel)
            sample = noise(random);
    bktest::Channels outputs(6, std::vector<float>(kBlockFrames));
    std::vector<float*> in, out;
    for (int c = 0; c < 6; ++c) {
        in.push_back(inputs[static_cast<std::size_t>(c)].data());
        out.push_back(outputs[static_cast<std::size_t>(c)].data());
    }

    std::atomic<bool> commanding{true};
    std::atomic<long> blocks{0};
    std::thread processing([&] {
        AEffect* effect = mv6n.effect.get();
        while (commanding.load()) {
            effect->processReplacing(effect, in.data(), out.data(), kBlockFrames);
            ++blocks;
            blocks.notify_one();
        }
    });

    // Each command waits for two more blocks first: commands withdraw the passes from the audio
    // side while they run, so back to back they would leave no block that feeds a pass, and every
    // command is to meet a block that does. The wait sleeps rather than spins: a spinning thread
    // would take a core from the processing thread, most of all under ThreadSanitizer.
    const auto send = [&](HostCommand code, VstInt32 value, double readPosition = 0.0) {
        const long target = blocks.load() + 2;
        for (long seen = blocks.load(); seen < target; seen = blocks.load())
            blocks.wait(seen);
        VstOfflineTask record = mivotest::commandRecord(code);
        record.value = value;
        record.readPosition = readPosition;
        return mv6n.command(record);
    };
    constexpr VstInt32 kChannelCounts[] = {6, 2, 1, 6, 2};
    for (int round = 0; round < 10; ++round) {
        EXPECT_EQ(send(HostCommand::SetChannelCount, kChannelCounts[round % 5]), 1);
        EXPECT_EQ(send(HostCommand::StartAnalysis, 20 * kRate), 1);
        EXPECT_EQ(send(HostCommand::ResetResults, 0, round % 2 == 0 ? 1.0 : 0.6666667), 1);
        EXPECT_EQ(send(HostCommand::StartAnalysis, 10 * kRate), 1);
    }
    commanding = false;
    processing.join();
    VstOfflineTask finish = mivotest::commandRecord(HostCommand::FinishAnalysis);
    EXPECT_EQ(mv6n.command(finish), 1);

    bktest::Programme programme(kRate, 2);
    programme.pinkNoise(12.0, -18.0, 32u);
    bktest::scaleToLoudness(programme.channels(), kRate, -18.0);
    mivotest::MivoHostJob job(mv6n.effect, programme.channels(), kRate);
    job.start();
    const mivotest::JobResult result = job.run();
    EXPECT_NEAR(bktest::readWithEbur128(result.output, kRate).integratedLufs, -23.0, 0.1);
    EXPECT_EQ(result.resultsAnswer, 1);
    EXPECT_NEAR(result.summary[0], -23.0f, 0.1f);
}

} // namespace
