#pragma once

// Fixtures shared by the kit's tests.

#include "CRect.h"

#include <ostream>

namespace mivokit {
inline std::ostream& operator<<(std::ostream& out, const CRect& r)
{
    return out << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}
} // namespace mivokit
