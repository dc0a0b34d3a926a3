// The values of MivoHost's two multiple-choice options, as stored in the settings file.
#pragma once

#include <cstdint>

// whenAddedAction: what a chosen or dropped file starts.
inline constexpr std::int32_t kWhenAddedShowOnly = 0;             // the file is only shown ("Do Nothing")
inline constexpr std::int32_t kWhenAddedAnalyze = 1;              // "Analyze"
inline constexpr std::int32_t kWhenAddedAnalyzeAndProcess = 2;    // "Analyze && Process"

// ifFileExists: what happens when the destination already holds a file of the output's name.
inline constexpr std::int32_t kIfFileExistsOverwrite = 0;         // "Overwrite"
inline constexpr std::int32_t kIfFileExistsRename = 1;            // "Rename": "(n)" before the extension
inline constexpr std::int32_t kIfFileExistsKeepExisting = 2;      // "Abort": the new result is dropped

// Whether value is one of the three choices (0, 1 or 2) of either option.
constexpr bool isOptionChoice(std::int32_t value)
{
    return value >= 0 && value <= 2;
}
