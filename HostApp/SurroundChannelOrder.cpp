#include "SurroundChannelOrder.h"

#include <cmath>

namespace {

// The host channel of each member (L R C LFE Ls Rs), by order.
constexpr HostChannelMap kFilmChannels = {0, 2, 1, 5, 3, 4};   // host L C R Ls Rs LFE
constexpr HostChannelMap kSmpteChannels = {0, 1, 2, 3, 4, 5};  // host L R C LFE Ls Rs
constexpr HostChannelMap kDtsChannels = {0, 1, 4, 5, 2, 3};    // host L R Ls Rs C LFE

// The plug-in's list parameters run linearly from position 0 at normalised 0 to their last
// position at 1; this one has three entries.
constexpr double kLastListPosition = 2.0;

} // namespace

SurroundChannelOrder surroundChannelOrderFromNormalised(float normalised)
{
    if (std::isnan(normalised)) {
        return SurroundChannelOrder::SmpteItu;
    }
    // In double, as the plug-in maps its normalised value to a plain one and rounds that to a
    // position, so that a value on a boundary falls on the same side for both.
    const double clamped = std::fmin(std::fmax(static_cast<double>(normalised), 0.0), 1.0);
    const auto position = static_cast<std::int32_t>(std::trunc(clamped * kLastListPosition + 0.5));
    return position == 0   ? SurroundChannelOrder::Film
           : position == 1 ? SurroundChannelOrder::SmpteItu
                           : SurroundChannelOrder::Dts;
}

SurroundChannelOrder readSurroundChannelOrder(AEffect* effect)
{
    if (effect == nullptr || effect->getParameter == nullptr) {
        return SurroundChannelOrder::SmpteItu;
    }
    return surroundChannelOrderFromNormalised(effect->getParameter(effect, kSurroundChannelOrderParameter));
}

HostChannelMap hostChannelMap(std::int32_t memberCount, SurroundChannelOrder order)
{
    if (memberCount != static_cast<std::int32_t>(kSmpteChannels.size())) {
        return kSmpteChannels;
    }
    switch (order) {
    case SurroundChannelOrder::Film:
        return kFilmChannels;
    case SurroundChannelOrder::Dts:
        return kDtsChannels;
    default:
        return kSmpteChannels;
    }
}

std::array<float*, 6> arrangeForHost(const HostChannelMap& map, float* const* buffers)
{
    std::array<float*, 6> host{};
    for (std::size_t member = 0; member < map.size(); ++member) {
        host[static_cast<std::size_t>(map[member])] = buffers[member];
    }
    return host;
}
