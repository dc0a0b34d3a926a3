// The file-information field drawn in the main window's strip: a message that fits shows whole; a
// longer one shows its first words and the cue, in letters as tall as the window's other text, and
// a click on it asks for the whole text (the editor shows it in a box).

#include "MainWindowTestSupport.h"

#include "FileInfoField.h"

#include "CTextLabel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using hostwindowtest::MainWindowFixture;
using pixelprobe::PixelRect;

namespace {

// The field's rectangle, and its text area (an inset of 4 pixels left and right).
constexpr PixelRect kField{10, 10, 215, 31};
constexpr PixelRect kTextArea{14, 10, 211, 31};
// The settings page's "Watch Folder Mode" label, in the window's font, on the window's black.
constexpr PixelRect kWatchModeLabel{30, 50, 180, 71};

std::vector<PixelRect> fieldBands(cairo_surface_t* image)
{
    return pixelprobe::inkBands(image, kTextArea, kittest::rgba(kFileInfoBackground));
}

class FileInfoFieldDrawn : public MainWindowFixture
{
protected:
    FileInfoField& field()
    {
        auto* found = dynamic_cast<FileInfoField*>(views.findControl(kTagFileInfo));
        EXPECT_NE(found, nullptr);
        return *found;
    }

    // The height of the settings page's label's letters, "Watch Folder Mode".
    int windowTextHeight()
    {
        showSettingsPage();
        const std::vector<PixelRect> bands = pixelprobe::inkBands(image(), kWatchModeLabel, kittest::rgba(kWindowBackground));
        EXPECT_EQ(bands.size(), 1u);
        return bands.empty() ? 0 : bands[0].height();
    }
};

// Messages the field used to cut in the middle of a sentence or of a name, or draw in letters 7
// pixels high: one line in the window's own size, the shown text ending inside the field.
TEST_F(FileInfoFieldDrawn, ALongMessageShowsOneLineAsTallAsTheWindowsText)
{
    field().setText("Watch Folder Mode: Not processed, left in the Source folder: Mp3InWavContainer.wav: "
                    "MPEG Layer III encoding is not supported");
    const pixelprobe::PngOnFailure keep(image(), "");
    // Nothing outside the text area.
    const pixelprobe::Rgba back = kittest::rgba(kFileInfoBackground);
    EXPECT_TRUE(pixelprobe::inkBox(image(), {kField.left, kField.top, kTextArea.left, kField.bottom}, back, 40).empty());
    EXPECT_TRUE(pixelprobe::inkBox(image(), {kTextArea.right, kField.top, kField.right, kField.bottom}, back, 40).empty());
    const std::vector<PixelRect> bands = fieldBands(image());
    ASSERT_EQ(bands.size(), 1u);
    EXPECT_LT(bands[0].right, kTextArea.right) << bands[0];
    EXPECT_FALSE(field().showsWholeText());
    // The same words as the settings label, so the same letters: at least as tall (the cue's
    // brackets reach further).
    const int fieldHeight = bands[0].height();
    EXPECT_GE(fieldHeight, windowTextHeight() - 1);
}

// A short name keeps one centred line and takes no clicks.
TEST_F(FileInfoFieldDrawn, AShortNameIsWholeOnOneCentredLine)
{
    field().setText("Mix.wav");
    const pixelprobe::PngOnFailure keep(image(), "");
    const std::vector<PixelRect> bands = fieldBands(image());
    ASSERT_EQ(bands.size(), 1u);
    EXPECT_NEAR(bands[0].centreX(), (kTextArea.left + kTextArea.right) / 2.0, 1.5) << bands[0];
    EXPECT_NEAR(bands[0].centreY(), (kField.top + kField.bottom) / 2.0, 2.0) << bands[0];
    EXPECT_TRUE(field().showsWholeText());
    platform().click(mivokit::CPoint(kField.centreX(), kField.centreY()));
    EXPECT_TRUE(listener.changes.empty());
}

// A click on a shortened message tells the listener once; a press dragged off the field does not.
TEST_F(FileInfoFieldDrawn, AClickOnAShortenedMessageAsksForTheWholeText)
{
    field().setText("Result not stored, the name exists: PeakyQuiet_INT-23.0_LRA5.4.wav");
    (void)image();
    ASSERT_FALSE(field().showsWholeText());
    const mivokit::CPoint inside(kField.centreX(), kField.centreY());
    platform().mouseDown(inside);
    platform().mouseUp(mivokit::CPoint(kField.centreX(), 60));
    EXPECT_TRUE(listener.changes.empty());
    platform().click(inside);
    ASSERT_EQ(listener.changes.size(), 1u);
    EXPECT_EQ(listener.changes[0].first, kTagFileInfo);
}

} // namespace
