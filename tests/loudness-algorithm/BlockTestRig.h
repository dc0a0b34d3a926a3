#pragma once

// Drives one block of the loudness algorithm the way an algorithm does, without
// an algorithm: a source block whose outputs the test sets feeds the block
// under test through real connections, and BlocksAux runs the sample-rate
// distribution and the lifecycle passes over the two.

#include "ThrownText.h"
#include "AlgoBase.h"
#include "BlocksAux.h"
#include "SRDataObject.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// gliders: the glider registry an algorithm would own, or null for none.
inline BlockConstructionRecord makeRecord(std::int32_t inputs, std::int32_t outputs,
                                          GliderRegistry* gliders = nullptr)
{
    BlockConstructionRecord record;
    record.numInputs = inputs;
    record.numOutputs = outputs;
    record.chunkSize = 1;
    record.gliderRegistry = gliders;
    return record;
}

// A one-dimensional list of numbers.
inline std::unique_ptr<SRDataObject> numberList(const std::vector<double>& values)
{
    auto list = std::make_unique<SRDataObject>(static_cast<std::uint64_t>(values.size()), SRDataTypeDouble);
    for (std::size_t i = 0; i < values.size(); ++i)
        list->Doubles()[i] = values[i];
    return list;
}

// Outputs whatever the test writes into them.
class SignalSource : public AlgoBase
{
public:
    explicit SignalSource(std::int32_t channels) : AlgoBase(1, 128, 1, 128, false, "5160AA01", makeRecord(channels, channels)) {}
    const char* GetNotReadyReason() override { return nullptr; }
    void Set(std::int32_t channel, double value) { WriteOutput(channel, value); }
};

template <class Block>
class BlockTestRig
{
public:
    // A block with as many outputs as inputs.
    BlockTestRig(std::int32_t channels, double sampleRateHz) : BlockTestRig(channels, channels, sampleRateHz) {}

    // A block without inputs still gets a source, left unconnected. gliders:
    // the glider registry an algorithm would own, or null for none.
    BlockTestRig(std::int32_t inputs, std::int32_t outputs, double sampleRateHz, GliderRegistry* gliders = nullptr)
        : source(std::max<std::int32_t>(inputs, 1)), block(makeRecord(inputs, outputs, gliders)), inputs_(inputs),
          outputs_(outputs)
    {
        source.SetExecutionIndex(1);
        source.SetIdentifiers("source", "");
        block.SetExecutionIndex(2);
        block.SetIdentifiers("under-test", "");
        std::vector<std::int32_t> all;
        for (std::int32_t c = 1; c <= inputs; ++c)
            all.push_back(c);
        block.Connect(source, all, all);
        aux.SetSystemSampleRate(sampleRateHz);
    }

    void Start()
    {
        aux.PrepareBlocks();
        aux.ConfirmSampleRates();
        aux.CheckBlocksReady(0);
        aux.StartBlocks();
    }
    void Stop() { aux.StopBlocks(); }

    // One execution with input x on every channel; returns output channel 0.
    double Run(double x)
    {
        for (std::int32_t c = 0; c < inputs_; ++c)
            source.Set(c, x);
        block.Execute();
        return block.ReadOutput(0);
    }

    // One execution with one value per input; returns every output.
    std::vector<double> RunFrame(const std::vector<double>& inputs = {})
    {
        for (std::int32_t c = 0; c < inputs_; ++c)
            source.Set(c, inputs[static_cast<std::size_t>(c)]);
        block.Execute();
        return Outputs();
    }

    // Every output of the current frame.
    std::vector<double> Outputs() const
    {
        std::vector<double> outputs(static_cast<std::size_t>(outputs_));
        for (std::int32_t c = 0; c < outputs_; ++c)
            outputs[static_cast<std::size_t>(c)] = block.ReadOutput(c);
        return outputs;
    }

    SignalSource source;
    Block block;
    std::vector<AlgoBase*> blocks{nullptr, &source, &block};
    std::vector<std::int32_t> sequence{1, 2};
    BlocksAux aux{blocks, sequence};

private:
    std::int32_t inputs_;
    std::int32_t outputs_;
};
