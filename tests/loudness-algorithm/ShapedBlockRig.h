#pragma once

// Drives one block whose input and output counts differ, or that has no
// inputs, the way an algorithm does: a SignalSource (BlockTestRig.h) feeds
// every input through real connections (none for a block without inputs),
// and BlocksAux runs the sample-rate distribution and the lifecycle passes.
// The block may be given the glider registry an algorithm would own.

#include "BlockTestRig.h"

#include <cstdint>
#include <memory>
#include <vector>

class GliderRegistry;

inline BlockConstructionRecord makeRecord(std::int32_t inputs, std::int32_t outputs, GliderRegistry* gliders)
{
    BlockConstructionRecord record = makeRecord(inputs, outputs);
    record.gliderRegistry = gliders;
    return record;
}

template <class Block>
class ShapedBlockRig
{
public:
    ShapedBlockRig(std::int32_t inputs, std::int32_t outputs, double sampleRateHz, GliderRegistry* gliders = nullptr)
        : source(inputs > 0 ? std::make_unique<SignalSource>(inputs) : nullptr),
          block(makeRecord(inputs, outputs, gliders)), inputs_(inputs), outputs_(outputs)
    {
        if (source)
        {
            source->SetExecutionIndex(1);
            source->SetIdentifiers("source", "");
            blocks.push_back(source.get());
        }
        block.SetExecutionIndex(static_cast<std::int32_t>(blocks.size()));
        block.SetIdentifiers("under-test", "");
        blocks.push_back(&block);
        for (std::int32_t index = 1; index < static_cast<std::int32_t>(blocks.size()); ++index)
            sequence.push_back(index);
        if (source)
        {
            std::vector<std::int32_t> all;
            for (std::int32_t c = 1; c <= inputs; ++c)
                all.push_back(c);
            block.Connect(*source, all, all);
        }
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

    // One execution with one value per input; returns every output.
    std::vector<double> RunFrame(const std::vector<double>& inputs = {})
    {
        for (std::int32_t c = 0; c < inputs_; ++c)
            source->Set(c, inputs.at(static_cast<std::size_t>(c)));
        block.Execute();
        std::vector<double> outputs(static_cast<std::size_t>(outputs_));
        for (std::int32_t c = 0; c < outputs_; ++c)
            outputs[static_cast<std::size_t>(c)] = block.ReadOutput(c);
        return outputs;
    }

    std::unique_ptr<SignalSource> source;
    Block block;
    std::vector<AlgoBase*> blocks{nullptr};
    std::vector<std::int32_t> sequence;
    BlocksAux aux{blocks, sequence};

private:
    std::int32_t inputs_;
    std::int32_t outputs_;
};
