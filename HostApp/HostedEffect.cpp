/*
 * Answers the plug-in's host callbacks and wraps the dispatcher calls, including building
 * MivoHost's private command records and sending them through effOfflinePrepare.
 */
#include "HostedEffect.h"

#include "HostProductNames.h"

#include "VstOpcodes.h"

#include <cstring>

namespace {

// The vendor and product buffers of VST 2.4 hosts hold 64 bytes.
constexpr std::size_t kHostNameBufferBytes = 64;

VstIntPtr copyName(void* ptr, const char* name)
{
    if (ptr == nullptr) {
        return 0;
    }
    // Writes at most 64 bytes and pads shorter names with zeros; the callback then answers 1.
    std::strncpy(static_cast<char*>(ptr), name, kHostNameBufferBytes);
    return 1;
}

} // namespace

VstIntPtr hostCallback(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void* ptr, float)
{
    switch (opcode) {
    case audioMasterVersion:
        return kHostVstVersion;
    case audioMasterGetVendorString:
        return copyName(ptr, kMakerName);
    case audioMasterGetProductString:
        return copyName(ptr, kProductName);
    case audioMasterCanDo:
        // Only an exact string match reports support; a null ptr answers 0.
        return ptr != nullptr && std::strcmp(static_cast<const char*>(ptr), HostIdentityCapability) == 0 ? 1 : 0;
    default:
        return 0;
    }
}

VstIntPtr dispatchEffect(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    return effect->dispatcher(effect, opcode, index, value, ptr, opt);
}

VstOfflineTask makeHostCommand(HostCommand code)
{
    VstOfflineTask record;
    // Zeroing the whole record leaves every field except index at 0.
    std::memset(&record, 0, sizeof(record));
    record.index = static_cast<VstInt32>(code);
    return record;
}

bool sendHostCommand(AEffect* effect, VstOfflineTask& record)
{
    // Any answer other than 1, including other nonzero values, counts as refused.
    return dispatchEffect(effect, effOfflinePrepare, 0, 0, &record, 0.0f) == 1;
}
