#include "AlgoBase.h"

#include "DataParmFunctor.h"

void AlgoBase::RegisterGlider(const std::string& name, Glider* glider)
{
    if (glider != nullptr)
    {
        gliders_.Add(name, glider);
    }
    const std::string parmName = "GLD_" + name;
    if (parameters_.HasDataParm(parmName))
    {
        return;
    }
    // The glider parameter is linked after "$SampleRate": a new rate
    // configures the gliders again, and none is configured before the rate is known.
    if (!parameters_.HasDataParm(kSampleRateParmName))
    {
        throw "A block must register one or more parameter-callbacks BEFORE calling RegisterGlider(...).";
    }
    parameters_.RegisterDataParm(
        parmName, std::make_unique<DataParm>(parmName, nullptr, DataParmElementBinding(),
                                             MakeDataParmFunctor<AlgoBase>(this, &AlgoBase::GliderParmChanged)));
    EnsureSampleRateParm();
    parameters_.LinkCallbacks(DataParmFunctor<AlgoBase>(this, &AlgoBase::GliderParmChanged),
                              DataParmFunctor<AlgoBase>(this, &AlgoBase::SampleRateChanged));
    SetParmProperty(parmName, "IsGlider", 1.0);
    SetParmProperty(parmName, "UpdateOrder", 10001.0);
}

void AlgoBase::GliderParmChanged(const DataParm&, const SRDataObject&)
{
}
