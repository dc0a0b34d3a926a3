/*
 * Derives the main window's client size and the editor window's size from the plug-in's rectangle,
 * with fixed sizes when no usable one is given.
 */
#include "MainWindowSize.h"

#include "MainWindowLayout.h"

MainWindowSize mainWindowSize(const ERect* rect)
{
    MainWindowSize size;
    if (rect == nullptr || rect->right <= rect->left || rect->bottom <= rect->top) {
        size.clientWidth = kNoEditorClientWidth;
        size.clientHeight = kNoEditorClientHeight;
        size.editorWidth = kNoEditorWindowWidth;
        size.editorHeight = kNoEditorWindowHeight;
        return size;
    }
    // ERect's fields are 16 bits wide: the differences are taken in int and cannot overflow.
    size.editorWidth = rect->right - rect->left;
    size.editorHeight = rect->bottom - rect->top;
    size.clientWidth = size.editorWidth;
    // The client adds the strip above the editor: a 400 × 300 rectangle gives a 400 × 375 client.
    size.clientHeight = size.editorHeight + static_cast<int>(kMainStripHeight);
    size.hasEditorRect = true;
    return size;
}
