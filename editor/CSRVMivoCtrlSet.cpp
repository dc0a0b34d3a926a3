/*
 * Builds the product's control set. The set is a transparent main view the size of the background
 * bitmap. It holds a two-column settings panel of name labels, sliders and menus, plus two titles,
 * two status lamps, a strip and an about button. Each view takes its place from the container's
 * layout table (the main view sits at the origin) and its size from its bitmap, with fixed sizes
 * when a bitmap is missing. Controls are registered under their value index or command tag and
 * send to the listener handed in; labels, the strip and the about picture are only kept. The
 * constructor builds everything before it pushes the parameter defaults.
 */
#include "CSRVMivoCtrlSet.h"

#include "BKOptionMenu.h"
#include "BKTextLabel.h"
#include "BKVuRadar.h"
#include "CHorizontalSliderWithText.h"
#include "CSRVMivoGUIContainer.h"
#include "CSRVMivoParamInfo.h"
#include "EditorCommandTags.h"
#include "ParamDescriptor.h"
#include "ProductParameters.h"
#include "ProductStatusValues.h"

#include "CBitmap.h"
#include "CKickButton.h"
#include "CMovieBitmap.h"
#include "COptionMenu.h"
#include "CTextLabel.h"
#include "CViewContainer.h"

#include <string>

using mivokit::CCoord;
using mivokit::CRect;

namespace {

// Entries of the layout table (CSRVMivoGUIContainer).
enum LayoutEntry : std::int32_t {
    kFirstNameColumn = 2,
    kFirstControlColumn = 3,
    kSecondNameColumn = 4,
    kSecondControlColumn = 5,
    kRowStep = 6,
    kSettingsPanel = 7,
    kStrip = 8,
    kAboutButton = 9,
    kLeftTitle = 10,
    kRightTitle = 11,
    kAnalysisLamp = 12,
    kCorrectionLamp = 13,
};

// Bitmaps (CSRVMivoGUIContainer).
enum BitmapId : std::int32_t {
    kSliderBitmap = 100,
    kMenuBitmap = 101,
    kMenuClickedBitmap = 102,
    kLampBitmap = 104,
    kBackgroundBitmap = 500,
    kStripBitmap = 603,
    kAboutButtonBitmap = 604,
};

// Sizes the layout relies on, used when a bitmap is missing: the view is then placed as usual
// and only lacks its picture.
struct PixelSize {
    CCoord width;
    CCoord height;
};
constexpr PixelSize kEditorSize{454, 375};
constexpr PixelSize kControlSize{110, 21};
constexpr PixelSize kLampSize{25, 25};
constexpr PixelSize kStripSize{190, 16};
constexpr PixelSize kAboutButtonSize{112, 16};
// Stacked images: four lamp frames, two about-button states.
constexpr CCoord kLampFrames = 4;
constexpr CCoord kAboutButtonStates = 2;

// The menu bitmap's last 14 pixels hold its arrow, set off by a groove: a menu's text is centred
// in the part before it.
constexpr CCoord kMenuArrowPartPx = 14;

constexpr std::int32_t kColumnCount = 2;
constexpr std::int32_t kTitleFontSizePx = 16;
constexpr mivokit::CColor kNameLabelColour{128, 128, 128, 255};
constexpr mivokit::CColor kTitleShadowColour{255, 255, 255, 0};
constexpr mivokit::CColor kValueBarColour{30, 255, 176, 65};
// Where the value bar and its text sit inside a slider: left, top, right, bottom.
constexpr std::int32_t kValueInsets[4] = {1, 2, 1, 1};
// "Disregard" is shown only at the very end of the range.
constexpr float kDisregardThreshold = 0.0f;
constexpr char kDisregardText[] = "Disregard";

// Option-menu styles (CParamDisplay bits): the preset menu and the channel-order menu leave their
// text to the label laid over them; the profile menu centres its own.
constexpr std::int32_t kPresetMenuStyle = mivokit::CParamDisplay::kNoTextStyle;                  // 8
constexpr std::int32_t kChannelOrderMenuStyle =
    mivokit::CParamDisplay::kCenteredTextStyle | mivokit::CParamDisplay::kNoTextStyle;          // 520
constexpr std::int32_t kProfileMenuStyle = mivokit::CParamDisplay::kCenteredTextStyle;          // 512

// UI texts (UITextTable).
enum UiText : std::int32_t {
    kTargetText = 0,
    kSMaxText = 1,
    kMaxBoostText = 2,
    kMaxReductionText = 3,
    kTruePeakThresholdText = 4,
    kTruePeakProfileText = 5,
    kChannelOrderText = 7,
    kPresetText = 8,
    kSourceText = 10,
    kProcessText = 11,
};

constexpr char kPresetLabelStart[] = "-";
// Wide characters, so that the label's first look is as wide as a channel-order name.
constexpr char kChannelOrderLabelStart[] = "jjjjj";

// Uses the bitmap's own size when the container has it, else fallback, so a missing image moves
// nothing in the layout.
PixelSize bitmapSize(const CSRVMivoGUIContainer& container, std::int32_t id, PixelSize fallback)
{
    const mivokit::CBitmap* bitmap = container.findBitmap(id);
    return bitmap != nullptr ? PixelSize{bitmap->getWidth(), bitmap->getHeight()} : fallback;
}

// A layout entry holds origin and size, while the rectangle wants edges: x 10 with width 110 gives
// left 10 and right 120.
CRect rectOf(const GeometryRect& entry)
{
    return CRect(entry.x, entry.y, entry.x + entry.width, entry.y + entry.height);
}

CRect rectAt(CCoord x, CCoord y, PixelSize size)
{
    return CRect(x, y, x + size.width, y + size.height);
}

} // namespace

