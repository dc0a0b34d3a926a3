// The file-information field drawn in the main window's strip with the two messages that used to be
// cut to a middle piece: both lines of the message lie inside the field, clear of its edges.

#include "MainWindowTestSupport.h"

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

// The rows of `area` that hold ink (not the field's back), as runs of rows: one run per line.
std::vector<PixelRect> inkBands(cairo_surface_t* image, const PixelRect& area)
{
    const pixelprobe::Rgba back = kittest::rgba(kFileInfoBackground);
    std::vector<PixelRect> bands;
    bool inBand = false;
    for (int y = area.top; y < area.bottom; ++y) {
        const PixelRect row = pixelprobe::inkBox(image, {area.left, y, area.right, y + 1}, back, 40);
        if (row.empty()) {
            inBand = false;
            continue;
        }
        if (!inBand) {
            bands.push_back(row);
            inBand = true;
            continue;
        }
        PixelRect& band = bands.back();
        band = {std::min(band.left, row.left), band.top, std::max(band.right, row.right), y + 1};
    }
    return bands;
}

class FileInfoFieldDrawn : public MainWindowFixture, public testing::WithParamInterface<std::string>
{
};

TEST_P(FileInfoFieldDrawn, ShowsTheWholeMessageOverTwoLines)
{
    auto* field = dynamic_cast<mivokit::CTextLabel*>(views.findControl(kTagFileInfo));
    ASSERT_NE(field, nullptr);
    field->setText(GetParam());
    const pixelprobe::PngOnFailure keep(image(), "");

    // Nothing outside the field's rectangle, nothing on its inset.
    const pixelprobe::Rgba back = kittest::rgba(kFileInfoBackground);
    EXPECT_TRUE(pixelprobe::inkBox(image(), {kField.left, kField.top, kTextArea.left, kField.bottom}, back, 40).empty());
    EXPECT_TRUE(pixelprobe::inkBox(image(), {kTextArea.right, kField.top, kField.right, kField.bottom}, back, 40).empty());

    // Two lines, each one drawn whole: narrower than the text area, so not cut at either side.
    const std::vector<PixelRect> bands = inkBands(image(), kTextArea);
    ASSERT_EQ(bands.size(), 2u);
    for (const PixelRect& band : bands) {
        EXPECT_GT(band.left, kTextArea.left + 2) << band;
        EXPECT_LT(band.right, kTextArea.right - 2) << band;
        EXPECT_GE(band.height(), 6) << band;  // letters, not a row of stray pixels
    }
}

INSTANTIATE_TEST_SUITE_P(CutBefore, FileInfoFieldDrawn,
                         testing::Values("Result not stored, the name exists: PeakyQuiet_INT-23.0_LRA5.4.wav",
                                         "Not processed, left in the Source folder: Mp3InWavContainer.wav"),
                         [](const testing::TestParamInfo<std::string>& info) {
                             return info.index == 0 ? std::string("AbortNotice") : std::string("WatchFailure");
                         });

// A short name keeps the field's own font on one line, centred as before.
TEST_F(MainWindowFixture, FileInfoKeepsAShortNameOnOneCentredLine)
{
    auto* field = dynamic_cast<mivokit::CTextLabel*>(views.findControl(kTagFileInfo));
    ASSERT_NE(field, nullptr);
    field->setText("Mix.wav");
    const pixelprobe::PngOnFailure keep(image(), "");
    const std::vector<PixelRect> bands = inkBands(image(), kTextArea);
    ASSERT_EQ(bands.size(), 1u);
    EXPECT_NEAR(bands[0].centreX(), (kTextArea.left + kTextArea.right) / 2.0, 1.5) << bands[0];
    EXPECT_NEAR(bands[0].centreY(), (kField.top + kField.bottom) / 2.0, 2.0) << bands[0];
    EXPECT_GE(bands[0].height(), 8) << bands[0];
}

} // namespace
