// The product's bitmaps and layout table.
#pragma once

#include "CSRVGUIContainerInterface.h"
#include "GeometryTable.h"

#include <cstdint>

// The thirteen bitmaps of the product (resources 100 to 104, 500 and 601 to 607) and the
// fourteen layout entries (0 to 13) that place the editor's views. One container serves every
// editor of the process.
// GUI thread only.
class CSRVMivoGUIContainer : public CSRVGUIContainerInterface {
public:
    // `configuration`: the product's configuration number, 0.
    explicit CSRVMivoGUIContainer(std::int32_t configuration = 0);
    ~CSRVMivoGUIContainer() override;

    // Loads the thirteen bitmaps in the order 100, 101, 102, 103, 104, 500, 601 to 607, with their
    // scale variants. Returns the result of the last one (607); the others show only in
    // allBitmapsLoaded() and findBitmap().
    std::int32_t loadAll() override;

    std::int32_t getConfiguration() const noexcept { return configuration_; }

private:
    std::int32_t configuration_;
    GeometryTable geometry_;
};
