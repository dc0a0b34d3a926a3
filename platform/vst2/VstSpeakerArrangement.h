// Channel layouts: the host proposes input and output arrangements with effSetSpeakerArrangement
// and asks for the effect's with effGetSpeakerArrangement.
#pragma once

#include "AEffect.h"
#include "VstLimits.h"

// Arrangement types; only the ones this system names are listed, with their public numbers.
enum VstSpeakerArrangementType : VstInt32 {
    kSpeakerArrUserDefined = -2,
    kSpeakerArrEmpty = -1,
    kSpeakerArrMono = 0,
    kSpeakerArrStereo = 1,
    kSpeakerArr51 = 15, // L R C Lfe Ls Rs
};

// Speaker types of VstSpeakerProperties::type.
enum VstSpeakerType : VstInt32 {
    kSpeakerM = 0,
    kSpeakerL = 1,
    kSpeakerR = 2,
    kSpeakerC = 3,
    kSpeakerLfe = 4,
    kSpeakerLs = 5,
    kSpeakerRs = 6,
};

struct VstSpeakerProperties {
    float azimuth;   // radians, -pi to pi
    float elevation; // radians, -pi/2 to pi/2
    float radius;    // metres
    float reserved;
    char name[kVstMaxNameLen]; // zero-terminated
    VstInt32 type;   // VstSpeakerType
    char future[28];
};

// The record carries room for eight speakers; numChannels says how many are used.
inline constexpr int kVstMaxArrangementSpeakers = 8;

struct VstSpeakerArrangement {
    VstInt32 type;        // VstSpeakerArrangementType
    VstInt32 numChannels; // 0 to kVstMaxArrangementSpeakers
    VstSpeakerProperties speakers[kVstMaxArrangementSpeakers];
};

static_assert(sizeof(VstSpeakerProperties) == 112, "VstSpeakerProperties layout");
static_assert(sizeof(VstSpeakerArrangement) == 8 + 8 * 112, "VstSpeakerArrangement layout");

// Makes arrangement one of type kSpeakerArrMono, kSpeakerArrStereo or kSpeakerArr51: its type,
// channel count and speakers (type and name) in channel order; everything else zero. Any other
// type gives an empty arrangement (kSpeakerArrEmpty, no channels).
void setSpeakerArrangementType(VstSpeakerArrangement& arrangement, VstInt32 type) noexcept;
