#include "CSRVMivoGUIContainer.h"

#include <array>

namespace {

// The layout of the editor (454 x 375 pixels, the size of bitmap 500). Entries 0 and 1 are
// carried but not looked up; entry 6 holds only the vertical step between settings rows.
GeometryTable productGeometry()
{
    return {
        {0, {884, 83, 0, 0}},
        {1, {250, 2, 0, 0}},
        {2, {0, 15, 98, 16}},    // first name column of a settings row
        {3, {102, 12, 0, 0}},    // first slider of a settings row
        {4, {218, 15, 113, 16}}, // second name column
        {5, {335, 12, 0, 0}},    // second slider or option menu
        {6, {0, 32, 0, 0}},      // step between settings rows
        {7, {0, 190, 454, 160}}, // settings panel
        {8, {15, 25, 0, 0}},     // strip bitmap 603
        {9, {124, 26, 0, 0}},    // about button over bitmap 604
        {10, {25, 8, 100, 22}},  // left title
        {11, {335, 8, 100, 22}}, // right title
        {12, {160, 6, 0, 0}},    // analysis status lamp (bitmap 104)
        {13, {280, 6, 0, 0}},    // correction status lamp (bitmap 104)
    };
}

constexpr std::array<std::int32_t, 13> kBitmapIds = {100, 101, 102, 103, 104, 500, 601, 602, 603, 604, 605, 606, 607};

} // namespace

CSRVMivoGUIContainer::CSRVMivoGUIContainer(std::int32_t configuration)
    : configuration_(configuration), geometry_(productGeometry())
{
    setLayoutTable(&geometry_);
}

CSRVMivoGUIContainer::~CSRVMivoGUIContainer()
{
    setLayoutTable(nullptr);
}

std::int32_t CSRVMivoGUIContainer::loadAll()
{
    std::int32_t result = 0;
    for (const std::int32_t id : kBitmapIds) {
        result = loadBitmap(id, false);
    }
    return result;
}
