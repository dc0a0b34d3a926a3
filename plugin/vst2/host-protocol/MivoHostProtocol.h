#pragma once

// The private agreement between MivoHost and the Mv6n plug-in, shared by both: the two capability
// texts of the identity handshake. The plug-in asks the host for HostIdentityCapability
// (audioMasterCanDo) and hands out its effect only when the answer is exactly 1; the host asks the
// plug-in for PlugInIdentityCapability (effCanDo) and accepts it only when the answer is exactly
// 1. Both are fixed: changing either breaks every pairing of an older host with a newer plug-in.
inline constexpr char HostIdentityCapability[] = "BrannockMivoHostIdentity";
inline constexpr char PlugInIdentityCapability[] = "BrannockMv6nPlugInIdentity";

// The commands of MivoHost's private channel. Each travels as a zero-filled VstOfflineTask record
// passed as ptr of effOfflinePrepare (39), index 0, value 0, opt 0.0: the code in the record's
// index; value carries the integer argument of SetChannelCount and StartAnalysis and the reply of
// GetLatency; readPosition the status of ResetResults; hostOwned and returnValue the reply buffer
// and its capacity (GetResults: floats; the settings texts: bytes, then the bytes written). The
// dispatcher answers 1 when the command was done, 0 when it was refused.
enum class HostCommand : int {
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

// The number of floats GetResults copies: the corrected programme's loudness summary.
inline constexpr int kHostResultCount = 19;
