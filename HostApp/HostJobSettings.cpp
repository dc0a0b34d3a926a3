/*
 * Copies the settings' folders and options into a job value, deriving the Processed and Rejected
 * folders from the source folder.
 */
#include "HostJobSettings.h"

#include "HostFolders.h"
#include "HostSettings.h"

HostJobSettings HostJobSettings::fromSettings(const HostSettings& settings)
{
    HostJobSettings job;
    // Set through setSourceFolder rather than assigned directly, so the two derived folders match
    // the source. plugState is not copied.
    job.setSourceFolder(settings.sourceFolder);
    job.tempFolder = settings.tempFolder;
    job.destFolder = settings.destFolder;
    job.watchMode = settings.watchMode;
    job.delAfterProcess = settings.delAfterProcess;
    job.sameAsSource = settings.sameAsSource;
    job.whenAddedAction = settings.whenAddedAction;
    job.ifFileExists = settings.ifFileExists;
    job.alwaysOnTop = settings.alwaysOnTop;
    job.addDescriptors = settings.addDescriptors;
    job.addWarning = settings.addWarning;
    job.updateBwf = settings.updateBwf;
    return job;
}

void HostJobSettings::setSourceFolder(const std::string& folder)
{
    sourceFolder = folder;
    processedFolder = folder;
    // Example: "/m/in" gives "/m/in/Processed". An empty folder gives just the name "Processed".
    appendPathElement(processedFolder, kProcessedFolderName);
    rejectedFolder = folder;
    appendPathElement(rejectedFolder, kRejectedFolderName);
}
