// The sizes of MivoHost's main window and of the plug-in editor's window inside it, from the
// rectangle the plug-in hands out with effEditGetRect.
#pragma once

#include "AEffect.h"

// Pixels of the window system.
struct MainWindowSize
{
    // The main window's client area.
    int clientWidth = 0;
    int clientHeight = 0;
    // The plug-in editor's window at (0, kMainStripHeight); meaningful only with hasEditorRect.
    int editorWidth = 0;
    int editorHeight = 0;
    // The plug-in handed out a rectangle with an area: the content and the editor are opened.
    bool hasEditorRect = false;
};

// The main window's client size when the plug-in hands out no rectangle.
inline constexpr int kNoEditorClientWidth = 240;
inline constexpr int kNoEditorClientHeight = 120;
// Where the plug-in editor's window lies in the main window, and its size when no rectangle came.
inline constexpr int kEditorWindowX = 0;
inline constexpr int kEditorWindowY = 75;
inline constexpr int kNoEditorWindowWidth = 100;
inline constexpr int kNoEditorWindowHeight = 200;

// With a rectangle {top, left, bottom, right}: client (right − left) × (bottom + 75 − top), the
// editor's window (right − left) × (bottom − top). Without one, or with one of no area (right ≤ left
// or bottom ≤ top, which no window can have): 240 × 120 and hasEditorRect false.
MainWindowSize mainWindowSize(const ERect* rect);
