#include "CFontDesc.h"

namespace mivokit {

CFontDesc::CFontDesc(std::string family, CCoord sizeInPixels, std::int32_t style)
    : family_(std::move(family)), sizeInPixels_(sizeInPixels), style_(style)
{
}

CFontDesc* CFontDesc::getDefault()
{
    // Never released: views may still hold it while static objects are destroyed.
    static CFontDesc* const font = new CFontDesc("Arial", 12, kNormalFace);
    return font;
}

} // namespace mivokit
