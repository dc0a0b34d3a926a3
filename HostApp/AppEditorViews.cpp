/*
 * Builds and tears down the window's view tree. open creates and opens the frame, then sets the
 * listener, the shared font and the drop container before anything else, because the build steps
 * read all three. buildSettingsPage and buildWhenAddedGroup put their controls straight into
 * dropContainer or the group, while buildMainStrip fills mainStrip. The group and the strip join
 * dropContainer only afterwards, so they draw over the settings views. Each control is entered in
 * `controls` under its tag, and findControl and findButton look it up there for AppEditor's rules.
 * close gives back the map, the frame and the font, and clears every pointer.
 */
#include "AppEditorViews.h"

#include "CBitmap.h"
#include "CFontDesc.h"
#include "CFrame.h"
#include "CKickTextButton.h"
#include "COnOffButton.h"
#include "COptionMenu.h"
#include "CTextLabel.h"
#include "DnDContainer.h"
#include "FileInfoField.h"
#include "MainWindowLayout.h"
#include "OpaquePage.h"

#include <initializer_list>
#include <string>

using mivokit::CBitmap;
using mivokit::CColor;
using mivokit::CPoint;
using mivokit::CRect;
using mivokit::CTextLabel;
using mivokit::CViewContainer;

namespace {

constexpr double kFontSizeInPixels = 11;
constexpr const char* kFontFamily = "Arial";

// `anchor` is the top-left corner and `size` the extent, so the layout below gives positions and
// sizes, not corners.
CRect rectAt(const CPoint& anchor, const CPoint& size)
{
    return CRect(anchor, size);
}

// The kit menu with its entries, in the shared font, centred.
mivokit::COptionMenu* newMenu(const CRect& rect, mivokit::IControlListener* listener, std::int32_t tag,
                              CBitmap* background, CBitmap* whenClicked, std::int32_t style,
                              mivokit::CFontDesc* font, std::initializer_list<const char*> entries)
{
    // The entries are added in the order given, so the first one listed is the menu's first entry.
    auto* menu = new mivokit::COptionMenu(rect, listener, tag, background, whenClicked, style);
    for (const char* entry : entries) {
        menu->addEntry(entry);
    }
    menu->setFont(font);
    menu->setFontColor(kTextColor);
    menu->setHoriAlign(mivokit::TextAlign::Centre);
    return menu;
}

} // namespace

// Held for the length of open, in the order they are loaded; the views keep references of their
// own.
struct AppEditorViews::Bitmaps {
    CBitmap* button;
    CBitmap* wideButton;
    CBitmap* switchImage;
    CBitmap* menuClicked;
    CBitmap* menu;
    CBitmap* abortButton;
};

// A tree still open when its owner goes is closed here. For a tree that was never opened, or was
// already closed, close returns at once.
AppEditorViews::~AppEditorViews()
{
    close();
}

bool AppEditorViews::open(void* parentWindow, const CRect& rect, IAppEditorState& state,
                          mivokit::IControlListener* listener, mivokit::VSTGUIEditorInterface* editor)
{
    // Opening twice is refused before anything is created, so the open tree stays as it was.
    if (frame != nullptr) {
        return false;
    }
    const double width = rect.getWidth();
    const CRect bounds(0, 0, width, rect.getHeight());
    auto* newFrame = new mivokit::CFrame(bounds, editor);
    newFrame->setTransparency(false);
    newFrame->setBackgroundColor(kWindowBackground);
    // `frame` is assigned only after the frame opens, so on failure isOpen stays false and the new
    // frame's only reference is given back.
    if (!newFrame->open(parentWindow)) {
        newFrame->forget();
        return false;
    }
    frame = newFrame;
    // listener_ and font must be set before the build steps: addPushButton, addSwitch and newMenu
    // read listener_, and the buttons and menus take `font`.
    listener_ = listener;
    font = new mivokit::CFontDesc(kFontFamily, kFontSizeInPixels);

    // dropContainer must exist before the build steps, because addLabel returns null without it
    // and addSwitch adds to it directly.
    dropContainer = new DnDContainer(bounds, &state);
    dropContainer->setTransparency(false);
    dropContainer->setBackgroundColor(kWindowBackground);

    const Bitmaps bitmaps{new CBitmap(kBitmapButton),      new CBitmap(kBitmapWideButton),
                          new CBitmap(kBitmapSwitch),      new CBitmap(kBitmapMenuClicked),
                          new CBitmap(kBitmapMenu),        new CBitmap(kBitmapAbortButton)};
    buildMainStrip(bitmaps, width);
    buildSettingsPage(bitmaps, width);
    // The views hold references of their own, so the six references taken by new are given back
    // once every view is built.
    for (CBitmap* bitmap : {bitmaps.button, bitmaps.wideButton, bitmaps.switchImage, bitmaps.menuClicked,
                            bitmaps.menu, bitmaps.abortButton}) {
        bitmap->forget();
    }

    // These are added last, the group and then the strip, so they draw over every settings view
    // already in the container.
    dropContainer->addView(whenAddedGroup);
    dropContainer->addView(mainStrip);
    frame->addView(dropContainer);
    return true;
}

