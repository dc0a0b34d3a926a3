// The registry of the editor's bitmaps by id, with their loader, and the holder of the layout table.
#pragma once

#include "GeometryTable.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace mivokit {
class CBitmap;
}

// Holds one reference to each registered bitmap. A bitmap is loaded from the PNG resource of its
// id in this library (the kit's resource table); when there is none, from an image file
// "bmp%05d" of the id with ".png", ".bmp", ".jpg" or ".pict" in the search folders, in list order.
// Further representations for other scale factors ("bmp00500#2x.png", "bmp00500#0.5x.png") come
// only from the search folders. This system sets no folders and no factors, so its bitmaps come
// from the resources alone. The kit decodes PNG only: a file of another format counts as missing.
//
// The subclass fixes which bitmaps exist (loadAll) and owns the layout table.
//
// Destruction releases every bitmap completely (as many forgets as its count), so that it is
// deleted even if a view still holds it: views must be gone before the container goes.
// GUI thread only.
class CSRVGUIContainerInterface {
public:
    CSRVGUIContainerInterface() = default;
    virtual ~CSRVGUIContainerInterface();
    CSRVGUIContainerInterface(const CSRVGUIContainerInterface&) = delete;
    CSRVGUIContainerInterface& operator=(const CSRVGUIContainerInterface&) = delete;

    // Loads every bitmap the editor uses. Returns 0 or 1 as loadBitmap does (see the subclass for
    // which result it passes on).
    virtual std::int32_t loadAll() = 0;

    // The registered bitmap of `id`, or null (never loaded, or failed to load).
    mivokit::CBitmap* findBitmap(std::int32_t id) const;

    // Loads the bitmap of `id` and registers it, replacing (and releasing) a bitmap registered
    // under the id before. Scale variants are looked for unless `noScaleVariants`.
    // Returns 0 when the bitmap has an image, 1 when none was found; a failure also leaves the id
    // unregistered and clears allBitmapsLoaded().
    std::int32_t loadBitmap(std::int32_t id, bool noScaleVariants);

    // The layout entry, or all zeros for an entry number not in the table or without a table.
    GeometryRect getLayoutRect(std::int32_t entry) const;

    // True until a loadBitmap fails.
    bool allBitmapsLoaded() const noexcept { return allBitmapsLoaded_; }

    // Folders searched for image files, in order. Empty at construction.
    const std::vector<std::filesystem::path>& getSearchFolders() const noexcept { return searchFolders_; }
    void setSearchFolders(std::vector<std::filesystem::path> folders) { searchFolders_ = std::move(folders); }
    // Additional scale factors (image pixels per editor pixel) whose variants loadBitmap looks
    // for, in order. Empty at construction.
    const std::vector<double>& getScaleFactors() const noexcept { return scaleFactors_; }
    void setScaleFactors(std::vector<double> factors) { scaleFactors_ = std::move(factors); }

    // "bmp%05d" of the id: the stem of its image files (500 gives "bmp00500").
    static std::string baseName(std::int32_t id);
    // The file-name suffix of a scale factor: "#0.5x" for 0 < f < 1 (one decimal), "#2x" for
    // f >= 1 (rounded to a whole number), empty for f <= 0 and for a factor that is not finite.
    static std::string scaleSuffix(double factor);

protected:
    // The subclass's layout table (it stays the subclass's), or null.
    void setLayoutTable(const GeometryTable* table) noexcept { layoutTable_ = table; }

private:
    // The first of `stem` + ".png", ".bmp", ".jpg", ".pict" in the search folders that gives an
    // image, as a new bitmap with one reference; null when none does.
    mivokit::CBitmap* findImageFile(const std::string& stem) const;
    // Adds the scale variants of `stem` from the search folders to `bitmap`.
    void addScaleVariants(mivokit::CBitmap& bitmap, const std::string& stem) const;

    std::map<std::int32_t, mivokit::CBitmap*> bitmaps_; // one reference held to each
    const GeometryTable* layoutTable_ = nullptr;
    std::vector<double> scaleFactors_;
    std::vector<std::filesystem::path> searchFolders_;
    bool allBitmapsLoaded_ = true;
};
