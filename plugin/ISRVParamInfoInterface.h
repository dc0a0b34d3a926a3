#pragma once

#include "ParameterTable.h"

#include <string>

// What the plug-in DSP object and the editor ask about the plug-in's parameters: descriptors,
// counts, the first id, the factory presets and the mapping between plain and normalised values.
// The three reserved operations hold their places for implementations that need them.
//
// Implementations are read-only after construction, so any thread may call them.
class ISRVParamInfoInterface
{
public:
    virtual ~ISRVParamInfoInterface() = default;

    // The descriptor of id, or null when there is none.
    virtual const ParamDescriptor* GetDescriptor(int id) const = 0;
    virtual void ReservedSlot1() = 0;
    // A copy of the factory-preset map; the presets themselves are shared, not copied.
    virtual FactoryPresetMap GetFactoryPresets() const = 0;
    // Number of descriptors held.
    virtual int GetParameterCount() const = 0;
    // Number of parameters the plug-in offers.
    virtual int GetNumParameters() const = 0;
    // The smallest parameter id, 0 when there is none.
    virtual int GetFirstParameterId() const = 0;
    // The plain value of a normalised value of id; the argument unchanged when id has no descriptor.
    virtual float NormalisedToPlain(int id, float normalised) const = 0;
    // The normalised value of a plain value of id; the argument unchanged when id has no descriptor.
    virtual float PlainToNormalised(int id, float plain) const = 0;
    virtual bool ReservedSlot2() = 0;
    // The name of the parameter group.
    virtual std::string GetGroupName() const = 0;
    virtual bool ReservedSlot3() = 0;
};
