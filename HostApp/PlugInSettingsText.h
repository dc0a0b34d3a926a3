// The hosted plug-in's settings text, fetched through the private command channel for the usage
// events of a processed file and of the program's end.
//
// Threads: the caller's; the effect's dispatcher is called once. Not real-time safe.
#pragma once

#include "AEffect.h"
#include "MivoHostProtocol.h"

#include <cstdint>
#include <string>

// The reply buffer's capacity in bytes.
inline constexpr std::int32_t kSettingsTextCapacity = 256;

// Sends command (GetSettingsText or GetSettingsTextWithChanges) with a zero-filled record and a zero-filled reply buffer of
// kSettingsTextCapacity bytes through effOfflinePrepare. The text is the first returnValue bytes
// of the buffer, up to its first zero byte, when the dispatcher answers exactly 1; a returnValue
// beyond the buffer is cut to it. Empty when the plug-in refuses, or when effect is null.
std::string fetchPlugInSettingsText(AEffect* effect, HostCommand command);
