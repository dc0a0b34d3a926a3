// A data package that holds its own items: what a window system's drop hands over, and what tests
// drag.
#pragma once

#include "IDataPackage.h"

#include <string>
#include <vector>

namespace mivokit {

class DataPackage final : public IDataPackage {
public:
    void addFilePath(std::string pathBytes) { items_.push_back({Type::FilePath, std::move(pathBytes)}); }
    void addText(std::string utf8Text) { items_.push_back({Type::Text, std::move(utf8Text)}); }
    void addBinary(std::string bytes) { items_.push_back({Type::Binary, std::move(bytes)}); }

    std::uint32_t getCount() const override { return static_cast<std::uint32_t>(items_.size()); }
    Item getItem(std::uint32_t index) const override;

private:
    struct OwnedItem {
        Type type;
        std::string bytes;
    };
    std::vector<OwnedItem> items_;
};

} // namespace mivokit
