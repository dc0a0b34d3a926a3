#pragma once

// Drives one block whose input and output counts differ, the way an algorithm
// does: a source block feeds every input through real connections, and
// BlocksAux runs the sample-rate distribution and the lifecycle passes. Also
// records what a block publishes on its transmitter parameters.

#include "BlockTestRig.h"

#include <cstdint>
#include <string>
#include <vector>

template <class Block>
class ShapedBlockRig
{
public:
    ShapedBlockRig(std::int32_t inputs, std::int32_t outputs, double sampleRateHz = 48000.0)
        : source(inputs), block(makeRecord(inputs, outputs)), inputs_(inputs), outputs_(outputs)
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

    // The four start passes; a block that is not ready throws the framework's text.
    void Start()
    {
        aux.PrepareBlocks();
        aux.ConfirmSampleRates();
        aux.CheckBlocksReady(0);
        aux.StartBlocks();
    }
    void Stop() { aux.StopBlocks(); }

    // One execution with one value per input; returns every output.
    std::vector<double> RunFrame(const std::vector<double>& inputs)
    {
        for (std::int32_t c = 0; c < inputs_; ++c)
            source.Set(c, inputs[static_cast<std::size_t>(c)]);
        block.Execute();
        return Outputs();
    }

    // One execution with x on every input; returns output 0.
    double Run(double x)
    {
        return RunFrame(std::vector<double>(static_cast<std::size_t>(inputs_), x)).at(0);
    }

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

// Every publication of the transmitter parameters it listens to, in order.
class TransmitterLog
{
public:
    struct Entry
    {
        std::string name;
        std::vector<double> values;
        const SRDataObject* object; // the published value object (valid only during the call)
    };

    // Installs the callback on block and turns forwarding on for each name.
    void Listen(AlgoBase& block, const std::vector<std::string>& names)
    {
        block.SetTransmitterCallback(&TransmitterLog::Record, this);
        for (const std::string& name : names)
            block.SetTransmitterForwarding(name, 1);
    }

    std::vector<Entry> entries;

private:
    static void Record(std::int32_t, const char* name, const SRDataObject* value, void* user)
    {
        Entry entry{name, {}, value};
        if (value != nullptr && value->GetType() == SRDataTypeDouble)
            entry.values.assign(value->Doubles(), value->Doubles() + value->GetElementCount());
        static_cast<TransmitterLog*>(user)->entries.push_back(entry);
    }
};
