// The jobs' copy of MivoHost's options and folders.
//
// A plain value: the GUI thread fills it from HostSettings at start-up and from the settings
// page when the user leaves it, while no job runs; the processing and watch-folder threads only
// read it (each job may keep its own copy). A default-constructed value holds the options'
// defaults (those of HostSettings::resetSettings) and empty folders.
#pragma once

#include "HostOptionValues.h"

#include <cstdint>
#include <string>

class HostSettings;

// The watched folder's subfolders for its processed and its refused sources.
inline constexpr char kProcessedFolderName[] = "Processed";
inline constexpr char kRejectedFolderName[] = "Rejected";

struct HostJobSettings
{
    std::string sourceFolder;     // the watched folder
    std::string processedFolder;  // sourceFolder joined with kProcessedFolderName
    std::string rejectedFolder;   // sourceFolder joined with kRejectedFolderName
    std::string tempFolder;
    std::string destFolder;
    bool watchMode = false;
    bool delAfterProcess = false;
    bool sameAsSource = false;
    std::int32_t whenAddedAction = kWhenAddedAnalyzeAndProcess;  // kWhenAdded* (HostOptionValues.h)
    std::int32_t ifFileExists = kIfFileExistsRename;             // kIfFileExists*
    bool alwaysOnTop = false;
    bool addDescriptors = true;
    bool addWarning = true;
    bool updateBwf = true;

    // The three folders and the nine options of settings.
    static HostJobSettings fromSettings(const HostSettings& settings);

    // Sets sourceFolder and the "Processed" and "Rejected" folders in it.
    void setSourceFolder(const std::string& folder);
};
