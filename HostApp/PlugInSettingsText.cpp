#include "PlugInSettingsText.h"

#include "HostedEffect.h"

#include <algorithm>
#include <array>
#include <cstring>

std::string fetchPlugInSettingsText(AEffect* effect, HostCommand command)
{
    if (effect == nullptr || effect->dispatcher == nullptr)
        return {};
    std::array<char, kSettingsTextCapacity> buffer{};
    VstOfflineTask task = makeHostCommand(command);
    task.hostOwned = buffer.data();
    task.returnValue = kSettingsTextCapacity;
    if (!sendHostCommand(effect, task))
        return {};
    // The plug-in reports how much it wrote; it never gets to say more than the buffer holds, and
    // the zero-filled rest of the buffer is no text (a plug-in that leaves returnValue as it was
    // would hand over every byte of it).
    const auto length = static_cast<std::size_t>(std::clamp(task.returnValue, 0, kSettingsTextCapacity));
    return std::string(buffer.data(), ::strnlen(buffer.data(), length));
}