CSRVMivoCtrlSet::CSRVMivoCtrlSet(mivokit::IControlListener* listener, Sorvin::ISRVSDKController* controller,
                                 CSRVMivoGUIContainer* container, const CSRVMivoParamInfo* paramInfo)
    : CSRVMivoCtrlBaseSet(paramInfo),
      listener_(listener),
      controller_(controller),
      container_(container),
      textFont_(mivokit::makeOwned<mivokit::CFontDesc>("Arial", kTextFontSizePx)),
      sourceHistory_(kHistoryLength, 0.0f),
      processedHistory_(kHistoryLength, 0.0f)
{
    // The defaults can only reach controls already in the registry, so the build comes first.
    buildMainView();
    pushDefaults();
}

CSRVMivoCtrlSet::~CSRVMivoCtrlSet()
{
    // Gives back the reference keep took on each view in labels_: titles, name labels, overlay
    // labels and the strip.
    for (mivokit::CView* label : labels_) {
        mivokit::forgetCompletely(label);
    }
    mivokit::forgetCompletely(aboutPicture_);
    releaseAll();
    // What is left in the main view (the settings panel, an overlay) goes with it.
    mivokit::forgetCompletely(mainView_);
}

// Takes an extra reference on a view the set only shows and records it for the destructor. It
// returns the view with its own type so the caller can go on setting it up.
template <class View>
View* CSRVMivoCtrlSet::keep(View* view)
{
    view->remember();
    labels_.push_back(view);
    return view;
}

// A registered control carries a reference held by the set besides its place in the view tree, and
// it is found under tag.
void CSRVMivoCtrlSet::registerControl(std::int32_t tag, mivokit::CControl* control)
{
    control->remember();
    add(tag, control);
}

