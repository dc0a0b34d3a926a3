#pragma once

#include "SRDataObject.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

// A host callback that receives a block's published values: the publishing
// block's execution index, the transmitter-parameter name, the value (owned by
// the publisher, valid only during the call) and the user data given with the
// callback. Called on the processing thread.
using TransmitterCallback = void (*)(std::int32_t executionIndex, const char* parmName,
                                     const SRDataObject* value, void* userData);

// The names a block publishes while it runs and, per name, whether a
// publication is forwarded to the host callback.
//
// Registration and forwarding failures are thrown as const char* texts. A
// publication never fails the block's execution step: an error text is
// written as one line to the standard error stream, except inside a
// data-parameter change, where it reaches the caller of the change.
//
// Thread use: names are registered in the block's constructor; the callback
// and the forwarding flags are set before streaming starts and read by the
// processing thread without a lock.
class TransmitterParms
{
public:
    // context: passed on, not used. updatePhase: the algorithm's shared word
    // (UpdatePhase.h), or null.
    TransmitterParms(void* context, std::int32_t* updatePhase);
    TransmitterParms(const TransmitterParms&) = delete;
    TransmitterParms& operator=(const TransmitterParms&) = delete;

    // Registers name with forwarding off. Registered before:
    // "A transmitter-parameter of this name has already been registered."
    void RegisterTransmitterParm(const std::string& name);
    bool HasTransmitterParm(std::string_view name) const;

    // Stores the low byte of flag as the name's forwarding flag (non-zero:
    // forward) and returns the stored byte, which lives as long as the table.
    // Unregistered: "No transmitter-parameter of this name has been registered."
    std::uint8_t* SetTransmitterForwarding(const std::string& name, int flag);

    // Stores both without checks; with a null callback nothing is forwarded.
    void SetTransmitterCallback(TransmitterCallback callback, void* userData);

    // Publishes value under name for the block at executionIndex. No value is
    // copied; two lookups in a small map and at most one indirect call. The
    // only output besides the callback is the diagnostic line on failure.
    void TransmitParm(std::string_view name, const SRDataObject* value, std::int32_t executionIndex);

private:
    struct Entry
    {
        std::uint8_t forwarding = 0; // 0 or the low byte of the flag last given
    };

    TransmitterCallback callback_ = nullptr;
    void* userData_ = nullptr;
    std::map<std::string, Entry, std::less<>> parms_; // byte-wise order
    [[maybe_unused]] void* context_; // the owner's, kept as given
    std::int32_t* updatePhase_;
};
