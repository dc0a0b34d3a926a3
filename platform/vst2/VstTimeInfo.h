// The host's time and transport record, answered to audioMasterGetTime. The host owns it; an
// effect reads it at once and keeps no pointer.
#pragma once

#include "AEffect.h"

// Which fields of VstTimeInfo are valid (flags), and which ones an effect asks for (the value of
// audioMasterGetTime).
enum VstTimeInfoFlags : VstInt32 {
    kVstTransportChanged = 1 << 0,
    kVstTransportPlaying = 1 << 1,
    kVstTransportCycleActive = 1 << 2,
    kVstTransportRecording = 1 << 3,
    kVstAutomationWriting = 1 << 6,
    kVstAutomationReading = 1 << 7,
    kVstNanosValid = 1 << 8,
    kVstPpqPosValid = 1 << 9,
    kVstTempoValid = 1 << 10,
    kVstBarsValid = 1 << 11,
    kVstCyclePosValid = 1 << 12,
    kVstTimeSigValid = 1 << 13,
    kVstSmpteValid = 1 << 14,
    kVstClockValid = 1 << 15,
};

struct VstTimeInfo {
    double samplePos;          // position of the block's first frame, in sample frames
    double sampleRate;         // Hz
    double nanoSeconds;        // system time (kVstNanosValid)
    double ppqPos;             // musical position in quarter notes (kVstPpqPosValid)
    double tempo;              // beats per minute (kVstTempoValid)
    double barStartPos;        // last bar start in quarter notes (kVstBarsValid)
    double cycleStartPos;      // in quarter notes (kVstCyclePosValid)
    double cycleEndPos;
    VstInt32 timeSigNumerator; // (kVstTimeSigValid)
    VstInt32 timeSigDenominator;
    VstInt32 smpteOffset;      // (kVstSmpteValid)
    VstInt32 smpteFrameRate;
    VstInt32 samplesToNextClock; // (kVstClockValid)
    VstInt32 flags;            // VstTimeInfoFlags
};

static_assert(sizeof(VstTimeInfo) == 88, "VstTimeInfo layout");
