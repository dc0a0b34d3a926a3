/*
 * Hands out each stored item as its type and a view of the string the package keeps.
 */
#include "DataPackage.h"

namespace mivokit {

IDataPackage::Item DataPackage::getItem(std::uint32_t index) const
{
    if (index >= items_.size()) {
        return {};
    }
    const OwnedItem& item = items_[index];
    return {item.type, item.bytes};
}

} // namespace mivokit
