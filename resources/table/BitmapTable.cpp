#include "BitmapTable.h"

#include <algorithm>
#include <array>

namespace mivoresources {

namespace {

constexpr Deliverable P = Deliverable::Plugin;
constexpr Deliverable H = Deliverable::Host;
constexpr ImageKind B = ImageKind::Bitmap;
constexpr ImageKind I = ImageKind::Icon;

// The editor's layout places its views by these sizes; MivoHost's main window sizes its buttons
// from them (a push button is its bitmap's width by half its height). MivoHost's bitmaps 200,
// 203, 205 and 208 are shown by no view and have no size of their own, so there are none.
constexpr std::array kTable{
    BitmapSpec{P, B, 100, 110, 21, 1, "slider track"},
    BitmapSpec{P, B, 101, 110, 21, 1, "menu"},
    BitmapSpec{P, B, 102, 110, 21, 1, "menu, clicked"},
    BitmapSpec{P, B, 103, 110, 21, 1, "plain face (spare)"},
    BitmapSpec{P, B, 104, 25, 100, 4, "status lamp: done, warning, invalid, not done"},
    BitmapSpec{P, B, 500, 454, 375, 1, "editor background"},
    BitmapSpec{P, B, 601, 307, 154, 1, "about picture"},
    BitmapSpec{P, B, 602, 190, 16, 1, "maker strip (spare)"},
    BitmapSpec{P, B, 603, 190, 16, 1, "product strip"},
    BitmapSpec{P, B, 604, 112, 32, 2, "about button: normal, pressed"},
    BitmapSpec{P, B, 605, 310, 19, 1, "maker title (spare)"},
    BitmapSpec{P, B, 606, 310, 19, 1, "about title"},
    BitmapSpec{P, B, 607, 127, 25, 1, "maker mark"},
    BitmapSpec{H, B, 201, 150, 21, 1, "menu"},
    BitmapSpec{H, B, 202, 150, 21, 1, "menu, clicked"},
    BitmapSpec{H, B, 204, 110, 42, 2, "button: normal, pressed"},
    BitmapSpec{H, B, 206, 17, 34, 2, "on/off: off, on"},
    BitmapSpec{H, B, 207, 150, 42, 2, "wide button: normal, pressed"},
    BitmapSpec{H, B, 209, 150, 21, 1, "wide button, job running"},
    BitmapSpec{H, B, 210, 71, 42, 2, "abort button: normal, pressed"},
    BitmapSpec{H, I, 100, 16, 16, 1, "window icon"},
    BitmapSpec{H, I, 100, 32, 32, 1, "window icon"},
    BitmapSpec{H, I, 100, 48, 48, 1, "window icon"},
};

} // namespace

std::span<const BitmapSpec> bitmapTable() noexcept
{
    return kTable;
}

const BitmapSpec* findBitmapSpec(Deliverable deliverable, std::int32_t id) noexcept
{
    const auto found = std::find_if(kTable.begin(), kTable.end(), [&](const BitmapSpec& spec) {
        return spec.deliverable == deliverable && spec.kind == ImageKind::Bitmap && spec.id == id;
    });
    return found == kTable.end() ? nullptr : &*found;
}

const char* folderName(Deliverable deliverable) noexcept
{
    return deliverable == Deliverable::Plugin ? "plugin" : "host";
}

std::string fileName(const BitmapSpec& spec)
{
    std::string name = std::to_string(spec.id);
    if (spec.kind == ImageKind::Icon) {
        name += '-';
        name += std::to_string(spec.widthInPixels);
    }
    return name + ".png";
}

} // namespace mivoresources
