#include "BitmapTable.h"
#include "CairoPtr.h"
#include "Overrides.h"
#include "PngEncoder.h"

#include "TestFiles.h"

#include "NamedCase.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

using mivoresources::BitmapSpec;
using mivoresources::checkForStrayOverrides;
using mivoresources::checkOverride;
using mivoresources::Deliverable;
using mivoresources::findBitmapSpec;
using mivoresources::ImageKind;
using mivoresources::loadOverride;
using mivoresources::OverrideError;

namespace {

// An opaque PNG of one colour.
std::vector<std::uint8_t> solidPng(int width, int height)
{
    mivoresources::SurfacePtr image = mivoresources::makeImage(width, height);
    cairo_t* cairo = cairo_create(image.get());
    cairo_set_source_rgb(cairo, 0.8, 0.1, 0.6);
    cairo_paint(cairo);
    cairo_destroy(cairo);
    return mivoresources::encodePng(image.get());
}

// The message of the OverrideError that the call throws, or "" when it throws none.
template <class Call>
std::string refusal(Call&& call)
{
    try {
        call();
    } catch (const OverrideError& error) {
        return error.what();
    }
    return "";
}

std::string asText(const std::vector<std::uint8_t>& bytes)
{
    return {bytes.begin(), bytes.end()};
}

const BitmapSpec& iconSpec(int size)
{
    for (const BitmapSpec& spec : mivoresources::bitmapTable()) {
        if (spec.kind == ImageKind::Icon && spec.widthInPixels == size) {
            return spec;
        }
    }
    throw std::logic_error("no icon of that size");
}

struct CheckCase : mivotest::NamedCase {
    const BitmapSpec* spec;
    std::vector<std::uint8_t> bytes;
    // Empty when the replacement is taken.
    std::string message;
};

class OverrideCheck : public testing::TestWithParam<CheckCase> {};

TEST_P(OverrideCheck, TakesOnlyAPngOfTheTablesSize)
{
    const CheckCase& c = GetParam();
    const std::string thrown = refusal([&] { checkOverride(*c.spec, c.bytes, "art/x.png"); });
    EXPECT_EQ(thrown, c.message);
}

INSTANTIATE_TEST_SUITE_P(
    Bitmaps, OverrideCheck,
    testing::Values(
        CheckCase{"RightSize", findBitmapSpec(Deliverable::Plugin, 500), solidPng(454, 375), ""},
        CheckCase{"WrongSize", findBitmapSpec(Deliverable::Plugin, 500), solidPng(400, 300),
                  "art/x.png: plug-in bitmap 500 must be 454 x 375 pixels, but the PNG is 400 x 300 pixels"},
        CheckCase{"OneDimensionOff", findBitmapSpec(Deliverable::Plugin, 100), solidPng(110, 22),
                  "art/x.png: plug-in bitmap 100 must be 110 x 21 pixels, but the PNG is 110 x 22 pixels"},
        // A single state where two are stacked: the pressed look would be missing.
        CheckCase{"OneStateOfTwo", findBitmapSpec(Deliverable::Host, 204), solidPng(110, 21),
                  "art/x.png: MivoHost bitmap 204 must be 110 x 42 pixels, but the PNG is 110 x 21 pixels"},
        CheckCase{"IconOfAnotherSize", &iconSpec(48), solidPng(32, 32),
                  "art/x.png: MivoHost icon 100 (48 px) must be 48 x 48 pixels, but the PNG is 32 x 32 pixels"},
        CheckCase{"NotAPng", findBitmapSpec(Deliverable::Host, 201), {'B', 'M', 0, 0},
                  "art/x.png: MivoHost bitmap 201 must be a PNG image, but the file is not one"}),
    mivotest::CaseName());

TEST(OverrideFolder, GivesTheReplacementsBytesOrNothing)
{
    const TempFolder root;
    const BitmapSpec& background = *findBitmapSpec(Deliverable::Plugin, 500);
    EXPECT_FALSE(loadOverride(root.path(), background).has_value());

    const std::vector<std::uint8_t> png = solidPng(454, 375);
    writeBytes(root / "plugin/500.png", asText(png));
    EXPECT_EQ(loadOverride(root.path(), background), png);
    // The same id of the other deliverable is another image.
    EXPECT_FALSE(loadOverride(root.path(), *findBitmapSpec(Deliverable::Host, 201)).has_value());
}

TEST(OverrideFolder, RefusesAWrongSizeNamingTheFile)
{
    const TempFolder root;
    writeBytes(root / "host/207.png", asText(solidPng(150, 21)));
    EXPECT_EQ(refusal([&] { loadOverride(root.path(), *findBitmapSpec(Deliverable::Host, 207)); }),
              root / "host/207.png" + ": MivoHost bitmap 207 must be 150 x 42 pixels, but the PNG is 150 x 21 pixels");
}

struct StrayCase : mivotest::NamedCase {
    std::string file;
    bool refused;
};

class StrayOverride : public testing::TestWithParam<StrayCase> {};

TEST_P(StrayOverride, IsRefusedWhenItNamesNoImage)
{
    const TempFolder root;
    writeBytes(root / GetParam().file, "x");
    const std::string thrown = refusal([&] { checkForStrayOverrides(root.path()); });
    if (GetParam().refused) {
        EXPECT_EQ(thrown.rfind(root / GetParam().file + ": stands for no image of ", 0), 0u) << thrown;
    } else {
        EXPECT_EQ(thrown, "");
    }
}

INSTANTIATE_TEST_SUITE_P(Bitmaps, StrayOverride,
                         testing::Values(StrayCase{"PluginBitmap", "plugin/604.png", false},
                                         StrayCase{"HostIconSize", "host/100-32.png", false},
                                         StrayCase{"NotAPngName", "host/notes.txt", false},
                                         StrayCase{"UnusedHostId", "host/203.png", true},
                                         StrayCase{"HostIdInPluginFolder", "plugin/204.png", true},
                                         StrayCase{"IconWithoutSize", "host/100.png", true},
                                         StrayCase{"IconSizeNotCarried", "host/100-64.png", true}),
                         mivotest::CaseName());

// The build runs the tool; its exit status is what stops the build.
struct ToolRun {
    int exitStatus;
    std::string errors;
};

ToolRun runTool(const TempFolder& root, const std::string& out)
{
    const std::string errorFile = root / "errors.txt";
    const std::string command = std::string(MIVO_DRAW_BITMAPS_TOOL) + " '" + root.path() + "' '" + out + "' 2> '" +
                                errorFile + "'";
    const int status = std::system(command.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, fileBytes(errorFile).value_or("")};
}

TEST(DrawBitmapsTool, StopsTheBuildOnAReplacementOfTheWrongSize)
{
    const TempFolder root;
    writeBytes(root / "plugin/500.png", asText(solidPng(400, 300)));
    const ToolRun run = runTool(root, root / "out");
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_NE(run.errors.find("plugin/500.png: plug-in bitmap 500 must be 454 x 375 pixels, but the PNG is 400 x 300 "
                              "pixels"),
              std::string::npos)
        << run.errors;
    EXPECT_FALSE(std::filesystem::exists(root / "out/PluginBitmapsEmbedded.cpp"));
}

TEST(DrawBitmapsTool, EmbedsAReplacementOfTheRightSizeAsItIs)
{
    const TempFolder root;
    const std::vector<std::uint8_t> png = solidPng(110, 42);
    writeBytes(root / "host/204.png", asText(png));
    const ToolRun run = runTool(root, root / "out");
    ASSERT_EQ(run.exitStatus, 0) << run.errors;
    EXPECT_EQ(fileBytes(root / "out/host/204.png"), asText(png));
    const std::string source = fileBytes(root / "out/HostBitmapsEmbedded.cpp").value_or("");
    EXPECT_NE(source.find("// 204.png: 110 x 42, button: normal, pressed (replacement PNG)"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(root / "out/sheet.png"));
}

} // namespace