void AppEditorViews::buildMainStrip(const Bitmaps& bitmaps, double width)
{
    mainStrip = new OpaquePage(CRect(0, 0, width, kMainStripHeight), kWindowBackground);

    addPushButton(*mainStrip, kTagChooseFiles, {220, 10}, kButtonSize, bitmaps.button, "Choose");
    // 5 pixels right of Choose.
    addPushButton(*mainStrip, kTagSettings, {335, 10}, kButtonSize, bitmaps.button, "Settings");
    CKickTextButton* analyze =
        addPushButton(*mainStrip, kTagAnalyze, {30, 40}, kWideButtonSize, bitmaps.wideButton, "Analyze");
    // Disabled until AppEditor finds a loaded file group (updateActionLabels).
    analyze->setEnabled(false);
    // In Analyze's place: only one of the two shows, by the mode.
    addPushButton(*mainStrip, kTagStartWatching, {30, 40}, kWideButtonSize, bitmaps.wideButton, "Start Watching")
        ->setVisible(false);

    // Beside Start Watching: Analyze's rectangle moved right by the wide bitmap's width less 15
    // (135) and down by 2, and narrowed by 30 on each side.
    CRect watchingRect = analyze->getViewSize();
    watchingRect.offset(kWideButtonSize.x - 15, 2);
    watchingRect.left += 30;
    watchingRect.right -= 30;
    watchingLabel = new CTextLabel(watchingRect, "Watching ...");
    watchingLabel->setTransparency(true);
    // A copy of the shared font, so making it italic leaves the buttons' font upright.
    auto italic = mivokit::makeOwned<mivokit::CFontDesc>(*font);
    italic->setStyle(font->getStyle() | mivokit::kItalicFace);
    watchingLabel->setFont(italic.get());
    watchingLabel->setFontColor(kWatchingTextColor);
    watchingLabel->setVisible(false);
    mainStrip->addView(watchingLabel);

    addPushButton(*mainStrip, kTagAnalyzeAndProcess, {274, 40}, kWideButtonSize, bitmaps.wideButton,
                  "Analyze & Process")
        ->setEnabled(false);
    addPushButton(*mainStrip, kTagAbort, {192, 40}, kAbortButtonSize, bitmaps.abortButton, "Abort")
        ->setVisible(false);

    // Written by the program only, in the window's font: a message too long for it shows its first
    // words and a cue, and a click on it shows the whole message.
    auto* fileInfo = new FileInfoField(CRect(10, 10, 215, 31), listener_, kTagFileInfo);
    fileInfo->setFont(font);
    fileInfo->setFontColor(kTextColor);
    fileInfo->setTextInset(CPoint(4, 0));
    fileInfo->setBackColor(kFileInfoBackground);
    mainStrip->addView(fileInfo);
    // applyFileInfo finds this field under kTagFileInfo and writes its text only if it casts to
    // CTextLabel.
    registerControl(kTagFileInfo, fileInfo);
}

