#pragma once

// libMv6n.so in a test host that answers the host-identity capability as MivoHost does, and the
// product's values read back through the AEffect as a host reads them.

#include "MivoHostProtocol.h"
#include "ProductStatusValues.h"
#include "Vst2TestHost.h"

#include "VstOfflineTask.h"
#include "VstOpcodes.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace mivotest {

inline const std::string kMv6nLibrary = MIVO_MV6N_LIBRARY;

// The effect of library for a host that answers the identity capability as MivoHost does.
inline AEffect* openAsMivoHost(Vst2TestHost& host, const Vst2Library& library)
{
    host.canDoAnswers[HostIdentityCapability] = 1;
    return library.entry()(Vst2TestHost::callback());
}

// Members go in reverse: the effect closes before its library is unloaded.
struct Mv6nInHost {
    Vst2TestHost host;
    Vst2Library library{kMv6nLibrary};
    Vst2Effect effect{openAsMivoHost(host, library)};

    float value(int index) const { return effect.get()->getParameter(effect.get(), index); }
    float status(ProductStatus status) const { return value(statusIndex(status)); }
    void set(int index, float value) const { effect.get()->setParameter(effect.get(), index, value); }
    // A host command as MivoHost sends it: the record as ptr of effOfflinePrepare, all else 0.
    VstIntPtr command(VstOfflineTask& record) const { return effect.dispatch(effOfflinePrepare, 0, 0, &record); }
};

// A zero-filled command record with a code, as MivoHost makes one before every command.
inline VstOfflineTask commandRecord(VstInt32 code)
{
    VstOfflineTask record{};
    record.index = code;
    return record;
}

inline VstOfflineTask commandRecord(HostCommand command)
{
    return commandRecord(static_cast<VstInt32>(command));
}

// A state chunk written here byte by byte: values as little-endian IEEE floats, then the tail.
inline std::vector<unsigned char> littleEndianChunk(const std::vector<float>& values,
                                                    const std::vector<unsigned char>& tail = {})
{
    std::vector<unsigned char> bytes;
    for (const float value : values) {
        std::uint32_t word = 0;
        std::memcpy(&word, &value, sizeof word);
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(static_cast<unsigned char>(word >> shift));
    }
    bytes.insert(bytes.end(), tail.begin(), tail.end());
    return bytes;
}

} // namespace mivotest
