// Packets: the data a parameter change carries to a private-data field of the instance's context
// record, so that the render procedure sees it without calling back into the parameters object.
#pragma once

#include "AAXContext.h"
#include "AAXParameter.h"
#include "AAXResult.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace mivoaax {

class IController;
class ParameterManager;

// The bytes of one packet for one context field. They stay between generations, so a generator
// can leave them as they are when nothing changed. Not thread-safe (host threads, in turn).
class Packet {
public:
    // The largest private data a packet carries: an 8-byte address or value, with room to spare.
    static constexpr std::uint32_t kCapacityBytes = 16;

    explicit Packet(ContextField field) : field_(field) {}

    ContextField field() const { return field_; }
    std::uint32_t sizeInBytes() const { return size_; }
    // false, and the size kept, beyond kCapacityBytes.
    bool setSizeInBytes(std::uint32_t sizeInBytes);
    const unsigned char* data() const { return bytes_.data(); }

    // The first sizeof(T) bytes as a T (zeroes past the size written so far).
    template <class T>
    T read() const
    {
        static_assert(std::is_trivially_copyable_v<T> && sizeof(T) <= kCapacityBytes);
        T value;
        std::memcpy(&value, bytes_.data(), sizeof(T));
        return value;
    }
    // Size sizeof(T), the value's bytes at the start.
    template <class T>
    void write(const T& value)
    {
        static_assert(std::is_trivially_copyable_v<T> && sizeof(T) <= kCapacityBytes);
        std::memcpy(bytes_.data(), &value, sizeof(T));
        size_ = sizeof(T);
    }

private:
    ContextField field_;
    std::uint32_t size_ = 0;
    alignas(8) std::array<unsigned char, kCapacityBytes> bytes_{};
};

// Makes a packet from the parameter it is registered for. kSuccess to post it; any other result
// keeps it from being posted (it stays due).
using PacketGenerator = std::function<Result(const Parameter& parameter, Packet& packet)>;

// The plain value of the parameter, as the render procedure reads it: a boolean as an int32 (0 or
// 1), an integer as an int32, a float as a float.
Result generateSingleValuePacket(const Parameter& parameter, Packet& packet);

// The packets of one instance: which parameter makes which packet for which field, and which are
// due. A packet is due from its registration and after every change of its parameter; dispatch
// makes and posts the due ones. Host threads (not the real-time thread), in turn.
class PacketDispatcher {
public:
    // kErrorNullObject, and nothing registered, without a generator. A parameter may feed several
    // fields, and a field several parameters.
    Result registerPacket(std::string parameterId, ContextField field, PacketGenerator generator);
    // Every packet of the parameter becomes due.
    void markChanged(std::string_view parameterId);
    // For each due packet, in registration order: the generator with its parameter, then the
    // controller's PostPacket. A packet whose parameter is missing, whose generator fails or whose
    // post the host refuses stays due. Without a controller nothing is posted. Answers the first
    // failure, else kSuccess.
    Result dispatch(const ParameterManager& parameters, IController* controller);
    std::size_t count() const { return entries_.size(); }

private:
    struct Entry {
        std::string parameterId;
        Packet packet;
        PacketGenerator generator;
        bool due = true;
    };
    std::vector<Entry> entries_;
};

} // namespace mivoaax
