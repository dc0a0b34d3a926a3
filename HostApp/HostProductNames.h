// The names under which MivoHost presents itself and keeps its files.
#pragma once

#include "MivoHostProtocol.h"

#include <cstdint>

// The maker; also the folder under Common Documents and Documents that holds the product's files.
// The same text the plug-in gives as its vendor string.
inline constexpr const char* kMakerName = MivoMakerName;

// The product; written as and compared with ProductName in the settings and counter files. The
// same text the plug-in gives as its effect name.
inline constexpr const char* kProductName = MivoProductName;

// The version number written as ProductVersion (read back, never used).
inline constexpr std::int32_t kProductVersionNumber = 132;

// The folder under the maker's folder in Common Documents that holds "settings.xml".
inline constexpr const char* kSettingsFolderName = "Mv6n";

// The folder under the maker's folder in Documents that holds the default Source, Temp and
// Destination folders (a different name from the settings folder, on purpose).
inline constexpr const char* kDocumentsFolderName = "Mvn";
