#include "LevelGateBlock.h"

#include "DataParmFunctor.h"
#include "ParameterValues.h"
#include "LevelInDb.h"

#include <cmath>

namespace
{
constexpr const char* kClassId = "170FB6DF";
constexpr const char* kModeParm = "145FB0C2";
constexpr const char* kThresholdParm = "63A8E4AE";
constexpr const char* kCrossingTransmitter = "B10F80CD";
constexpr const char* kBadValue = "B19A04FB";

constexpr double kDataTypeNumber = 2.0;
constexpr double kStartDifferenceDb = -200.0;

// The first number of a value; a value without numbers is refused.
double numberOrRefuse(const SRDataObject& value)
{
    const double* number = firstNumber(&value);
    if (number == nullptr)
        throw kBadValue;
    return *number;
}
} // namespace

SR9C1F7999::SR9C1F7999(const BlockConstructionRecord& record)
    : AlgoBase(1, 2, 0, 2, false, kClassId, record), inputCount_(record.numInputs), outputCount_(record.numOutputs)
{
    DataParmRegistry& parms = GetDataParmRegistry();
    parms.RegisterDataParm(kModeParm, std::make_unique<DataParm>(kModeParm, nullptr, DataParmElementBinding(&mode_),
                                                                 MakeDataParmFunctor(this, &SR9C1F7999::onModeChanged)));
    EnsureSampleRateParm();
    SetParmProperty(kModeParm, "DataType", kDataTypeNumber);
    parms.RegisterDataParm(kThresholdParm,
                           std::make_unique<DataParm>(kThresholdParm, nullptr, DataParmElementBinding(),
                                                      MakeDataParmFunctor(this, &SR9C1F7999::onThresholdChanged)));
    SetParmProperties(kThresholdParm, -200.0, 200.0, 0.0, "lin", "dB");
    // A new mode changes the scale of the threshold factor: recompute it after every mode change.
    parms.LinkCallbacks(DataParmFunctor<SR9C1F7999>(this, &SR9C1F7999::onThresholdChanged),
                        DataParmFunctor<SR9C1F7999>(this, &SR9C1F7999::onModeChanged));
    RegisterTransmitterParm(kCrossingTransmitter);

    SetDataParm(kModeParm, 1.0);
}

void SR9C1F7999::Start()
{
    previousDifferenceDb_ = kStartDifferenceDb;
}

void SR9C1F7999::readInput(std::int32_t channel, double& levelDb, double& linear) const
{
    const double x = ReadInput(channel);
    if (linearInputs_)
    {
        linear = x;
        levelDb = amplitudeScale_ ? amplitudeLevelDb(x) : powerLevelDb(x);
    }
    else
    {
        levelDb = x;
        linear = std::pow(10.0, x * (amplitudeScale_ ? 0.05 : 0.1));
    }
}

void SR9C1F7999::Execute() noexcept
{
    double level0;
    double linear0;
    readInput(0, level0, linear0);
    double level1 = 0.0;
    double linear1 = 1.0;
    if (inputCount_ == 2)
        readInput(1, level1, linear1);

    if (outputCount_ >= 1)
        WriteOutput(0, linear1 == 0.0 ? 0.0 : linear0 / (linear1 * thresholdFactor_));
    const double difference = level0 - (level1 + thresholdDb_);
    if (outputCount_ == 2)
        WriteOutput(1, difference);

    if (difference > 0.0 && previousDifferenceDb_ <= 0.0)
        TransmitParm(kCrossingTransmitter, &rising_);
    else if (difference <= 0.0 && previousDifferenceDb_ > 0.0)
        TransmitParm(kCrossingTransmitter, &falling_);
    previousDifferenceDb_ = difference;
}

void SR9C1F7999::onModeChanged(const DataParm&, const SRDataObject& value)
{
    const double mode = numberOrRefuse(value);
    if (mode != 1.0 && mode != 2.0 && mode != -1.0 && mode != -2.0)
        throw kBadValue;
    amplitudeScale_ = mode == 1.0 || mode == -1.0;
    linearInputs_ = mode > 0.0;
}

void SR9C1F7999::onThresholdChanged(const DataParm&, const SRDataObject& value)
{
    thresholdDb_ = numberOrRefuse(value);
    computeThresholdFactor();
}

void SR9C1F7999::computeThresholdFactor()
{
    thresholdFactor_ = std::pow(10.0, thresholdDb_ * (amplitudeScale_ ? 0.05 : 0.1));
}
