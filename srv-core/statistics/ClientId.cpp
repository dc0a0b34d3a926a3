#include "ClientId.h"

#include "RegistryLookup.h"
#include "StatisticsRandom.h"
#include "utf8util.h"

#include <array>

namespace
{
constexpr char16_t kProductKey[] = u"Software\\Brannock\\Mv6n";
constexpr char16_t kClientIdValue[] = u"aNumber";
} // namespace

bool readClientId(std::string& id)
{
    id.clear();
    std::u16string stored;
    if (readRegistryString(kProductKey, kClientIdValue, stored, true))
        id = utf8util::toUtf8(stored); // cannot throw: an unpaired surrogate becomes U+FFFD
    else
        id = makeRandomClientId();
    return true;
}

std::string readClientId()
{
    std::string id;
    readClientId(id);
    return id;
}

std::string makeRandomClientId()
{
    const std::uint32_t seed = currentTimeSeconds() + takeRandomCounter();
    std::array<std::uint32_t, 3> numbers{};
    drawNumbersBelowMillion(seed, numbers);
    return std::to_string(numbers[0]) + "-" + std::to_string(numbers[1]) + "-" + std::to_string(numbers[2]);
}
