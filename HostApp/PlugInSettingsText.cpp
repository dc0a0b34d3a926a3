#include "PlugInSettingsText.h"

#include "VstOfflineTask.h"
#include "VstOpcodes.h"

#include <algorithm>
#include <array>

std::string fetchPlugInSettingsText(AEffect* effect, std::int32_t command)
{
    if (effect == nullptr || effect->dispatcher == nullptr)
        return {};
    std::array<char, kSettingsTextCapacity> buffer{};
    VstOfflineTask task{};
    task.index = command;
    task.hostOwned = buffer.data();
    task.returnValue = kSettingsTextCapacity;
    if (effect->dispatcher(effect, effOfflinePrepare, 0, 0, &task, 0.0f) != 1)
        return {};
    // The plug-in reports how much it wrote; it never gets to say more than the buffer holds.
    const std::int32_t length = std::clamp(task.returnValue, 0, kSettingsTextCapacity);
    return std::string(buffer.data(), static_cast<std::size_t>(length));
}
