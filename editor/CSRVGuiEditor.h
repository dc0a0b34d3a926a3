#pragma once

#include "CRect.h"
#include "CSRVGuiEditorBase.h"
#include "EditorTimer.h"
#include "IControlListener.h"
#include "ISRVSDKController.h"
#include "PluginStateDocument.h"
#include "ValueIndexBase.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

class CSRVAudioPlugInVST2;
class CSRVCtrlSetInterface;
class CSRVMivoParamInfo;
namespace mivokit
{
class CBitmap;
class CControl;
} // namespace mivokit
namespace mivodesktop
{
class IClipboard;
} // namespace mivodesktop

// The value indices the editor tracks: parameters and status values, 0 to 22 in the VST 2.4
// build; in the AAX build every index is one higher, so 24 slots (0 to 23) cover them.
inline constexpr std::int32_t kEditorValueCount = kValueIndexBase + 23;
// The controls of the framework's clipboard copy and paste of the state document.
inline constexpr std::int32_t kCopyStateTag = 2000;
inline constexpr std::int32_t kPasteStateTag = 2001;

// The framework's plug-in editor base: the listener of every control the editor makes, the owner
// of the controller (its only road to the plug-in), and the hand-off of value changes from the
// plug-in to the GUI thread. The plug-in marks value indices as changed from any thread
// (markValueChanged); the editor reads the marked values through the controller on its idle tick,
// which the host's idle calls drive, and its own EditorTimer (100 ms) in the frame's timer service
// besides. On X a plug-in's frame has no loop of its own: its timers fire only while the host's idle
// call pumps it, and a tick there is not a second idle. It also offers zoom, the
// host-window resize, the clipboard copy and paste of the state document, and the mapping between
// normalised and plain parameter values. A product derives from it and sets editorRect, the
// background bitmap and the parameter info.
//
// Threads: markValueChanged from any thread (two atomic stores, no lock, no allocation); every
// other call on the host's GUI thread.
class CSRVGuiEditor : public CSRVGuiEditorBase, public mivokit::IControlListener
{
public:
#if MIVO_EDITOR_VST2
    // The VST 2.4 editor of effect (not owned, outlives the editor), with its own controller over
    // that effect.
    CSRVGuiEditor(CSRVAudioPlugInVST2* effect, std::int32_t valueCount);
#endif
    // An editor for effect (may be null; registered with it in the VST 2.4 build) with a controller
    // handed in (the AAX editor's, or a test's; may be null: the editor then reads and sends
    // nothing). valueCount >= 0.
    CSRVGuiEditor(CSRVGuiEditorEffect* effect, std::int32_t valueCount,
                  std::unique_ptr<Sorvin::ISRVSDKController> controller);
    // Stops the timer; deletes the parameter info and the controller. The control sets in the map
    // belong to the product.
    ~CSRVGuiEditor() override;

    // ---- Editor slots ----

    // *rect = &editorRect; true.
    bool getRect(ERect** rect) override;
    // The product makes its frame first. Sets the open flag, keeps the parent window, starts the
    // timer, calls onOpened; true.
    bool open(void* parentWindow) override;
    // Stops the timer and clears the open flag (the parent window is kept). The product closes
    // its frame afterwards: the timer lives in the frame's timer service.
    void close() override;
    // The open flag.
    bool isOpen() const override { return openFlag; }
    // Reads every value marked since the last read through the controller and hands it to
    // setParameter, in ascending index order; then pumps the open frame (the kit's idle). Marks
    // that land while it reads are read on the next idle. The editor's timer ticks that fire in
    // that pump do not idle the editor again.
    void idle() override;
    // Inside idle (the base's part, which pumps the frame).
    bool isIdling() const noexcept { return idling; }

    // A value to show; empty here.
    virtual void setParameter(std::int32_t index, float value);
    void onPlugInText(const std::string& text) override;
    void onPlugInNotify(int first, int second) override;
    // A document whose PluginInfo Action is "Clipboard" goes to the clipboard as XML text; every
    // other document, and any without PluginInfo, is ignored.
    void onStateDocument(const PluginStateDocument& document) override;
    // 0 <= index < value count: the index is marked for the next idle. Others are ignored. Any
    // thread; lock-free.
    void markValueChanged(int index) override;
    // Called at the end of open; empty here.
    virtual void onOpened();

