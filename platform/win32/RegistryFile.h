#pragma once

#include "Registry.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The parsed registry file (see Registry.h for its form). Internal to the registry stand-in.
namespace win32
{
struct RegistryFileKey
{
    std::u16string path; // below HKEY_LOCAL_MACHINE, folded to lower case
    std::vector<std::pair<std::u16string, RegistryValue>> values; // names folded to lower case
};

// The keys of the text in file order, or nullopt when the text is malformed.
std::optional<std::vector<RegistryFileKey>> parseRegistryFile(std::string_view text);

// Folds ASCII capitals to lower case, the way the registry compares names.
std::u16string foldRegistryName(std::u16string_view name);
} // namespace win32
