/*
 * Checks how the kit resolves an Arial font description to a face file. For each style, the family
 * must be Liberation Sans, the file name the matching Liberation Sans file, and the path the one
 * fontconfig picks for the same pattern. A second test copies a CFontDesc, makes the copy italic,
 * and checks that the original is untouched and the copy resolves to the italic file.
 */
#include "CFontDesc.h"
#include "FontFace.h"

#include "FontconfigFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using mivokit::CFontDesc;
using fonttest::fontconfigFile;
using mivokit::resolveFontFace;

namespace {

struct FaceCase {
    std::string name;
    std::int32_t style;
    std::string fontconfigPattern;
    std::string expectedFile;
};

class ArialFace : public testing::TestWithParam<FaceCase> {};

TEST_P(ArialFace, ResolvesToLiberationSansInTheRightStyle)
{
    const FaceCase& c = GetParam();
    const mivokit::ResolvedFontFace face = resolveFontFace(CFontDesc("Arial", 11, c.style));
    EXPECT_EQ(face.family, "Liberation Sans");
    EXPECT_EQ(std::filesystem::path(face.filePath).filename(), c.expectedFile);
    // The kit draws with the face fontconfig itself picks for that pattern.
    EXPECT_EQ(face.filePath, fontconfigFile(c.fontconfigPattern));
}

INSTANTIATE_TEST_SUITE_P(
    FontFace, ArialFace,
    testing::Values(FaceCase{"Plain", mivokit::kNormalFace, "Arial", "LiberationSans-Regular.ttf"},
                    FaceCase{"Bold", mivokit::kBoldFace, "Arial:bold", "LiberationSans-Bold.ttf"},
                    FaceCase{"Italic", mivokit::kItalicFace, "Arial:italic", "LiberationSans-Italic.ttf"},
                    FaceCase{"BoldItalic", mivokit::kBoldFace | mivokit::kItalicFace, "Arial:bold:italic",
                             "LiberationSans-BoldItalic.ttf"}),
    [](const testing::TestParamInfo<FaceCase>& info) { return info.param.name; });

TEST(CFontDesc, AnItalicCopyLeavesTheSharedFontAlone)
{
    // Both are made with new and released by forget at the end. The copy starts with its own
    // reference count of 1, so it is a separate object rather than a second reference to the
    // shared one.
    auto* shared = new CFontDesc("Arial", 11);
    auto* italic = new CFontDesc(*shared);
    italic->setStyle(italic->getStyle() | mivokit::kItalicFace);

    EXPECT_EQ(italic->getName(), "Arial");
    EXPECT_EQ(italic->getSize(), 11);
    EXPECT_TRUE(italic->isItalic());
    EXPECT_FALSE(shared->isItalic());
    EXPECT_EQ(italic->getReferenceCount(), 1);
    EXPECT_EQ(std::filesystem::path(resolveFontFace(*italic).filePath).filename(), "LiberationSans-Italic.ttf");
    italic->forget();
    shared->forget();
}

} // namespace
