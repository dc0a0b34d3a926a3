#pragma once

// The texts every deliverable's usage statistics share, so that the analytics service sees the
// same names from the plug-ins and from MivoHost. All are UTF-8 and sent exactly as written.
namespace statistics
{
// The analytics property that receives the hits, unless the settings name another
// (see StatisticsSettings.h).
inline constexpr char kDefaultTrackingId[] = "YB-58164095-4";

// The "v" of every payload: version 1 of the measurement protocol.
inline constexpr char kProtocolVersion[] = "1";

// Joins the pieces of composed texts: the closing text, the settings summary, the start-up text.
inline constexpr char kTextSeparator[] = " | ";

// Keys of the five custom dimensions.
inline constexpr char kHostNameDimension[] = "cd1";
inline constexpr char kHostVersionDimension[] = "cd2";
inline constexpr char kPlugInFormatDimension[] = "cd3";
inline constexpr char kBitnessDimension[] = "cd4";
inline constexpr char kChannelConfigurationDimension[] = "cd5";

// Event categories ("ec").
inline constexpr char kCategoryStartup[] = "Startup";
inline constexpr char kCategoryClosedown[] = "Closedown";
inline constexpr char kCategoryPresetsHandling[] = "Presets Handling";
inline constexpr char kCategorySpecificActions[] = "Specific Actions";

// Event actions ("ea"). "Preset Loaded" goes with "Presets Handling" (the label is the preset
// name); the others with "Specific Actions", from MivoHost.
inline constexpr char kActionFileProcessed[] = "File Processed";
inline constexpr char kActionPresetLoaded[] = "Preset Loaded";
inline constexpr char kActionFileChosen[] = "File Chosen";
inline constexpr char kActionFileDropped[] = "File Dropped";
inline constexpr char kActionFileScanned[] = "File Scanned";
inline constexpr char kActionChooseSourceFolder[] = "Choose Source Folder";
inline constexpr char kActionRevealSourceFolder[] = "Reveal Source Folder";
inline constexpr char kActionChooseDestinationFolder[] = "Choose Destination Folder";
inline constexpr char kActionRevealDestinationFolder[] = "Reveal Destination Folder";
inline constexpr char kActionChooseTempFolder[] = "Choose Temp Folder";
inline constexpr char kActionChosenDroppedFileRejected[] = "Chosen/Dropped File Rejected";
inline constexpr char kActionScannedFileRejected[] = "Scanned File Rejected";

// Screen names ("cd" of a screen view): MivoHost's settings page.
inline constexpr char kScreenSettingsTab[] = "SettingsTab";
} // namespace statistics
