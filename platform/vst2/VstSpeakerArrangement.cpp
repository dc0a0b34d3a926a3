/*
 * Builds the three named channel layouts from constant tables. setSpeakerArrangementType zeroes
 * the record, then picks a table by type, and fill copies each speaker's type and name into it in
 * channel order.
 */
#include "VstSpeakerArrangement.h"

#include "VstText.h"

#include <array>
#include <string_view>

namespace {

struct Speaker {
    VstSpeakerType type;
    std::string_view name;
};

constexpr std::array<Speaker, 1> kMono{{{kSpeakerM, "M"}}};
constexpr std::array<Speaker, 2> kStereo{{{kSpeakerL, "L"}, {kSpeakerR, "R"}}};
// Array order is channel order, so 5.1 puts L on channel 0 and Rs on channel 5.
constexpr std::array<Speaker, 6> kFivePointOne{
    {{kSpeakerL, "L"}, {kSpeakerR, "R"}, {kSpeakerC, "C"}, {kSpeakerLfe, "Lfe"}, {kSpeakerLs, "Ls"}, {kSpeakerRs, "Rs"}}};

template <std::size_t Count>
void fill(VstSpeakerArrangement& arrangement, VstInt32 type, const std::array<Speaker, Count>& speakers) noexcept
{
    arrangement.type = type;
    arrangement.numChannels = static_cast<VstInt32>(Count);
    for (std::size_t channel = 0; channel < Count; ++channel) {
        arrangement.speakers[channel].type = speakers[channel].type;
        // name holds kVstMaxNameLen bytes, so this limit leaves one for the terminating zero: at
        // most 63 characters plus the zero.
        copyVstText(arrangement.speakers[channel].name, speakers[channel].name, kVstMaxNameLen - 1);
    }
}

} // namespace

void setSpeakerArrangementType(VstSpeakerArrangement& arrangement, VstInt32 type) noexcept
{
    // Zeroing first leaves every field that fill does not set at zero, including the unused
    // speakers and the default case's channel count.
    arrangement = VstSpeakerArrangement{};
    switch (type) {
    case kSpeakerArrMono:
        fill(arrangement, type, kMono);
        break;
    case kSpeakerArrStereo:
        fill(arrangement, type, kStereo);
        break;
    case kSpeakerArr51:
        fill(arrangement, type, kFivePointOne);
        break;
    default:
        arrangement.type = kSpeakerArrEmpty;
        break;
    }
}