void CSRVMivoCtrlSet::buildMainView()
{
    // Without the background bitmap, the main view is 454 by 375.
    const PixelSize background = bitmapSize(*container_, kBackgroundBitmap, kEditorSize);
    mainView_ = new mivokit::CViewContainer(CRect(0, 0, background.width, background.height));
    mainView_->setTransparency(true);

    settingsPanel_ = new mivokit::CViewContainer(rectOf(container_->getLayoutRect(kSettingsPanel)));
    settingsPanel_->setTransparency(true);
    mainView_->addView(settingsPanel_);
    buildSettingsPanel();

    // Titles are kept, not registered, so no value reaches them. Each title gets its own 16-pixel
    // font rather than the shared text font.
    const auto addTitle = [this](LayoutEntry entry, UiText text) {
        auto* title = keep(new mivokit::CTextLabel(rectOf(container_->getLayoutRect(entry)), uiTexts_.getText(text)));
        // Transparent like every label here: the background bitmap shows round the text.
        title->setTransparency(true);
        title->setFont(mivokit::makeOwned<mivokit::CFontDesc>("Arial", kTitleFontSizePx).get());
        title->setFontColor(kTextColour);
        title->setShadowColor(kTitleShadowColour);
        mainView_->addView(title);
    };
    // The lamp bitmap stacks four frames. The fallback is 25 by 100.
    const PixelSize lampSize = bitmapSize(*container_, kLampBitmap, {kLampSize.width, kLampSize.height * kLampFrames});
    const auto addLamp = [this, lampSize](LayoutEntry entry, ProductStatus status) {
        const GeometryRect at = container_->getLayoutRect(entry);
        // Each lamp is one frame tall: a 25 by 100 bitmap gives a 25 by 25 view at the entry's
        // origin. The entry's own size is not used.
        auto* lamp = new mivokit::CMovieBitmap(rectAt(at.x, at.y, {lampSize.width, lampSize.height / kLampFrames}),
                                               nullptr, statusIndex(status), container_->findBitmap(kLampBitmap));
        // Registered under its status value's index, with no listener.
        registerControl(statusIndex(status), lamp);
        mainView_->addView(lamp);
    };
    addTitle(kLeftTitle, kSourceText);
    addLamp(kAnalysisLamp, StatusAnalysis);
    addTitle(kRightTitle, kProcessText);
    addLamp(kCorrectionLamp, StatusCorrection);

    // The strip and the about button sit at fixed distances from the bottom (and the button from
    // the right edge) of the background.
    const GeometryRect stripAt = container_->getLayoutRect(kStrip);
    // The strip's layout y counts up from the background's bottom. On the 375-pixel fallback, a y
    // of 40 puts its top at 335. Without its bitmap it is 190 by 16.
    stripView_ = keep(new mivokit::CView(
        rectAt(stripAt.x, background.height - stripAt.y, bitmapSize(*container_, kStripBitmap, kStripSize))));
    stripView_->setBackground(container_->findBitmap(kStripBitmap));
    mainView_->addView(stripView_);

    const GeometryRect aboutAt = container_->getLayoutRect(kAboutButton);
    const PixelSize aboutBitmap = bitmapSize(*container_, kAboutButtonBitmap,
                                             {kAboutButtonSize.width, kAboutButtonSize.height * kAboutButtonStates});
    // The entry's x and y are subtracted from the background's width and height. The view is one
    // state tall: 16 pixels for the 112 by 32 fallback.
    const CRect aboutRect = rectAt(background.width - aboutAt.x, background.height - aboutAt.y,
                                   {aboutBitmap.width, aboutBitmap.height / kAboutButtonStates});
    // The picture has tag -1 and no listener, and it is not registered. It stays at value 0, the
    // first state, and the set holds it through aboutPicture_.
    aboutPicture_ = new mivokit::CMovieBitmap(aboutRect, nullptr, -1, container_->findBitmap(kAboutButtonBitmap));
    aboutPicture_->setValue(0.0f);
    aboutPicture_->remember();
    mainView_->addView(aboutPicture_);
    // Without a picture of its own: the one under it shows.
    auto* aboutButton = new mivokit::CKickButton(aboutRect, listener_, kAboutButtonTag, nullptr);
    registerControl(kAboutButtonTag, aboutButton);
    mainView_->addView(aboutButton);
}

