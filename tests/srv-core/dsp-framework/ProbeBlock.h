#pragma once

// A small block for the framework tests: accepts 0 to 16 channels each way,
// records the lifecycle calls it receives and can be told to refuse a sample
// rate or to report itself not ready.

#include "ThrownText.h"
#include "AlgoBase.h"

#include <cstdint>
#include <string>
#include <vector>

inline BlockConstructionRecord MakeRecord(std::int32_t inputs, std::int32_t outputs, std::int32_t chunkSize = 1,
                                          std::int32_t* updatePhase = nullptr)
{
    BlockConstructionRecord record;
    record.numInputs = inputs;
    record.numOutputs = outputs;
    record.chunkSize = chunkSize;
    record.updatePhase = updatePhase;
    return record;
}

class ProbeBlock : public AlgoBase
{
public:
    explicit ProbeBlock(const BlockConstructionRecord& record, const char* classId = "0000ABCD")
        : AlgoBase(0, 16, 0, 16, false, classId, record)
    {
    }

    const char* GetNotReadyReason() override { return notReadyReason; }
    void Prepare() override { calls.push_back("Prepare"); }
    void Start() override { calls.push_back("Start"); }
    void Stop() override { calls.push_back("Stop"); }
    void SampleRateChanged(const DataParm&, const SRDataObject& value) override
    {
        const double sampleRateHz = value.Doubles()[0];
        calls.push_back("SampleRate " + std::to_string(static_cast<int>(sampleRateHz)));
        if (sampleRateHz == refusedSampleRateHz)
        {
            throw "sample rate refused";
        }
    }

    std::vector<std::string> calls;
    const char* notReadyReason = nullptr;
    double refusedSampleRateHz = -2.0;
};
