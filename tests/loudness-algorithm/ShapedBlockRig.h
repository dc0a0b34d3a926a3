#pragma once

// Drives one block whose input and output counts differ (BlockTestRig.h), and
// records what a block publishes on its transmitter parameters.

#include "BlockTestRig.h"

#include <cstdint>
#include <string>
#include <vector>

// A block whose input and output counts may differ (it may have no inputs), at
// 48 kHz unless told, with the algorithm's glider registry when given one.
template <class Block>
class ShapedBlockRig : public BlockTestRig<Block>
{
public:
    ShapedBlockRig(std::int32_t inputs, std::int32_t outputs, double sampleRateHz = 48000.0,
                   GliderRegistry* gliders = nullptr)
        : BlockTestRig<Block>(inputs, outputs, sampleRateHz, gliders)
    {
    }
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
