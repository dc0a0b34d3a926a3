// The deliverable as a host finds it on disk: the bundle's layout, the names its library exports
// and the images it carries.
#include "AaxTestSupport.h"
#include "DynamicSymbols.h"
#include "PluginBitmaps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;

const fs::path kBundle = MIVO_AAX_BUNDLE;

TEST(Bundle, HoldsTheLibraryAndTheProcessorItLoadsInItsBinaryFolder)
{
    EXPECT_EQ(kBundle.filename(), "Mv6n.aaxplugin");
    const fs::path binaries = kBundle / "Contents" / "x86_64-linux";
    EXPECT_TRUE(fs::equivalent(binaries / "Mv6n.so", aaxtest::bundleLibrary()));
    EXPECT_TRUE(fs::is_regular_file(binaries / "libBKLoudnessProc.so"));
}

// The entry points only: nothing of the plug-in core, the kit or the C++ library leaks out, and no
// VST 2.4 entry is there.
TEST(Bundle, ExportsOnlyTheEntryPoints)
{
    EXPECT_EQ(mivotest::exportedSymbols(aaxtest::bundleLibrary()),
              (std::set<std::string>{"GetEffectDescriptions", "ACFStartup", "ACFShutdown", "ACFCanUnloadNow",
                                     "ACFGetSDKVersion"}));
}

TEST(Bundle, CarriesEveryBitmapOfThePlugIn)
{
    std::ifstream file(aaxtest::bundleLibrary(), std::ios::binary);
    const std::string image((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(image.empty());
    const auto bitmaps = mivoresources::pluginBitmaps();
    EXPECT_EQ(bitmaps.size(), 13u);
    for (const mivokit::EmbeddedPng& png : bitmaps) {
        const std::string bytes(reinterpret_cast<const char*>(png.bytes), png.sizeInBytes);
        EXPECT_NE(image.find(bytes), std::string::npos) << "bitmap " << png.id;
    }
}

} // namespace
