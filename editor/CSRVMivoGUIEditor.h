// The product's plug-in editor.
#pragma once

#include "CSRVGuiEditor.h"
#include "EditorTextReceiver.h"
#include "CFrame.h"

#include <cstdint>
#include <memory>

class BKVuRadar;
class CAboutView;
class CSRVMivoCtrlSet;
class CSRVMivoGUIContainer;
namespace mivokit {
class CSplashScreen;
}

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

    // Opens a frame of editorRect's size with the background in parentWindow, makes the radar in
    // it at (5, 30), 445 x 151 (title "Peak", visible), adds the control set's main view, hands the
    // radar to the set, marks every value index changed (so the first idle reads them all), then
    // the base's open, which ends in onOpened. false, with nothing open, when already open or when
    // the frame cannot open there.
    bool open(void* parentWindow) override;
    // Closes an open about box, the base's close (the timer stops), then the radar is taken from
    // the set and deleted, the main view leaves the frame (the set keeps it) and the frame goes.
    void close() override;
    // Asks for the factory preset list (the reply is there when the request returns), then builds
    // the preset menu.
    void onOpened() override;
    // Hands the text to the editor's receiver (EditorTextReceiver): preset lists and the selected
    // number on the GUI thread; the plug-in's pass and preset-change texts from any thread only
    // leave flags, which the control set's refresh takes.
    void onPlugInText(const std::string& text) override;
    // For a parameter's control, tells the plug-in which parameter the user takes ("PaChMs" and
    // the tag), then the base's beginEdit.
    void controlBeginEdit(mivokit::CControl* control) override;
    // Replaces the base's handling (no clipboard controls here):
    // - preset menu: the chosen entry's number (its index among the factory presets, or the user
    //   map's number for its title) becomes the selection and goes to the plug-in, followed by
    //   "GAGenMes" "PrLoad" and the title;
    // - about button at 1.0: opens the about box, then "GAGenMes" "AbSp";
    // - about box at 0.0: the box closes and the radar shows again if it was visible before and
    //   the rate overlay is not shown;
    // - any other control: its normalised value goes to the plug-in as that parameter.
    // The command tags never reach the plug-in's parameters, whatever their value (the about
    // button's release reports 0.0).
    void valueChanged(mivokit::CControl* control) override;

    // Fills the preset menu from the plug-in's lists: factory names in order, then, when there are
    // user presets, a separator and their names sorted; selects the plug-in's selected preset when
    // an entry has its number (otherwise the selection stays). Nothing without a control set or
    // a preset menu.
    void buildPresetMenu();
    // Shows the about box over the whole frame as the frame's modal view, with the radar hidden and
    // covered (the rate overlay leaves it hidden while the box is shown). When the box closes the
    // radar shows again if it was visible or hidden only by the overlay, and the overlay is gone by
    // then. Nothing without a frame or while a box is open.
    void openAbout();

    // The radar while open, or null.
    BKVuRadar* getRadar() const noexcept { return radar.get(); }
    // The about view while the about box is open, or null.
    CAboutView* getAboutView() const noexcept { return aboutView; }
    const EditorTextReceiver& getTextReceiver() const noexcept { return textReceiver; }

    // Where the radar lies in the frame, and its scale.
    static constexpr std::int32_t kRadarX = 5;
    static constexpr std::int32_t kRadarY = 30;
    static constexpr std::int32_t kRadarWidth = 445;
    static constexpr std::int32_t kRadarHeight = 151;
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

protected:
    // The frame open makes, of editorRect's size, with this editor as its editor: a kit frame
    // here; the AAX editor makes the frame the host's window needs.
    virtual mivokit::CFrame* makeFrame(const mivokit::CRect& size);

private:
    void init();
    // The about box asked to close: its modal view ends; the radar shows again as openAbout says.
    void closeAbout();
    // Sends a text to the plug-in through the controller, if any.
    void send(const std::string& text);

    std::int32_t configuration = -1;
    EditorTextReceiver textReceiver;
    std::string selectedPresetName;
    std::unique_ptr<BKVuRadar> radar;                      // while open
    mivokit::CSplashScreen* splashScreen = nullptr;        // one reference held while the box is open
    CAboutView* aboutView = nullptr;                       // held by the splash screen
    mivokit::CFrame::ModalViewSessionId modalViewId = 0;
    bool radarWasVisible = false;
};
