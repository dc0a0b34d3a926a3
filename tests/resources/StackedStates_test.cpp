#include "EmbeddedImageProbe.h"

#include "NamedCase.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>

using resourcetest::DecodedImage;
using resourcetest::ProbedImage;
using resourcetest::over;
using resourcetest::Owner;
using resourcetest::Rgb;

namespace {

// The images lie on dark surfaces: the editor's panels and MivoHost's black window.
constexpr Rgb kBackdrop{26, 26, 28};

// The mean distance between the colours of two frames, pixel by pixel, in RGB units (0 to 441).
double meanColourDistance(const DecodedImage& image, int frameA, int frameB)
{
    double sum = 0;
    for (int y = 0; y < image.frameHeight(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const Rgb a = over(image.at(frameA, x, y), kBackdrop);
            const Rgb b = over(image.at(frameB, x, y), kBackdrop);
            sum += std::sqrt((a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) + (a.b - b.b) * (a.b - b.b));
        }
    }
    return sum / (image.width() * image.frameHeight());
}

struct StatePair : mivotest::NamedCase {
    Owner owner;
    int id;
    int frames;
    int frameA;
    int frameB;
};

// A pressed or "on" state that looks like the normal one leaves the user guessing whether the
// click took; two lamp states alike misreport a pass. 20 is as if every pixel of the image moved
// by about 12 levels in each of red, green and blue: plainly visible side by side.
constexpr double kVisibleDistance = 20;

class StackedStates : public testing::TestWithParam<StatePair> {};

TEST_P(StackedStates, DifferVisibly)
{
    const StatePair& pair = GetParam();
    const ProbedImage image(pair.owner, pair.id, pair.frames);
    ASSERT_TRUE(image.decoded());
    EXPECT_GT(meanColourDistance(image, pair.frameA, pair.frameB), kVisibleDistance);
}

INSTANTIATE_TEST_SUITE_P(
    Bitmaps, StackedStates,
    testing::Values(StatePair{"HostButton204", Owner::Host, 204, 2, 0, 1},
                    StatePair{"HostWideButton207", Owner::Host, 207, 2, 0, 1},
                    StatePair{"HostAbort210", Owner::Host, 210, 2, 0, 1},
                    StatePair{"HostOnOff206", Owner::Host, 206, 2, 0, 1},
                    StatePair{"PluginAboutButton604", Owner::Plugin, 604, 2, 0, 1},
                    StatePair{"LampDoneWarning", Owner::Plugin, 104, 4, 0, 1},
                    StatePair{"LampDoneInvalid", Owner::Plugin, 104, 4, 0, 2},
                    StatePair{"LampDoneNotDone", Owner::Plugin, 104, 4, 0, 3},
                    StatePair{"LampWarningInvalid", Owner::Plugin, 104, 4, 1, 2},
                    StatePair{"LampWarningNotDone", Owner::Plugin, 104, 4, 1, 3},
                    StatePair{"LampInvalidNotDone", Owner::Plugin, 104, 4, 2, 3}),
    mivotest::CaseName());

// The hue of a colour in degrees, from -180 to 180 (0 is red, 120 green, -120 blue).
double hueInDegrees(const Rgb& c)
{
    return std::atan2(std::sqrt(3.0) * (c.g - c.b), 2 * c.r - c.g - c.b) * 180 / M_PI;
}

// The kit picks the lamp frame from the status value (0, 1/3, 2/3, 1 give frames 0 to 3), and
// the frames must mean what the plug-in and MivoHost send: done, done with a warning, invalid
// file, not done. Read on the lens, below its glint.
struct LampCase : mivotest::NamedCase {
    int frame;
    bool lit;
    // The hue range of a lit lens: done in the green of the value bar (about 158 degrees), a
    // warning amber, an invalid file red.
    double hueFrom;
    double hueTo;
};

class StatusLamp : public testing::TestWithParam<LampCase> {};

TEST_P(StatusLamp, ShowsItsStateInColour)
{
    const LampCase& lamp = GetParam();
    const ProbedImage image(Owner::Plugin, 104, 4);
    ASSERT_TRUE(image.decoded());
    const Rgb c = over(image.at(lamp.frame, 12, 15), kBackdrop);
    const double brightest = std::max({c.r, c.g, c.b});
    const double saturation = brightest - std::min({c.r, c.g, c.b});
    if (!lamp.lit) {
        EXPECT_LT(brightest, 100) << "an unlit lamp is dark";
        EXPECT_LT(saturation, 20) << "and grey";
        return;
    }
    EXPECT_GT(brightest, 150) << "a lit lamp is bright";
    EXPECT_GT(saturation, 80) << "and coloured";
    EXPECT_GE(hueInDegrees(c), lamp.hueFrom);
    EXPECT_LE(hueInDegrees(c), lamp.hueTo);
}

INSTANTIATE_TEST_SUITE_P(Bitmaps, StatusLamp,
                         testing::Values(LampCase{"Frame0Done", 0, true, 140, 175},
                                         LampCase{"Frame1Warning", 1, true, 25, 60},
                                         LampCase{"Frame2InvalidFile", 2, true, -15, 15},
                                         LampCase{"Frame3NotDone", 3, false, 0, 0}),
                         mivotest::CaseName());

TEST(OnOffButton, IsFilledWithTheAccentOnlyWhenOn)
{
    const ProbedImage image(Owner::Host, 206, 2);
    ASSERT_TRUE(image.decoded());
    // Beside the check mark, inside the box.
    const Rgb off = over(image.at(0, 4, 4), kBackdrop);
    const Rgb on = over(image.at(1, 4, 4), kBackdrop);
    EXPECT_LT(std::max({off.r, off.g, off.b}), 60) << "off is an empty dark box";
    EXPECT_GT(on.g, 180) << "on is filled with the green accent";
    EXPECT_GT(on.g, on.r + 100);
}

} // namespace