void CSRVMivoCtrlSet::buildSettingsPanel()
{
    // Column 1: preset, Max Boost, Max Reduction, Surr. Ch. Order.
    addNameLabel(0, 0, kPresetText);
    // Made here rather than through addListMenu: it has a command tag and takes no entries from
    // the parameter info.
    auto* presetMenu = new mivokit::COptionMenu(controlRect(0, 0, kMenuBitmap), listener_, kPresetMenuTag,
                                                container_->findBitmap(kMenuBitmap),
                                                container_->findBitmap(kMenuClickedBitmap), kPresetMenuStyle);
    // Menus draw only their bitmaps: the background shows at the bitmaps' rounded corners.
    presetMenu->setTransparency(true);
    presetMenu->setHoriAlign(mivokit::TextAlign::Centre);
    presetMenu->setTextInset(mivokit::CPoint(0, 0));
    registerControl(kPresetMenuTag, presetMenu);
    // addOverlayLabel also puts the menu into the panel, under its label.
    presetLabel_ = addOverlayLabel(presetMenu, kPresetLabelStart);

    addNameLabel(0, 1, kMaxBoostText);
    // Max Boost shows Disregard at its maximum end; Max Reduction below shows it at its minimum.
    addSlider(0, 1, ParamMaxBoost, "dB")->setTextAtMax(kDisregardText, kDisregardThreshold);
    addNameLabel(0, 2, kMaxReductionText);
    addSlider(0, 2, ParamMaxReduction, "dB")->setTextAtMin(kDisregardText, kDisregardThreshold);
    addNameLabel(0, 3, kChannelOrderText);
    // addListMenu only registers the menu. The channel-order menu reaches the panel through its
    // overlay label, and the profile menu below through a direct addView.
    BKOptionMenu* channelOrderMenu = addListMenu(0, 3, ParamSurroundChannelOrder, kChannelOrderMenuStyle);
    channelOrderLabel_ = addOverlayLabel(channelOrderMenu, kChannelOrderLabelStart);

    // Column 2: Target, SMax, TP Limiter Threshold, TP Limiter Profile.
    addNameLabel(1, 0, kTargetText);
    addSlider(1, 0, ParamTarget, "LUFS");
    addNameLabel(1, 1, kSMaxText);
    addSlider(1, 1, ParamSMax, "LUFS")->setTextAtMax(kDisregardText, kDisregardThreshold);
    addNameLabel(1, 2, kTruePeakThresholdText);
    addSlider(1, 2, ParamTruePeakThreshold, "dBTP");
    addNameLabel(1, 3, kTruePeakProfileText);
    settingsPanel_->addView(addListMenu(1, 3, ParamTruePeakProfile, kProfileMenuStyle));
}

mivokit::CRect CSRVMivoCtrlSet::controlRect(std::int32_t column, std::int32_t row, std::int32_t bitmapId) const
{
    // Column 0 takes the first control column and any other column the second. Row 2 with a
    // row-step y of 30 sits 60 pixels below row 0. Without the bitmap the size is 110 by 21.
    const GeometryRect at = container_->getLayoutRect(column == 0 ? kFirstControlColumn : kSecondControlColumn);
    return rectAt(at.x, at.y + row * container_->getLayoutRect(kRowStep).y,
                  bitmapSize(*container_, bitmapId, kControlSize));
}

void CSRVMivoCtrlSet::addNameLabel(std::int32_t column, std::int32_t row, std::int32_t uiText)
{
    // The choice below covers only two columns, so the build stops if the column count changes.
    static_assert(kColumnCount == 2);
    // The label keeps the entry's width and height and moves down by row times the row step.
    CRect rect = rectOf(container_->getLayoutRect(column == 0 ? kFirstNameColumn : kSecondNameColumn));
    rect.offset(0, row * container_->getLayoutRect(kRowStep).y);
    auto* label = keep(new mivokit::CTextLabel(rect, uiTexts_.getText(uiText)));
    label->setTransparency(true);
    label->setHoriAlign(mivokit::TextAlign::Right);
    label->setFont(textFont_.get());
    label->setFontColor(kNameLabelColour);
    settingsPanel_->addView(label);
}

