// Control operations on one thread while another processes audio through a pass. Run under
// AddressSanitizer, a control operation that frees or resets an engine or processor the audio
// thread is using shows up as a use after free or a crash. And the editor's data-array reads on a
// thread of their own while a pass's finish has the processor plan the correction.
#include "BKMivoDSP.h"
#include "FakeLoudnessProcessor.h"
#include "NamedCase.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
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

// Where a thread stops until the test lets it on: the processor's planning, held open.
class PlanningGate
{
public:
    // On the planning thread: tells the test it is planning, then waits to be let on.
    void plan()
    {
        std::unique_lock lock(mutex);
        planning = true;
        changed.notify_all();
        changed.wait(lock, [this] { return released; });
    }
    void release()
    {
        std::lock_guard lock(mutex);
        released = true;
        changed.notify_all();
    }
    // False when nothing planned within the bound (which only catches a hang).
    bool waitForPlanning()
    {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, kHangBound, [this] { return planning; });
    }

    static constexpr std::chrono::seconds kHangBound{20};

private:
    std::mutex mutex;
    std::condition_variable changed;
    bool planning = false;
    bool released = false;
};

// The editor's reads of one refresh, on a thread of their own; done() tells whether they came back.
class EditorReads
{
public:
    explicit EditorReads(BKMivoDSP& dsp, int summaryKind)
        : thread([this, &dsp, summaryKind] {
              int count = 0;
              dsp.GetDataArray(BKMivoDSP::kSourceRadar, count);
              dsp.GetDataArray(BKMivoDSP::kProcessedRadar, count);
              const float* summary = dsp.GetDataArray(summaryKind, count);
              std::lock_guard lock(mutex);
              summaryCount = count;
              firstWord = summary != nullptr ? summary[0] : 0.0f;
              countAnswer = dsp.GetDataArrayCount(summaryKind);
              finished = true;
              changed.notify_all();
          })
    {
    }
    ~EditorReads() { thread.join(); }

    // False when the reads did not come back within the bound.
    bool waitUntilDone()
    {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, PlanningGate::kHangBound, [this] { return finished; });
    }
    int summaryCount = 0;
    float firstWord = 0.0f;
    int countAnswer = 0;

private:
    std::mutex mutex;
    std::condition_variable changed;
    bool finished = false;
    std::thread thread;
};

struct FinishCase : mivotest::NamedCase
{
    bool correction = false;
};

class BKMivoDSPPlanning : public testing::TestWithParam<FinishCase>
{
};

TEST_P(BKMivoDSPPlanning, DataArrayReadsDoNotWaitWhileTheProcessorPlans)
{
    const bool correction = GetParam().correction;
    const int summaryKind = correction ? BKMivoDSP::kCorrectionSummary : BKMivoDSP::kAnalysisSummary;
    FakeProcessorFactory processors;
    processors.settingsForNext.summary.integratedLufs = -23.5f;
    BKMivoDSP dsp(48000.0, 256, processors.factory());
    dsp.SetActive(true);
    dsp.BeginAnalysis(48000);
    if (correction)
    {
        dsp.EndAnalysis();
        dsp.BeginCorrection();
    }

    PlanningGate gate;
    processors.last().whilePlanning = [&gate] { gate.plan(); };
    std::thread finishing([&] { correction ? dsp.EndCorrection() : dsp.EndAnalysis(); });
    const bool planning = gate.waitForPlanning();
    EXPECT_TRUE(planning) << "the finish never asked the processor for its results";

    bool readsCameBack = false;
    {
        EditorReads reads(dsp, summaryKind);
        readsCameBack = planning && reads.waitUntilDone();
        // Let the plan end in any case, so that reads held behind it come back and the test ends.
        gate.release();
        finishing.join();
        ASSERT_TRUE(reads.waitUntilDone());
        EXPECT_TRUE(readsCameBack) << "the editor's reads waited for the processor's plan";
        if (readsCameBack)
        {
            EXPECT_EQ(reads.summaryCount, BKMivoDSP::kSummaryWordCount);
            EXPECT_EQ(reads.countAnswer, BKMivoDSP::kSummaryWordCount);
            EXPECT_EQ(reads.firstWord, 0.0f) << "the summary of before the finish";
        }
    }

    int count = 0;
    const float* summary = dsp.GetDataArray(summaryKind, count);
    ASSERT_EQ(count, BKMivoDSP::kSummaryWordCount);
    EXPECT_EQ(summary[0], -23.5f) << "the finish stored what the processor answered";
    EXPECT_TRUE(correction ? dsp.IsCorrectionDone() : dsp.IsAnalysisDone());
}

INSTANTIATE_TEST_SUITE_P(Finishes, BKMivoDSPPlanning,
                         testing::Values(FinishCase{{"Analysis"}, false}, FinishCase{{"Correction"}, true}),
                         mivotest::CaseName());

// Two readers of the same summary on two threads (the editor's idle and the host's results), each
// copying into its own buffer: every copy is the stored summary, whole. Under ThreadSanitizer a
// copy taken from a buffer the other reader is filling shows as a report.
class BKMivoDSPSummaryReaders : public testing::TestWithParam<FinishCase>
{
};

TEST_P(BKMivoDSPSummaryReaders, OnTwoThreadsEachCopyTheWholeSummary)
{
    const bool correction = GetParam().correction;
    const int summaryKind = correction ? BKMivoDSP::kCorrectionSummary : BKMivoDSP::kAnalysisSummary;
    FakeProcessorFactory processors;
    processors.settingsForNext.summary.integratedLufs = -23.5f;
    processors.settingsForNext.summary.truePeakDbtp[1] = -1.25f;
    BKMivoDSP dsp(48000.0, 256, processors.factory());
    dsp.SetActive(true);
    dsp.BeginAnalysis(48000);
    dsp.EndAnalysis();
    if (correction)
    {
        dsp.BeginCorrection();
        dsp.EndCorrection();
    }
    std::vector<float> expected;
    ASSERT_EQ(dsp.CopyDataArray(summaryKind, expected), BKMivoDSP::kSummaryWordCount);
    ASSERT_EQ(expected[0], -23.5f);

    constexpr int kReads = 2000;
    const auto read = [&dsp, &expected, summaryKind] {
        int whole = 0;
        std::vector<float> own;
        for (int i = 0; i < kReads; ++i)
            whole += dsp.CopyDataArray(summaryKind, own) == BKMivoDSP::kSummaryWordCount && own == expected ? 1 : 0;
        return whole;
    };
    int otherWhole = 0;
    std::thread other([&] { otherWhole = read(); });
    const int whole = read();
    other.join();
    EXPECT_EQ(whole, kReads);
    EXPECT_EQ(otherWhole, kReads);
}

INSTANTIATE_TEST_SUITE_P(Finishes, BKMivoDSPSummaryReaders,
                         testing::Values(FinishCase{{"Analysis"}, false}, FinishCase{{"Correction"}, true}),
                         mivotest::CaseName());
} // namespace
