// The view tree of MivoHost's main window, as AppEditor::open builds it: the main page's strip
// over the settings page, in one drop container that fills the frame.
#pragma once

#include "CRect.h"
#include "ReferenceCounted.h"

#include <cstdint>
#include <map>

namespace mivokit {
class CBitmap;
class CControl;
class CFontDesc;
class CFrame;
class CTextLabel;
class CViewContainer;
class IControlListener;
class VSTGUIEditorInterface;
} // namespace mivokit

class CKickTextButton;
class DnDContainer;
class IAppEditorState;

// Drawing order (later over earlier): the frame; `dropContainer`, as large as the frame, holding
// the settings page's views, then `whenAddedGroup`, then `mainStrip`. Both pages are opaque black
// OpaquePages, so the strip (0, 0, W, 75) covers the settings page under it, for the eye and the
// mouse alike, and the plug-in editor's window, which lies at (0, 75) over the frame, covers the
// rest; the settings page shows while both are hidden. In manual mode `whenAddedGroup`
// (0, 80, W, 145) covers the source-folder rows in the same way.
//
// At creation Analyze and Analyze & Process are disabled; Start Watching, "Watching ..." and Abort
// are hidden; every other view is visible and enabled. What shows, hides, enables and disables
// them afterwards is AppEditor's.
//
// The bitmaps are found by resource id: MivoHost registers its own (registerHostBitmaps) before
// the window opens. The controls report to `listener`; the drop container asks `state`.
//
// The view tree owns the views. The pointers below are set by open and cleared by close; the
// labels and containers stay valid while the tree is open, and so do the controls in `controls`,
// each of which the map holds a reference to.
// GUI thread only.
class AppEditorViews
{
public:
    AppEditorViews() = default;
    ~AppEditorViews();
    AppEditorViews(const AppEditorViews&) = delete;
    AppEditorViews& operator=(const AppEditorViews&) = delete;

    // Builds the tree over `rect` (the plug-in editor's rectangle made 75 pixels taller; W is its
    // width) in a frame opened in `parentWindow`. False, with nothing kept, when the tree is already
    // open or the frame cannot be opened there. `state` and `listener` must outlive the tree;
    // `editor` (may be null) is the frame's editor.
    bool open(void* parentWindow, const mivokit::CRect& rect, IAppEditorState& state,
              mivokit::IControlListener* listener, mivokit::VSTGUIEditorInterface* editor = nullptr);
    // Releases every view and the frame. Nothing when not open.
    void close();
    bool isOpen() const noexcept { return frame != nullptr; }

    // Enters `control` under `tag`, holding a reference to it; a control already under the tag is
    // given back and replaced. Null removes the entry.
    void registerControl(std::int32_t tag, mivokit::CControl* control);
    // The control under `tag`, or null.
    mivokit::CControl* findControl(std::int32_t tag) const;
    // The push button under `tag`, or null (also when the tag holds another kind of control).
    CKickTextButton* findButton(std::int32_t tag) const;
    // A left-aligned label with the UTF-8 text, in its own Arial 11 and kTextColor, added to
    // `dropContainer`; null for a null text or while the tree is not open.
    mivokit::CTextLabel* addLabel(const mivokit::CRect& rect, const char* text);

    mivokit::CFrame* frame = nullptr;
    // Arial 11, shared by the buttons, the menus, `whenAddedText` and the file-information field.
    mivokit::CFontDesc* font = nullptr;

    DnDContainer* dropContainer = nullptr;
    mivokit::CViewContainer* mainStrip = nullptr;
    mivokit::CViewContainer* whenAddedGroup = nullptr;

    mivokit::CTextLabel* sourcePathText = nullptr;
    mivokit::CTextLabel* destPathText = nullptr;
    mivokit::CTextLabel* destLabel = nullptr;
    mivokit::CTextLabel* tempPathText = nullptr;
    mivokit::CTextLabel* sameAsSourceLabel = nullptr;
    mivokit::CTextLabel* deleteSourceLabel = nullptr;
    mivokit::CTextLabel* watchingLabel = nullptr;
    mivokit::CTextLabel* whenAddedText = nullptr;

    std::map<std::int32_t, mivokit::SharedPointer<mivokit::CControl>> controls;

private:
    // What building the tree needs besides the tree itself.
    struct Bitmaps;

    void buildMainStrip(const Bitmaps& bitmaps, double width);
    void buildSettingsPage(const Bitmaps& bitmaps, double width);
    void buildWhenAddedGroup(const Bitmaps& bitmaps, double width);

    // A push button at `anchor` of `size`, with the shared font and kTextColor, added to `parent`
    // and registered.
    CKickTextButton* addPushButton(mivokit::CViewContainer& parent, std::int32_t tag, const mivokit::CPoint& anchor,
                                   const mivokit::CPoint& size, mivokit::CBitmap* bitmap, const char* text);
    // An on/off button at `anchor`, added to `dropContainer` and registered.
    void addSwitch(std::int32_t tag, const mivokit::CPoint& anchor, mivokit::CBitmap* bitmap);
    // A folder path label in kPathTextColor.
    mivokit::CTextLabel* addPathLabel(const mivokit::CRect& rect);

    mivokit::IControlListener* listener_ = nullptr;
};