CHorizontalSliderWithText* CSRVMivoCtrlSet::addSlider(std::int32_t column, std::int32_t row, std::int32_t position,
                                                       const char* unit)
{
    const CRect rect = controlRect(column, row, kSliderBitmap);
    // The tag is the parameter's value index.
    const std::int32_t tag = kValueIndexBase + position;
    // Without parameter info or a descriptor, the slider has an empty name, a range of 0 to 1 and
    // a step of 0.
    const ParamDescriptor* descriptor = getParamInfo() != nullptr ? getParamInfo()->GetDescriptor(tag) : nullptr;
    const std::string name = descriptor != nullptr ? descriptor->name : std::string();
    const float minimum = descriptor != nullptr ? static_cast<float>(descriptor->minimum) : 0.0f;
    const float maximum = descriptor != nullptr ? static_cast<float>(descriptor->maximum) : 1.0f;
    const float step = descriptor != nullptr ? static_cast<float>(descriptor->step) : 0.0f;
    auto* slider = new CHorizontalSliderWithText(rect, listener_, tag, container_->findBitmap(kSliderBitmap), name,
                                                 unit, minimum, maximum, step,
                                                 mivokit::CSlider::kHorizontal | mivokit::CSlider::kLeft);
    slider->setDrawStyle(mivokit::CSlider::kDrawValue);
    slider->setValueInsets(kValueInsets[0], kValueInsets[1], kValueInsets[2], kValueInsets[3]);
    slider->setValueColor(kValueBarColour);
    slider->setFont(textFont_.get());
    slider->setFontColor(kTextColour);
    registerControl(tag, slider);
    settingsPanel_->addView(slider);
    // Returned so the caller can set the Disregard texts.
    return slider;
}

BKOptionMenu* CSRVMivoCtrlSet::addListMenu(std::int32_t column, std::int32_t row, std::int32_t position,
                                           std::int32_t style)
{
    const CRect rect = controlRect(column, row, kMenuBitmap);
    const std::int32_t tag = kValueIndexBase + position;
    auto* menu = new BKOptionMenu(rect, listener_, tag, container_->findBitmap(kMenuBitmap),
                                  container_->findBitmap(kMenuClickedBitmap), style);
    // Entries follow the descriptor's labels in order; without a descriptor the menu has none.
    if (const ParamDescriptor* descriptor = getParamInfo() != nullptr ? getParamInfo()->GetDescriptor(tag) : nullptr) {
        for (const std::string& label : descriptor->labels) {
            menu->addEntry(label);
        }
    }
    menu->setTransparency(true);
    menu->setFont(textFont_.get());
    menu->setFontColor(kTextColour);
    menu->setHoriAlign(mivokit::TextAlign::Centre);
    menu->setTextInset(mivokit::CPoint(0, 0));
    menu->setTextRightReserve(kMenuArrowPartPx);
    // Registered but added to no view: the caller places it.
    registerControl(tag, menu);
    return menu;
}

BKTextLabel* CSRVMivoCtrlSet::addOverlayLabel(mivokit::COptionMenu* menu, const char* text)
{
    // Covers the menu's whole rectangle with the same centring and arrow reserve, so its text sits
    // where the menu's own would.
    auto* label = keep(new BKTextLabel(menu->getViewSize(), text));
    label->setTransparency(true);
    label->setFont(textFont_.get());
    label->setFontColor(kTextColour);
    label->setHoriAlign(mivokit::TextAlign::Centre);
    label->setTextInset(mivokit::CPoint(0, 0));
    label->setTextRightReserve(kMenuArrowPartPx);
    // The label first, then its menu just under it: the label draws over the menu.
    settingsPanel_->addView(label);
    settingsPanel_->addView(menu, label);
    // Returned so the caller can keep the label.
    return label;
}

BKVuRadar* CSRVMivoCtrlSet::takeRadar() noexcept
{
    // Hands the radar over and clears the member. A second call returns null.
    BKVuRadar* radar = radar_;
    radar_ = nullptr;
    return radar;
}

// Takes no control, so the editor acts on every change.
bool CSRVMivoCtrlSet::handleValueChanged(mivokit::CControl*)
{
    return false;
}
