#pragma once

// A small algorithm and its factory for the algorithm-manager tests:
//   "Input"  (index 1): holds the host sample of the current frame;
//   "Gain_A" (index 2): multiplies its input by its parameter "Gain";
//   "Gain_B" (index 3): the same, and publishes its output as "Out".
// Output channel 0 carries Input x Gain_A x Gain_B. The run loop polls the
// manager's command queue after every frame, as the real run loops do.

#include "AlgoBase.h"
#include "AlgorithmBase.h"
#include "AlgorithmFactory.h"
#include "DataParmFunctor.h"

#include <limits>
#include <memory>
#include <string>

namespace testalgorithm
{
constexpr const char* kAlgorithmName = "Algo_Test";
// In the factory's name set, but the factory builds nothing for it.
constexpr const char* kUnbuildableName = "Algo_Test_Unbuildable";
// Thrown by the gain callback for a negative gain.
constexpr const char* kNegativeGainText = "0BADCAFE";

// A block without processing of its own: the algorithm writes its output.
class InputBlock final : public AlgoBase
{
public:
    explicit InputBlock(const BlockConstructionRecord& record) : AlgoBase(0, 0, 1, 1, false, "1A2B3C4D", record) {}
    const char* GetNotReadyReason() override { return nullptr; }
};

class GainBlock final : public AlgoBase
{
public:
    explicit GainBlock(const BlockConstructionRecord& record) : AlgoBase(1, 1, 1, 1, false, "6A1B0C5D,gain", record)
    {
        GetDataParmRegistry().RegisterDataParm(
            "Gain", std::make_unique<DataParm>("Gain", nullptr, &gain_, MakeDataParmFunctor(this, &GainBlock::OnGain)));
        EnsureSampleRateParm();
        constexpr double kUnset = std::numeric_limits<double>::quiet_NaN();
        SetParmProperties("Gain", 0.0, kUnset, 1.0, "lin", "");
        RegisterTransmitterParm("Out");
    }

    const char* GetNotReadyReason() override { return gain_ != nullptr ? nullptr : "no gain"; }
    void Start() override { ++starts; }
    void Stop() override { ++stops; }

    void Execute()
    {
        const double value = ReadInput(0) * gainValue_;
        WriteOutput(0, value);
        published_.Doubles()[0] = value;
        TransmitParm("Out", &published_);
    }

    int starts = 0;
    int stops = 0;

private:
    void OnGain(const DataParm&, const SRDataObject& value)
    {
        if (!value.IsScalarDouble() || value.Doubles()[0] < 0.0)
            throw kNegativeGainText;
        gainValue_ = value.Doubles()[0];
    }

    double* gain_ = nullptr; // elements of the current "Gain" value
    double gainValue_ = 1.0; // the gain whose callback last completed
    SRDataObject published_{0.0};
};

class TestAlgorithm final : public AlgorithmBase
{
public:
    TestAlgorithm()
        : input_(RecordFor(0, 1)), gainA_(RecordFor(1, 1)), gainB_(RecordFor(1, 1))
    {
        Place(input_, 1, "Input");
        Place(gainA_, 2, "Gain_A");
        Place(gainB_, 3, "Gain_B");
        gainA_.ApplyDefaults();
        gainB_.ApplyDefaults();
        gainA_.Connect(input_, {1}, {1});
        gainB_.Connect(gainA_, {1}, {1});
        executionSequence_ = {1, 2, 3};
        glidersAllowed_ = true;
        Reset();
    }

    int Reset() override
    {
        chunkPosition_ = -1;
        gliderRegistry_.SetUpdateIntervals(8, 1000);
        ResetCommandQueuePoll();
        return 0;
    }
    int GetNumInputs() const override { return 1; }
    int GetNumOutputs() const override { return 1; }
    int RunDouble(const double* const* inputs, double* const* outputs, int frames) override
    {
        return Run(inputs, outputs, frames);
    }
    int RunFloat(const float* const* inputs, float* const* outputs, int frames) override
    {
        return Run(inputs, outputs, frames);
    }

    // Enters a name that leads to the list entry at index without placing a
    // block there (the list grows to hold index when growList is set).
    void AddNameWithoutBlock(const std::string& name, std::int32_t index, bool growList)
    {
        if (growList && static_cast<std::size_t>(index) >= blockList_.size())
            blockList_.resize(static_cast<std::size_t>(index) + 1, nullptr);
        blockIndexByName_[name] = index;
    }

    GainBlock& GainA() { return gainA_; }
    GainBlock& GainB() { return gainB_; }

private:
    const BlockConstructionRecord& RecordFor(std::int32_t inputs, std::int32_t outputs)
    {
        constructionRecord_.numInputs = inputs;
        constructionRecord_.numOutputs = outputs;
        return constructionRecord_;
    }

    void Place(AlgoBase& block, std::int32_t index, const std::string& name)
    {
        block.SetExecutionIndex(index);
        block.SetIdentifiers(name, name);
        AddBlock(&block);
    }

    template <class Sample>
    int Run(const Sample* const* inputs, Sample* const* outputs, int frames)
    {
        for (int frame = 0; frame < frames; ++frame)
        {
            input_.WriteOutput(0, static_cast<double>(inputs[0][frame]));
            gainA_.Execute();
            gainB_.Execute();
            outputs[0][frame] = static_cast<Sample>(gainB_.ReadOutput(0));
            PollCommandQueue();
        }
        return 0;
    }

    InputBlock input_;
    GainBlock gainA_;
    GainBlock gainB_;
};

class TestAlgorithmFactory final : public AlgorithmFactory
{
public:
    TestAlgorithmFactory() : AlgorithmFactory({kAlgorithmName, kUnbuildableName}) {}

protected:
    std::unique_ptr<AlgorithmBase> ConstructAlgorithm(const std::string& name) override
    {
        if (name == kAlgorithmName)
            return std::make_unique<TestAlgorithm>();
        return nullptr;
    }
};
} // namespace testalgorithm
