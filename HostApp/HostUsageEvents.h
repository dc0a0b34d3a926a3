// MivoHost's usage events: their codes, and the hits of those that follow from the code and its
// text alone.
#pragma once

#include "UsageEventRecord.h"

#include <cstdint>
#include <optional>
#include <string>

// The codes AppEditor::reportUsageEvent takes. The text that goes with a code is, by code:
// FileChosen and FileDropped the number of files in decimal, FileScanned the number the
// watch-folder thread passes, the two rejections the rejection text; the others take an empty text.
enum HostUsageEvent : std::int32_t
{
    kUsageStartup = 0,
    kUsageClosedown = 1,
    kUsageSettingsTab = 2,
    kUsageFileChosen = 3,
    kUsageFileDropped = 4,
    kUsageFileProcessed = 5,
    kUsageFileScanned = 6,
    kUsageChooseSourceFolder = 7,
    kUsageRevealSourceFolder = 8,
    kUsageChooseDestinationFolder = 9,
    kUsageRevealDestinationFolder = 10,
    kUsageChooseTempFolder = 11,
    kUsageChosenDroppedFileRejected = 12,
    kUsageScannedFileRejected = 13,
};

// The hit of a user action (codes 2 to 4 and 6 to 13): the settings page as a screen view, the
// others as "Specific Actions" events whose label is `text` where the code carries one. Client
// fields empty (the client's defaults), value 0, flags kHitStandAloneFields. Nothing for start-up,
// closedown and a processed file, whose texts their callers compose from the job and the plug-in,
// nor for an unknown code.
std::optional<UsageEventRecord> makeHostUsageHit(std::int32_t code, const std::string& text);
