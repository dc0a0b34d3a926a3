#include "CFontDesc.h"
#include "FontFace.h"

#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using mivokit::CFontDesc;
using mivokit::resolveFontFace;

namespace {

// What fontconfig itself answers for a pattern such as "Arial:bold", read without the kit.
std::string fontconfigFile(const std::string& pattern)
{
    FcPattern* query = FcNameParse(reinterpret_cast<const FcChar8*>(pattern.c_str()));
    FcConfigSubstitute(nullptr, query, FcMatchPattern);
    FcDefaultSubstitute(query);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, query, &result);
    std::string file;
    FcChar8* value = nullptr;
    if (match != nullptr && FcPatternGetString(match, FC_FILE, 0, &value) == FcResultMatch) {
        file = reinterpret_cast<const char*>(value);
    }
    if (match != nullptr) {
        FcPatternDestroy(match);
    }
    FcPatternDestroy(query);
    return file;
}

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
