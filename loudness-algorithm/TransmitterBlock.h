#pragma once

#include "AlgoBase.h"

// TransmitterBlock: passes every channel on unchanged, and republishes every
// value written to its data parameter "35155862" as its transmitter parameter
// "AC5D9AA7" (forwarded to the host callback when forwarding is on). The block
// stores nothing of the value. Always ready, no state. Construction with
// unequal input and output counts fails with "E4C40828".
//
// Threads: the callback on the configuring thread (a publication error there
// reaches whoever set the parameter); Execute on the processing thread, where
// it allocates nothing.
class SR473AD97A : public AlgoBase
{
public:
    // 0 to 16384 inputs and as many outputs.
    explicit SR473AD97A(const BlockConstructionRecord& record);

    const char* GetNotReadyReason() override { return nullptr; }

    void Execute() noexcept;

private:
    void onValueChanged(const DataParm& parm, const SRDataObject& value);
};

using TransmitterBlock = SR473AD97A;
