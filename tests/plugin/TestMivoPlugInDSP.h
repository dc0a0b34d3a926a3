#pragma once

#include "CSRVMivoPlugInDSP.h"

#include <vector>

// The product's plug-in DSP object with a window on its usage client: every hit it queues is kept
// here before it goes on to the real client. The tests run without a collect endpoint (see
// tests/plugin/CMakeLists.txt), so the client sends nothing.
class TestMivoPlugInDSP : public CSRVMivoPlugInDSP
{
public:
    using CSRVMivoPlugInDSP::CSRVMivoPlugInDSP;

    std::vector<UsageEventRecord> hits;

protected:
    void EnqueueUsageHit(const UsageEventRecord& hit) override
    {
        hits.push_back(hit);
        CSRVMivoPlugInDSP::EnqueueUsageHit(hit);
    }
};
