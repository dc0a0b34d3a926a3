#pragma once

#include "TransmitterParms.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class SRDataObject;

// The operations of the DSP framework's façade. SRAlgorithmManager implements
// them; see there for the contracts. Objects are deleted through their own
// type, never through this interface (its destructor is protected).
class SRAlgorithmInterface
{
public:
    virtual int GetNumInputChannels() = 0;
    virtual int GetNumOutputChannels() = 0;
    virtual void SetParameterUpdateStrategy(int strategy) = 0;
    virtual void SetParameter(const std::string& blockName, const std::string& parameterName, SRDataObject* value) = 0;
    virtual const SRDataObject* GetParameter(const std::string& blockName, const std::string& parameterName) = 0;
    virtual const SRDataObject* GetParmProperty(const std::string& blockName, const std::string& parameterName,
                                                const std::string& propertyName) = 0;
    virtual void GetParameterNames(std::vector<std::pair<std::string, std::string>>& names) = 0;
    virtual void SetMode(const std::string& modeName) = 0;
    virtual void GetModeNames(std::vector<std::string>& names) = 0;
    virtual void SetTransmitterCallback(const std::string& blockName, TransmitterCallback callback, void* userData) = 0;
    virtual std::uint8_t* SetTransmitterForwarding(const std::string& blockName, const std::string& transmitterName,
                                                   int flag) = 0;
    virtual void SetAlgorithm(const std::string& algorithmName) = 0;
    virtual void GetAlgorithmNames(std::vector<std::string>& names) = 0;
    virtual void SetSampleRate(double sampleRateHz) = 0;
    virtual void StartStreaming() = 0;
    virtual void StopStreaming() = 0;
    virtual int ProcessDouble(const double* const* inputs, double* const* outputs, int frames) = 0;
    virtual int ProcessFloat(const float* const* inputs, float* const* outputs, int frames) = 0;
    virtual void SetParameterDirect(const std::string& blockName, const std::string& parameterName,
                                    SRDataObject* value) = 0;
    virtual void SetModeDirect(const std::string& modeName) = 0;
    virtual void SetAlgorithmDirect(const std::string& algorithmName) = 0;
    virtual void ProcessCommandQueue() = 0;

protected:
    SRAlgorithmInterface() = default;
    SRAlgorithmInterface(const SRAlgorithmInterface&) = default;
    SRAlgorithmInterface& operator=(const SRAlgorithmInterface&) = default;
    ~SRAlgorithmInterface() = default;
};
