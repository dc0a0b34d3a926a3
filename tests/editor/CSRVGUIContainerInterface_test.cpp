// Where the container finds a bitmap's image and its scale variants: the resource, then the
// search folders in order, each with the extensions in order.

#include "CSRVMivoGUIContainer.h"

#include "EditorTestSupport.h"
#include "NamedCase.h"
#include "TemporaryDirectory.h"

#include "BitmapResources.h"
#include "CBitmap.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

namespace {

// Every case loads this id, so every file name for it begins bmp00500.
constexpr std::int32_t kId = 500;
constexpr int kResourceWidth = 454; // bitmap 500 as embedded

// One file written before loading; all are 10 pixels high, so the width tells which file the
// container chose.
struct ImageFile {
    int folder;       // index into the test's folders
    std::string name; // file name
    int width;        // image pixels; 0 writes a file that is no image
};

// One representation as found, compared with the case's expectation by scale factor and image
// width.
struct Representation {
    double scaleFactor;
    int imageWidth;
    bool operator==(const Representation&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Representation& r)
{
    return out << "(x" << r.scaleFactor << ", " << r.imageWidth << " px)";
}

struct SearchCase : mivotest::NamedCase {
    bool withResource;
    std::vector<ImageFile> files;
    std::vector<int> searchOrder; // folders in the search list
    std::vector<double> factors;
    // Passed straight to loadBitmap.
    bool noScaleVariants;
    std::vector<Representation> expected; // empty: the load fails
};

class BitmapSearch : public testing::TestWithParam<SearchCase> {
protected:
    // Registering the product bitmaps before and after each case puts kId back after a case
    // unregisters it, so no case depends on the one before.
    void SetUp() override { editortest::registerProductBitmaps(); }
    void TearDown() override { editortest::registerProductBitmaps(); }

    // Each test's folders sit under its own temporary directory: folder0 and folder1.
    std::filesystem::path folder(int index) const { return root.path() / ("folder" + std::to_string(index)); }

