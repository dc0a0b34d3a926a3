// The product's plug-in editor.
#pragma once

#include "CSRVGuiEditor.h"

#include <cstdint>
#include <memory>

class CSRVMivoCtrlSet;
class CSRVMivoGUIContainer;

// The editor of the loudness plug-in, 454 x 375 pixels (the size of background bitmap 500): the
// loudness radar above, the two pass-status lamps with their titles, the settings panel with the
// preset menu and the parameters, and the strip with the about button at the bottom. Its views
// belong to its control set (CSRVMivoCtrlSet), made once by createControlSet and kept while the
// editor opens and closes; what each value of the plug-in changes in them is the set's setValue.
//
// Every product editor of the process (one per plug-in instance) shares one CSRVMivoGUIContainer
// with the product's bitmaps and layout: the first editor makes and loads it, the last one deletes
// it. The idle tick is 20 ms.
//
// The VST 2.4 build's editor is CSRVMivoGUIEditorVST; the AAX editor derives from this class too.
// GUI thread only (all editors of a process on one GUI thread).
class CSRVMivoGUIEditor : public CSRVGuiEditor
{
public:
    // The product's idle tick.
    static constexpr std::int32_t kIdlePeriodMs = 20;
    static constexpr std::int32_t kBackgroundBitmapId = 500;

#if MIVO_EDITOR_VST2
    // The VST 2.4 editor of effect (not owned; outlives the editor), over its own controller.
    explicit CSRVMivoGUIEditor(CSRVAudioPlugInVST2* effect);
#endif
    // An editor with the controller handed in (the AAX editor's, or a test's; may be null).
    CSRVMivoGUIEditor(CSRVGuiEditorEffect* effect, std::unique_ptr<Sorvin::ISRVSDKController> controller);
    // Closes when open, destroys the control sets, deletes the parameter info, and the last editor
    // of the process deletes the shared container.
    ~CSRVMivoGUIEditor() override;

    // Called once after construction (the effect passes 0): keeps the configuration, makes the
    // editor's parameter info for it and the control set with every view, under key 0, as the
    // active set. When a set exists already, nothing changes.
    virtual void createControlSet(std::int32_t configuration);
    // Deletes every control set and clears the active one.
    virtual void destroyControlSets();
    // Takes bitmap 500 again as the background and editorRect from its size; without it, an empty
    // editorRect.
    void updateBackground() override;

    // Opens a frame of editorRect's size with the background in parentWindow, adds the control
    // set's main view, marks every value index changed (so the first idle reads them all), then the
    // base's open. false, with nothing open, when already open or when the frame cannot open there.
    bool open(void* parentWindow) override;
    // The base's close (the timer stops), then the main view leaves the frame (the set keeps it)
    // and the frame goes.
    void close() override;
    // The base's idle, then the control set's refresh.
    void idle() override;
    // Only while open with a control set: the control registered under index, if any, takes the
    // value (normalised) and redraws; then the control set's setValue.
    void setParameter(std::int32_t index, float value) override;

    // The active control set, or null.
    CSRVMivoCtrlSet* getControlSet() const noexcept;
    // -1 until createControlSet.
    std::int32_t getConfiguration() const noexcept { return configuration; }
    const CSRVMivoParamInfo* getParamInfo() const noexcept { return paramInfo.get(); }

    // The container the product editors share, or null while none exists.
    static CSRVMivoGUIContainer* getSharedContainer() noexcept;
    // Product editors alive in this library.
    static int getLiveEditorCount() noexcept;

private:
    void init();

    std::int32_t configuration = -1;
};
