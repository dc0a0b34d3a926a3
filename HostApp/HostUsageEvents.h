// MivoHost's usage events: their codes, and the hits of those that follow from the code and its
// text alone.
#pragma once

#include "UsageEventRecord.h"

#include "HostJobSettings.h"

#include <cstdint>
#include <optional>
#include <string>

// The codes AppEditor::reportUsageEvent takes. The text that goes with a code is, by code:
// FileChosen and FileDropped the number of files in decimal, FileScanned the number the
// watch-folder thread passes, the two rejections the rejection reason alone (no file name: the
// analytics service is told what went wrong, never what the user works on); the others take an
// empty text.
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

// The hit of a composed event (start-up, closedown, processed file): category, action and label
// as given, the other fields as makeHostUsageHit sets them.
UsageEventRecord makeComposedUsageHit(const std::string& category, const std::string& action,
                                      const std::string& label);

// The start-up action: "WFM: ", "Add Descriptors: ", "Add Warning: ", "Update BWF: ", "Always On
// Top: " and "Delete Source When Processed: ", each followed by "Yes" or "No", joined by " | ".
std::string hostSettingsSummary(const HostJobSettings& settings);

// The label of a processed file: the group's description, " | ", "WFM: " and "On" or "Off".
std::string processedFileLabel(const std::string& groupDescription, bool watchMode);