void AppEditorViews::buildSettingsPage(const Bitmaps& bitmaps, double width)
{
    // Where Settings lies on the main page.
    addPushButton(*dropContainer, kTagBack, {335, 10}, kButtonSize, bitmaps.button, "Back");
    addLabel(CRect(30, 50, 180, 71), "Watch Folder Mode");
    addLabel(CRect(250, 50, 300, 71), "Enable");
    addSwitch(kTagWatchMode, {320, 52}, bitmaps.switchImage);

    buildWhenAddedGroup(bitmaps, width);

    // Each Reveal button lies 10 pixels right of its Choose button.
    addLabel(CRect(30, 85, 150, 106), "Source Folder:");
    // The path labels, destLabel and the other labels kept here stay reachable through the
    // members, not through `controls`. updateDestinationControls recolours destLabel and
    // destPathText.
    sourcePathText = addPathLabel(CRect(50, 111, 430, 132));
    addPushButton(*dropContainer, kTagChooseSource, {200, 85}, kButtonSize, bitmaps.button, "Choose");
    addPushButton(*dropContainer, kTagRevealSource, {320, 85}, kButtonSize, bitmaps.button, "Reveal in Explorer");

    destLabel = addLabel(CRect(30, 145, 150, 166), "Destination Folder:");
    destPathText = addPathLabel(CRect(50, 171, 430, 192));
    addPushButton(*dropContainer, kTagChooseDestination, {200, 145}, kButtonSize, bitmaps.button, "Choose");
    addPushButton(*dropContainer, kTagRevealDestination, {320, 145}, kButtonSize, bitmaps.button,
                  "Reveal in Explorer");
    sameAsSourceLabel = addLabel(CRect(50, 197, 200, 218), "Same as source file location");
    addSwitch(kTagSameAsSource, {210, 199}, bitmaps.switchImage);

    addLabel(CRect(30, 225, 150, 246), "Temp Folder:");
    tempPathText = addPathLabel(CRect(50, 251, 430, 272));
    addPushButton(*dropContainer, kTagChooseTemp, {200, 225}, kButtonSize, bitmaps.button, "Choose");

    addLabel(CRect(30, 285, 240, 306), "If file exists in destination folder");
    auto* ifFileExists =
        newMenu(rectAt({200, 285}, kMenuSize), listener_, kTagIfFileExists, bitmaps.menu, bitmaps.menuClicked,
                mivokit::CParamDisplay::kCenteredTextStyle, font, {"Overwrite", "Rename", "Abort"});
    dropContainer->addView(ifFileExists);
    registerControl(kTagIfFileExists, ifFileExists);

    deleteSourceLabel = addLabel(CRect(30, 316, 240, 337), "Delete source file when processed");
    // Every switch goes into dropContainer through addSwitch, whatever page it belongs to.
    addSwitch(kTagDeleteSource, {260, 318}, bitmaps.switchImage);
    addLabel(CRect(30, 342, 240, 363), "Add loudness descriptors to file name");
    addSwitch(kTagAddDescriptors, {260, 344}, bitmaps.switchImage);
    addLabel(CRect(30, 368, 240, 389), "Add warning to file name");
    addSwitch(kTagAddWarning, {260, 370}, bitmaps.switchImage);
    addLabel(CRect(30, 394, 240, 415), "Update BWF metadata of processed files");
    addSwitch(kTagUpdateBwf, {260, 396}, bitmaps.switchImage);
    addLabel(CRect(30, 420, 240, 441), "Application window always on top");
    addSwitch(kTagAlwaysOnTop, {260, 422}, bitmaps.switchImage);
}

void AppEditorViews::buildWhenAddedGroup(const Bitmaps& bitmaps, double width)
{
    whenAddedGroup = new OpaquePage(CRect(0, 80, width, 145), kWindowBackground);
    // Made like every other label, then moved into the group.
    CTextLabel* label = addLabel(CRect(50, 5, 250, 26), "When file is added:");
    // addLabel only adds to dropContainer, so the label is taken out of it and added to the group,
    // whose rectangle places it on the page.
    dropContainer->removeView(label, false);
    whenAddedGroup->addView(label);

    // The menu draws no text of its own: this label over it shows the chosen action (AppEditor
    // writes it), and passes the clicks through to the menu.
    const CRect menuRect = rectAt({200, 5}, kMenuSize);
    whenAddedText = new CTextLabel(menuRect, "Do Nothing");
    whenAddedText->setTransparency(true);
    whenAddedText->setHoriAlign(mivokit::TextAlign::Centre);
    whenAddedText->setFont(font);
    whenAddedText->setFontColor(kTextColor);
    whenAddedGroup->addView(whenAddedText);

    auto* whenAdded = newMenu(menuRect, listener_, kTagWhenAdded, bitmaps.menu, bitmaps.menuClicked,
                              mivokit::CParamDisplay::kCenteredTextStyle | mivokit::CParamDisplay::kNoTextStyle,
                              font, {"Do Nothing", "Analyze", "Analyze && Process"});
    // Inserted before whenAddedText, so the label is drawn over the menu, as the comment above
    // requires.
    whenAddedGroup->addView(whenAdded, whenAddedText);
    registerControl(kTagWhenAdded, whenAdded);
}

