#pragma once

#include <cstdint>

// The private agreement between MivoHost and the Mv6n plug-in, shared by both: the identity
// handshake and the host command channel.

// ---- Identity handshake ----
//
// The plug-in asks the host for HostIdentityCapability (audioMasterCanDo) and hands out its effect
// only when the answer is exactly 1; the host asks the plug-in for PlugInIdentityCapability
// (effCanDo) and accepts it only when the answer is exactly 1 and the effect name
// (effGetEffectName) and vendor string (effGetVendorString), read into zero-filled buffers, equal
// MivoProductName and MivoMakerName byte for byte. All four are fixed: changing any of them breaks
// every pairing of an older host with a newer plug-in.
inline constexpr char HostIdentityCapability[] = "BrannockMivoHostIdentity";
inline constexpr char PlugInIdentityCapability[] = "BrannockMv6nPlugInIdentity";
inline constexpr char MivoProductName[] = "Mv6n Sonequal";
inline constexpr char MivoMakerName[] = "Brannock";

// ---- Host commands ----
//
// Every command travels as a VstOfflineTask record that the host zero-fills, passed as ptr of
// effOfflinePrepare (39) with index 0, value 0 and opt 0. The dispatcher answers 1 when the command
// was done and 0 when it was refused; a refusal changes nothing. The record carries the code in
// index and, per command:
//
// | code | argument                                  | reply                                       |
// |------|-------------------------------------------|---------------------------------------------|
// | 0    | value = channel count (1, 2 or 6)          | 0 for any other count                       |
// | 1    | readPosition = analysis status to show     | always 1                                    |
// | 2    | value = programme length in frames         | always 1 (no pass starts at a rate other    |
// |      |                                           | than 44100, 48000 or 96000 Hz)              |
// | 3-5  | -                                         | always 1                                    |
// | 6    | hostOwned = float buffer, returnValue =    | the LoudnessSummary (19 floats) of the      |
// |      | its capacity in floats                     | correction pass; 0 without a buffer, with a |
// |      |                                           | capacity below 19, or with no summary       |
// | 7, 8 | hostOwned = byte buffer, returnValue =     | the settings text's first min(length,       |
// |      | its capacity in bytes                      | capacity) bytes, no terminating zero;        |
// |      |                                           | returnValue = bytes written; 0 without a    |
// |      |                                           | buffer or with a negative capacity          |
// | 9    | -                                         | value = latency in frames (29, 31 or 61 at  |
// |      |                                           | 44100, 48000, 96000 Hz; 0 at other rates)   |
//
// Any other code, and a call without a record, answers 0.
//
// One job: 0, effSetBlockSize, effSetSampleRate, 2, then 9 (latency L), the programme's blocks
// through processReplacing followed by L frames of silence, 3; for a correction 4, the blocks
// again followed by L frames of silence (the first L output frames are the plug-in's delay and are
// dropped), 5, then 6 and 7. A new 2 starts over from any state; 1 clears both passes' results at
// any time. The plug-in stays memory-safe when 0, 1 or 2 arrive from another thread while
// processReplacing runs, but a pass fed while 1 or 2 arrive starts over or loses its results: the
// host keeps such commands away from a running pass.
enum class HostCommand : std::int32_t
{
    SetChannelCount = 0,
    ResetResults = 1,
    StartAnalysis = 2,
    FinishAnalysis = 3,
    StartCorrection = 4,
    FinishCorrection = 5,
    GetResults = 6,
    GetSettingsText = 7,
    GetSettingsTextWithChanges = 8,
    GetLatency = 9,
};

// Codes run from 0 to one below this.
inline constexpr std::int32_t kHostCommandCount = 10;

// Floats in the reply of HostCommand::GetResults (a LoudnessSummary, 76 bytes).
inline constexpr std::int32_t kLoudnessSummaryWordCount = 19;
