#include "CFontDesc.h"

namespace mivokit {

CFontDesc::CFontDesc(std::string family, CCoord sizeInPixels, std::int32_t style)
    : family_(std::move(family)), sizeInPixels_(sizeInPixels), style_(style)
{
}

CFontDesc* CFontDesc::getDefault()
{
    // Released with this library's statics, so that a plug-in library unloaded by its host leaves
    // nothing behind. Views hold references of their own: one still alive then keeps it.
    static const SharedPointer<CFontDesc> font = makeOwned<CFontDesc>("Arial", 12, kNormalFace);
    return font.get();
}

} // namespace mivokit