CKickTextButton* AppEditorViews::addPushButton(CViewContainer& parent, std::int32_t tag, const CPoint& anchor,
                                               const CPoint& size, CBitmap* bitmap, const char* text)
{
    // The button reports clicks to listener_ under `tag`. Registering it replaces any control
    // already under that tag.
    auto* button = new CKickTextButton(rectAt(anchor, size), listener_, tag, bitmap, text);
    button->setFont(font);
    button->setFontColor(kTextColor);
    parent.addView(button);
    registerControl(tag, button);
    return button;
}

void AppEditorViews::addSwitch(std::int32_t tag, const CPoint& anchor, CBitmap* bitmap)
{
    auto* button = new mivokit::COnOffButton(rectAt(anchor, kSwitchSize), listener_, tag, bitmap);
    // Switches take focus; push buttons and labels are left at the kit's default.
    button->setWantsFocus(true);
    dropContainer->addView(button);
    registerControl(tag, button);
}

CTextLabel* AppEditorViews::addPathLabel(const CRect& rect)
{
    // Shown until the settings are applied.
    CTextLabel* label = addLabel(rect, "Dummy text");
    label->setFontColor(kPathTextColor);
    return label;
}

CTextLabel* AppEditorViews::addLabel(const CRect& rect, const char* text)
{
    // Null while the tree is closed: dropContainer is cleared by close and set only in open.
    if (text == nullptr || dropContainer == nullptr) {
        return nullptr;
    }
    auto* label = new CTextLabel(rect, text);
    // Each label gets a font object of its own rather than the shared `font`.
    const auto ownFont = mivokit::makeOwned<mivokit::CFontDesc>(kFontFamily, kFontSizeInPixels);
    label->setFont(ownFont.get());
    label->setFontColor(kTextColor);
    label->setHoriAlign(mivokit::TextAlign::Left);
    dropContainer->addView(label);
    return label;
}

void AppEditorViews::registerControl(std::int32_t tag, mivokit::CControl* control)
{
    if (control == nullptr) {
        // Erasing gives back the map's reference to the control that was under the tag. An unknown
        // tag is left as it is.
        controls.erase(tag);
        return;
    }
    controls[tag] = mivokit::SharedPointer<mivokit::CControl>(control);
}

mivokit::CControl* AppEditorViews::findControl(std::int32_t tag) const
{
    const auto entry = controls.find(tag);
    // Null for a tag never registered, and for every tag once close has cleared the map.
    return entry != controls.end() ? entry->second.get() : nullptr;
}

CKickTextButton* AppEditorViews::findButton(std::int32_t tag) const
{
    // The cast makes switches, menus and the file-information field come back as null here.
    return dynamic_cast<CKickTextButton*>(findControl(tag));
}

void AppEditorViews::close()
{
    // Calling this when not open, or a second time, does nothing, because `frame` is null.
    if (frame == nullptr) {
        return;
    }
    // The map's references are given back first, so no control is still held once the frame
    // releases its views.
    controls.clear();
    frame->close();
    // The frame goes with its last reference, and with it every view it holds.
    frame->forget();
    frame = nullptr;
    // Gives back the reference made in open. Views that took the font keep their own until they
    // go.
    font->forget();
    font = nullptr;
    // These pointed at views owned by the tree, which went with the frame, so they are only
    // cleared, not released.
    dropContainer = nullptr;
    mainStrip = nullptr;
    whenAddedGroup = nullptr;
    sourcePathText = destPathText = destLabel = tempPathText = nullptr;
    sameAsSourceLabel = deleteSourceLabel = watchingLabel = whenAddedText = nullptr;
    listener_ = nullptr;
}
