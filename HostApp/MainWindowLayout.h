// The numbers MivoHost's main window is built from: the tags of its controls, the ids of its
// bitmaps, and its colours.
#pragma once

#include "CColor.h"
#include "CPoint.h"

#include <cstdint>

// Tags of the controls (AppEditor::valueChanged acts on them). 14 and 18 are not used.
enum MainWindowTag : std::int32_t
{
    kTagChooseFiles = 0,      // push button "Choose" on the main page
    kTagSettings = 1,         // push button "Settings"
    kTagAnalyze = 2,          // push button "Analyze" / "Auto Analyze"
    kTagAnalyzeAndProcess = 3, // push button "Analyze & Process" / "Auto Analyze & Process"
    kTagFileInfo = 4,         // the file-information field
    kTagAbort = 5,            // push button "Abort"
    kTagBack = 6,             // push button "Back" on the settings page
    kTagWatchMode = 7,        // on/off: watch folder mode
    kTagChooseSource = 8,
    kTagRevealSource = 9,
    kTagChooseDestination = 10,
    kTagRevealDestination = 11,
    kTagSameAsSource = 12,    // on/off
    kTagChooseTemp = 13,
    kTagDeleteSource = 15,    // on/off
    kTagIfFileExists = 16,    // menu: "Overwrite", "Rename", "Abort"
    kTagWhenAdded = 17,       // menu: "Do Nothing", "Analyze", "Analyze && Process"
    kTagAlwaysOnTop = 19,     // on/off
    kTagAddDescriptors = 20,  // on/off
    kTagAddWarning = 21,      // on/off
    kTagUpdateBwf = 22,       // on/off
    kTagStartWatching = 23,   // push button "Start Watching" / "Stop Watching"
};

// MivoHost's bitmaps (resources/embedded/HostBitmaps.h). Push-button bitmaps hold the normal image
// over the pressed one; the switch's the off image over the on one.
enum MainWindowBitmap : std::int32_t
{
    kBitmapMenu = 201,          // 150 x 21: the menus
    kBitmapMenuClicked = 202,   // 150 x 21: a menu while its list is open
    kBitmapButton = 204,        // 110 x 42: the narrow push buttons
    kBitmapSwitch = 206,        // 17 x 34: the on/off buttons
    kBitmapWideButton = 207,    // 150 x 42: the action buttons and Start Watching
    kBitmapWideButtonRunning = 209, // 150 x 21: an action button while its job runs
    kBitmapAbortButton = 210,   // 71 x 42: Abort
};

// Sizes in kit pixels: a push button is its bitmap's width by half its height.
inline constexpr mivokit::CPoint kButtonSize{110, 21};
inline constexpr mivokit::CPoint kWideButtonSize{150, 21};
inline constexpr mivokit::CPoint kAbortButtonSize{71, 21};
inline constexpr mivokit::CPoint kSwitchSize{17, 17};
inline constexpr mivokit::CPoint kMenuSize{150, 21};

// The height of the main page's strip over the plug-in editor's window.
inline constexpr double kMainStripHeight = 75;

inline constexpr mivokit::CColor kWindowBackground{0, 0, 0, 255};
// Buttons, menus and labels.
inline constexpr mivokit::CColor kTextColor{214, 214, 214, 255};
// The folder paths on the settings page.
inline constexpr mivokit::CColor kPathTextColor{150, 150, 150, 255};
// The destination's label and path while the destination is not used.
inline constexpr mivokit::CColor kUnusedTextColor{100, 100, 100, 255};
inline constexpr mivokit::CColor kWatchingTextColor{50, 255, 50, 255};
inline constexpr mivokit::CColor kFileInfoBackground{40, 40, 40, 255};
