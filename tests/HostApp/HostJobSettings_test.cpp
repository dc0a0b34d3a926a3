// The jobs' copy of the settings.
#include "HostJobSettings.h"

#include "HostHome.h"
#include "HostSettings.h"

#include <gtest/gtest.h>

namespace {

using JobSettingsFromHost = HostHome;

TEST_F(JobSettingsFromHost, CopiesEveryOptionAndPlacesProcessedAndRejectedInTheSourceFolder)
{
    HostSettings settings;
    settings.sourceFolder = "/w/watched/";
    settings.tempFolder = "/w/tmp";
    settings.destFolder = "/w/out";
    settings.watchMode = true;
    settings.delAfterProcess = true;
    settings.sameAsSource = true;
    settings.whenAddedAction = kWhenAddedAnalyze;
    settings.ifFileExists = kIfFileExistsKeepExisting;
    settings.alwaysOnTop = true;
    settings.addDescriptors = false;
    settings.addWarning = false;
    settings.updateBwf = false;

    // fromSettings copies every option as it stands. The processed and rejected folders are the
    // source folder with "Processed" and "Rejected" joined on.
    const HostJobSettings job = HostJobSettings::fromSettings(settings);

    EXPECT_EQ(job.sourceFolder, "/w/watched/");
    // The source "/w/watched/" already ends in a separator; the joined paths still have a single
    // one, and the source itself keeps its trailing separator.
    EXPECT_EQ(job.processedFolder, "/w/watched/Processed");
    EXPECT_EQ(job.rejectedFolder, "/w/watched/Rejected");
    EXPECT_EQ(job.tempFolder, "/w/tmp");
    EXPECT_EQ(job.destFolder, "/w/out");
    EXPECT_TRUE(job.watchMode);
    EXPECT_TRUE(job.delAfterProcess);
    EXPECT_TRUE(job.sameAsSource);
    // kWhenAddedAnalyze and kIfFileExistsKeepExisting arrive in the job as the integers 1 and 2.
    EXPECT_EQ(job.whenAddedAction, 1);
    EXPECT_EQ(job.ifFileExists, 2);
    EXPECT_TRUE(job.alwaysOnTop);
    EXPECT_FALSE(job.addDescriptors);
    EXPECT_FALSE(job.addWarning);
    EXPECT_FALSE(job.updateBwf);
}

TEST(JobSettings, ANewSourceFolderMovesProcessedAndRejectedWithIt)
{
    HostJobSettings job;
    job.setSourceFolder("/a");
    // Each call recomputes both folders from the new source; nothing of "/a" remains.
    job.setSourceFolder("/b");
    EXPECT_EQ(job.processedFolder, "/b/Processed");
    EXPECT_EQ(job.rejectedFolder, "/b/Rejected");
}

} // namespace