    // Through the parameter info's descriptor of index; the value unchanged without parameter
    // info or descriptor.
    virtual double normalisedToPlain(std::int32_t index, double value);
    virtual double plainToNormalised(std::int32_t index, double value);

    // The frame's zoom factor, 0 without a frame.
    virtual double getZoom();
    // Stores the largest zoom; a frame zoomed further is zoomed back to it.
    virtual void setMaxZoom(float zoom);
    // Zooms the frame to zoom and resizes the editor to the background bitmap times zoom. Nothing
    // happens above the largest zoom, without frame or background bitmap, or for a factor the
    // frame refuses (not a finite number above 0); a resize that fails puts the old zoom back.
    virtual void setZoom(float zoom);
    // The product's background for the current state.
    virtual void updateBackground() = 0;

    // Sets the frame to the rectangle's size, stores the rectangle in editorRect (each edge
    // truncated and held inside 16 bits) and, with a controller, asks the host to size its window
    // (VST 2.4: the effect's sizeWindow). false without a frame.
    virtual bool resizeEditor(const mivokit::CRect& rect);

    // The timer service the editor timer runs in: the open frame's, else none.
    virtual mivokit::ITimerService* getTimerService();

    // ---- Control listener ----

    // Tag 2000 asks the plug-in for its state document for the clipboard; tag 2001 pastes the
    // clipboard's document into the plug-in; a parameter tag sends the control's normalised value
    // as that parameter. Any other tag (the product's commands, status values) is not sent.
    void valueChanged(mivokit::CControl* control) override;
    // The controller's beginEdit / endEdit with the control's tag.
    void controlBeginEdit(mivokit::CControl* control) override;
    void controlEndEdit(mivokit::CControl* control) override;

    // ---- Set-up and state ----

    // The clipboard for copy and paste (not owned; null: copy and paste do nothing, as when the
    // clipboard cannot be opened).
    void setClipboard(mivodesktop::IClipboard* newClipboard) noexcept { clipboard = newClipboard; }
    Sorvin::ISRVSDKController* getController() const noexcept { return controller.get(); }
    EditorTimer& getEditorTimer() noexcept { return editorTimer; }
    std::int32_t getValueCount() const noexcept { return valueCount; }
    const ERect& getEditorRect() const noexcept { return editorRect; }
    float getMaxZoom() const noexcept { return maxZoom; }

protected:
    // Takes the copy of the parameter descriptors the mapping uses (the product's).
    void setParamInfo(std::unique_ptr<CSRVMivoParamInfo> info);
    // Whether tag is one of the controller's parameter indices.
    bool isParameterTag(std::int32_t tag);
    // Parses the clipboard's text as a state document and hands it to the plug-in; a text that
    // does not parse, or a document the plug-in refuses, is dropped.
    void pasteStateDocument();

    std::unique_ptr<CSRVMivoParamInfo> paramInfo;           // null until the product sets it
    bool openFlag = false;                                   // between open and close
    ERect editorRect{};                                      // the editor's size, as getRect hands it out
    std::int32_t valueCount;                                 // value indices tracked: 0 to valueCount - 1
    float maxZoom = 2.0f;                                    // largest zoom factor
    std::unique_ptr<Sorvin::ISRVSDKController> controller;   // may be null
    std::map<int, CSRVCtrlSetInterface*> controlSets;        // the product's control sets, by key
    CSRVCtrlSetInterface* activeControlSet = nullptr;        // key 0 once the product made it
    mivokit::CBitmap* backgroundBitmap = nullptr;            // not owned; sizes the zoom
    mivodesktop::IClipboard* clipboard = nullptr;            // not owned

private:
    void init();

    CSRVGuiEditorEffect* hostEffect; // not owned, may be null
    // A mark stores its index's flag first (release), then anyValueChanged; idle exchanges
    // anyValueChanged before it scans and each flag as it reads it. So a flag set after the scan
    // passed its index always comes with an anyValueChanged set after idle cleared it.
    std::atomic<bool> anyValueChanged{true};
    std::unique_ptr<std::atomic<bool>[]> changedFlags; // one per value index
    EditorTimer editorTimer{100, this};
    bool idling = false; // inside idle
};
