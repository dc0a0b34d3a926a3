// Notifications a host sends an instance with IEffectParameters::NotificationReceived.
#pragma once

#include "AAXFourCharCode.h"

namespace mivoaax {

using NotificationType = FourCharCode;

// The name of the track the instance sits on changed. Data: the name in UTF-8, sizeInBytes bytes,
// not necessarily zero-terminated.
inline constexpr NotificationType kNotificationTrackName = fourCharCode("AXtn");

} // namespace mivoaax
