#include "TransmitterParms.h"

#include "UpdatePhase.h"

#include <cstdio>

namespace
{
constexpr const char* kNotRegistered = "No transmitter-parameter of this name has been registered.";
}

TransmitterParms::TransmitterParms(void* context, std::int32_t* updatePhase)
    : context_(context), updatePhase_(updatePhase)
{
}

void TransmitterParms::RegisterTransmitterParm(const std::string& name)
{
    if (parms_.count(name) != 0)
    {
        throw "A transmitter-parameter of this name has already been registered.";
    }
    parms_.emplace(name, Entry{});
}

bool TransmitterParms::HasTransmitterParm(std::string_view name) const
{
    return parms_.find(name) != parms_.end();
}

std::uint8_t* TransmitterParms::SetTransmitterForwarding(const std::string& name, int flag)
{
    const auto found = parms_.find(name);
    if (found == parms_.end())
    {
        throw kNotRegistered;
    }
    found->second.forwarding = static_cast<std::uint8_t>(flag & 0xFF);
    return &found->second.forwarding;
}

void TransmitterParms::SetTransmitterCallback(TransmitterCallback callback, void* userData)
{
    callback_ = callback;
    userData_ = userData;
}

void TransmitterParms::TransmitParm(std::string_view name, const SRDataObject* value,
                                    std::int32_t executionIndex)
{
    UpdatePhaseGuard phase(updatePhase_, UpdatePhaseTransmit);
    try
    {
        const auto found = parms_.find(name);
        if (found == parms_.end())
        {
            throw kNotRegistered;
        }
        if (found->second.forwarding != 0 && callback_ != nullptr)
        {
            callback_(executionIndex, found->first.c_str(), value, userData_);
        }
    }
    catch (const char* text)
    {
        if (updatePhase_ != nullptr && *updatePhase_ == UpdatePhaseDataParmChange)
        {
            throw;
        }
        std::fprintf(stderr, "ERROR in TransmitterParms::TransmitParm (parmName=%.*s) : %s\n",
                     static_cast<int>(name.size()), name.data(), text);
    }
}
