#include "EmbeddedImageProbe.h"

#include "NamedCase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>

using resourcetest::contrast;
using resourcetest::ProbedImage;
using resourcetest::over;
using resourcetest::Owner;
using resourcetest::Rgb;

namespace {

// The views draw their text centred over these images in (214, 214, 214).
constexpr Rgb kText{214, 214, 214};
// Where a pixel is not opaque, the text is read against what shows through; mid grey is the worst
// any of our surfaces gets.
constexpr Rgb kWorstBackdrop{128, 128, 128};
// WCAG 2 level AA for normal text.
constexpr double kMinimumContrast = 4.5;

struct CentreCase : mivotest::NamedCase {
    Owner owner;
    int id;
    int frames;
    int frame;
    // The slider's translucent value bar (30, 255, 176, 65) over the track.
    bool underValueBar = false;
};

class CentredText : public testing::TestWithParam<CentreCase> {};

// The centre is where centred labels land: the middle 60 % of the width (the whole text of a
// label such as "Analyze & Process" on its 150-pixel button), the middle half of the height.
TEST_P(CentredText, ReadsAgainstEveryPixelOfTheCentre)
{
    const CentreCase& c = GetParam();
    const ProbedImage image(c.owner, c.id, c.frames);
    ASSERT_TRUE(image.decoded());
    const int left = image.width() / 5;
    const int right = image.width() - left;
    const int top = image.frameHeight() / 4;
    const int bottom = image.frameHeight() - top;
    double worst = 21;
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            Rgb colour = over(image.at(c.frame, x, y), kWorstBackdrop);
            if (c.underValueBar) {
                colour = over({30, 255, 176, 65}, colour);
            }
            worst = std::min(worst, contrast(colour, kText));
        }
    }
    EXPECT_GE(worst, kMinimumContrast);
}

INSTANTIATE_TEST_SUITE_P(
    Bitmaps, CentredText,
    testing::Values(CentreCase{"PluginMenu101", Owner::Plugin, 101, 1, 0},
                    CentreCase{"PluginMenuClicked102", Owner::Plugin, 102, 1, 0},
                    CentreCase{"PluginSliderTrack100", Owner::Plugin, 100, 1, 0},
                    CentreCase{"PluginSliderUnderValueBar100", Owner::Plugin, 100, 1, 0, true},
                    CentreCase{"HostMenu201", Owner::Host, 201, 1, 0},
                    CentreCase{"HostMenuClicked202", Owner::Host, 202, 1, 0},
                    CentreCase{"HostButton204", Owner::Host, 204, 2, 0},
                    CentreCase{"HostButtonPressed204", Owner::Host, 204, 2, 1},
                    CentreCase{"HostWideButton207", Owner::Host, 207, 2, 0},
                    CentreCase{"HostWideButtonPressed207", Owner::Host, 207, 2, 1},
                    CentreCase{"HostRunning209", Owner::Host, 209, 1, 0},
                    CentreCase{"HostAbort210", Owner::Host, 210, 2, 0},
                    CentreCase{"HostAbortPressed210", Owner::Host, 210, 2, 1}),
    mivotest::CaseName());

} // namespace