    TemporaryDirectory root;
};

TEST_P(BitmapSearch, FindsTheImageAndItsScaleVariants)
{
    const SearchCase& c = GetParam();
    if (!c.withResource) {
        // Without the resource, only the folders can supply the image.
        mivokit::unregisterBitmapResource(kId);
    }
    // Both folders exist in every case, even when the search list leaves one out.
    for (int index = 0; index < 2; ++index) {
        std::filesystem::create_directories(folder(index));
    }
    for (const ImageFile& file : c.files) {
        if (file.width > 0) {
            // The same writer is called whatever the extension, so the width alone shows which
            // name was picked.
            editortest::writeSolidPng(folder(file.folder) / file.name, file.width, 10);
        } else {
            // Text under an image's name, for the case where the container must pass over a file
            // it cannot read.
            std::ofstream(folder(file.folder) / file.name) << "not an image";
        }
    }
    CSRVMivoGUIContainer container;
    std::vector<std::filesystem::path> folders;
    for (const int index : c.searchOrder) {
        folders.push_back(folder(index));
    }
    container.setSearchFolders(folders);
    // Folders and factors are set before loadBitmap, which searches with them.
    container.setScaleFactors(c.factors);

    // As the expectations below show, loadBitmap answers 0 on success and 1 when no image is
    // found.
    const std::int32_t result = container.loadBitmap(kId, c.noScaleVariants);

    std::vector<Representation> found;
    // A failed load leaves no bitmap under kId, so found stays empty and matches an empty
    // expectation.
    if (const mivokit::CBitmap* bitmap = container.findBitmap(kId)) {
        for (std::size_t i = 0; i < bitmap->getNumRepresentations(); ++i) {
            const mivokit::CBitmap::Representation r = bitmap->getRepresentation(i);
            found.push_back({r.scaleFactor, cairo_image_surface_get_width(r.image)});
        }
    }
    EXPECT_EQ(found, c.expected);
    EXPECT_EQ(result, c.expected.empty() ? 1 : 0);
    EXPECT_EQ(container.allBitmapsLoaded(), !c.expected.empty());
}

// The 1x image's file name for kId.
const std::string kPng = "bmp00500.png";

// In FoldersAreTriedInListOrder, folder1 comes first in the list, so its 50-pixel file beats
// folder0's 40-pixel one. In EachFactorTakesItsFirstFolderOnly, the 2x file in folder0 (80 px) is
// taken and folder1's 81-pixel one is not. In AFactorWithoutAFileAddsNothing, 2.0 finds no file
// while 3.0 finds one in folder1. A resource's variants still come from the folders: the 908-pixel
// 2x file sits beside the 454-pixel embedded image.
INSTANTIATE_TEST_SUITE_P(
    Container, BitmapSearch,
    testing::Values(
        SearchCase{{"TheResourceComesBeforeTheFolders"}, true, {{0, kPng, 40}}, {0}, {}, false, {{1, kResourceWidth}}},
        SearchCase{{"AFolderServesWhenTheResourceIsMissing"}, false, {{0, kPng, 40}}, {0}, {}, false, {{1, 40}}},
        SearchCase{{"FoldersAreTriedInListOrder"}, false, {{0, kPng, 40}, {1, kPng, 50}}, {1, 0}, {}, false, {{1, 50}}},
        SearchCase{{"ALaterFolderWhenTheFirstHasNone"}, false, {{1, kPng, 50}}, {0, 1}, {}, false, {{1, 50}}},
        SearchCase{{"PngComesBeforeBmp"}, false, {{0, "bmp00500.bmp", 41}, {0, kPng, 40}}, {0}, {}, false, {{1, 40}}},
        SearchCase{{"JpgComesBeforePict"}, false, {{0, "bmp00500.pict", 43}, {0, "bmp00500.jpg", 42}}, {0}, {}, false,
                   {{1, 42}}},
        SearchCase{{"AFileThatIsNoImageIsPassedOver"}, false, {{0, kPng, 0}, {0, "bmp00500.bmp", 41}}, {0}, {}, false,
                   {{1, 41}}},
        SearchCase{{"NoImageInAnyFolderFails"}, false, {{0, "bmp00501.png", 40}}, {0, 1}, {2.0}, false, {}},
        SearchCase{{"TheDoubleSizeVariantIsASecondRepresentation"}, false,
                   {{0, kPng, 40}, {0, "bmp00500#2x.png", 80}}, {0}, {2.0}, false, {{1, 40}, {2, 80}}},
        SearchCase{{"NoVariantsWhenAskedForNone"}, false, {{0, kPng, 40}, {0, "bmp00500#2x.png", 80}}, {0}, {2.0},
                   true, {{1, 40}}},
        SearchCase{{"AHalfSizeVariant"}, false, {{0, kPng, 40}, {0, "bmp00500#0.5x.png", 20}}, {0}, {0.5}, false,
                   {{1, 40}, {0.5, 20}}},
        SearchCase{{"VariantsOfAResourceComeFromTheFolders"}, true, {{1, "bmp00500#2x.png", 908}}, {0, 1}, {2.0},
                   false, {{1, kResourceWidth}, {2, 908}}},
        SearchCase{{"EachFactorTakesItsFirstFolderOnly"}, false,
                   {{0, kPng, 40}, {0, "bmp00500#2x.png", 80}, {1, "bmp00500#2x.png", 81}}, {0, 1}, {2.0}, false,
                   {{1, 40}, {2, 80}}},
        SearchCase{{"AFactorWithoutAFileAddsNothing"}, false, {{0, kPng, 40}, {1, "bmp00500#3x.png", 120}}, {0, 1},
                   {2.0, 3.0}, false, {{1, 40}, {3, 120}}},
        SearchCase{{"FactorsOfZeroOrBelowAddNothing"}, false, {{0, kPng, 40}}, {0}, {0.0, -2.0}, false, {{1, 40}}}),
    mivotest::CaseName());

struct SuffixCase : mivotest::NamedCase {
    double factor;
    std::string suffix;
};

class ScaleSuffix : public testing::TestWithParam<SuffixCase> {};

TEST_P(ScaleSuffix, NamesTheVariantFile)
{
    // The suffix is what follows baseName in a variant's file name, as in "bmp00500#2x.png".
    EXPECT_EQ(CSRVGUIContainerInterface::scaleSuffix(GetParam().factor), GetParam().suffix);
}

// Factors below 1 keep one decimal (0.66 gives "#0.7x"). From 1 up they round to a whole number,
// halves away from zero (1.5 gives "#2x", 2.5 gives "#3x"). Zero, negatives, NaN and infinity give
// no suffix.
INSTANTIATE_TEST_SUITE_P(
    Container, ScaleSuffix,
    testing::Values(SuffixCase{{"Half"}, 0.5, "#0.5x"}, SuffixCase{{"BelowOneHasOneDecimal"}, 0.66, "#0.7x"},
                    SuffixCase{{"Two"}, 2.0, "#2x"}, SuffixCase{{"OneAndAHalfRoundsUp"}, 1.5, "#2x"},
                    SuffixCase{{"TwoAndAHalfRoundsAwayFromZero"}, 2.5, "#3x"}, SuffixCase{{"One"}, 1.0, "#1x"},
                    SuffixCase{{"Zero"}, 0.0, ""}, SuffixCase{{"Negative"}, -1.0, ""},
                    SuffixCase{{"NotANumber"}, std::nan(""), ""},
                    SuffixCase{{"Infinite"}, std::numeric_limits<double>::infinity(), ""},
                    // Far beyond any integer type: written out in full, never converted to one.
                    SuffixCase{{"Huge"}, 1e20, "#100000000000000000000x"}),
    mivotest::CaseName());

TEST(ContainerNames, TheBaseNameIsTheIdInFiveDigits)
{
    // The id follows "bmp", padded with zeros to five digits; a longer id keeps all its digits, so
    // 123456 gives "bmp123456".
    EXPECT_EQ(CSRVGUIContainerInterface::baseName(500), "bmp00500");
    EXPECT_EQ(CSRVGUIContainerInterface::baseName(7), "bmp00007");
    EXPECT_EQ(CSRVGUIContainerInterface::baseName(123456), "bmp123456");
}

} // namespace
