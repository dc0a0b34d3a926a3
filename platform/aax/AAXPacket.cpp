/*
 * Builds the private-data packets that carry parameter values to context fields and posts them.
 * Each Entry of PacketDispatcher owns its Packet and generator. markChanged flags entries by
 * parameter identifier. dispatch then looks each due parameter up in the ParameterManager, lets
 * the generator fill the packet's bytes and hands them to the controller's PostPacket.
 */
#include "AAXPacket.h"

#include "AAXParameterManager.h"
#include "IController.h"

#include <cmath>
#include <utility>

namespace mivoaax {

bool Packet::setSizeInBytes(std::uint32_t sizeInBytes)
{
    // A refused size leaves size_ as it was, so sizeInBytes() still matches the bytes last
    // written.
    if (sizeInBytes > kCapacityBytes) {
        return false;
    }
    size_ = sizeInBytes;
    return true;
}

Result generateSingleValuePacket(const Parameter& parameter, Packet& packet)
{
    switch (parameter.kind()) {
    case ParameterValueKind::Boolean:
        packet.write<std::int32_t>(parameter.normalizedValue() >= 0.5 ? 1 : 0);
        return kSuccess;
    case ParameterValueKind::Integer:
        // Rounded to the nearest whole number: a state parameter at state 2 writes 2.
        packet.write<std::int32_t>(static_cast<std::int32_t>(std::lround(parameter.realValue())));
        return kSuccess;
    case ParameterValueKind::Float:
        packet.write<float>(static_cast<float>(parameter.realValue()));
        return kSuccess;
    }
    // Reached only for a kind value outside the three enumerators.
    return kErrorInvalidValue;
}

Result PacketDispatcher::registerPacket(std::string parameterId, ContextField field, PacketGenerator generator)
{
    if (!generator) {
        return kErrorNullObject;
    }
    // Registered due, so the first dispatch posts the parameter's initial value.
    entries_.push_back({std::move(parameterId), Packet(field), std::move(generator), true});
    return kSuccess;
}

void PacketDispatcher::markChanged(std::string_view parameterId)
{
    for (Entry& entry : entries_) {
        if (entry.parameterId == parameterId) {
            entry.due = true;
        }
    }
}

Result PacketDispatcher::dispatch(const ParameterManager& parameters, IController* controller)
{
    // The entries keep their due flags, so they are posted by a later dispatch that has a
    // controller.
    if (controller == nullptr) {
        return kSuccess;
    }
    Result first = kSuccess;
    for (Entry& entry : entries_) {
        if (!entry.due) {
            continue;
        }
        const Parameter* parameter = parameters.find(entry.parameterId);
        Result result = parameter == nullptr ? kErrorUnknownParameter : entry.generator(*parameter, entry.packet);
        if (result == kSuccess) {
            result = controller->PostPacket(entry.packet.field(), entry.packet.data(), entry.packet.sizeInBytes());
        }
        // An entry's flag clears only when both generation and post succeed. The loop goes on
        // after a failure, so later entries are still tried and the failed one is retried next
        // time.
        if (result == kSuccess) {
            entry.due = false;
        } else if (first == kSuccess) {
            first = result;
        }
    }
    return first;
}

} // namespace mivoaax
