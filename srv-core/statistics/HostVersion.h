#pragma once

#include <string>

// The version of the running executable: the product version, or the file version when the
// product version's major and minor are both 0, as "major.minor.build.revision", or
// "major.minor.build" when the revision is 0. Empty when the process has no version (see
// ExecutableVersion.h). Thread-safe; never throws except std::bad_alloc.
std::string getHostVersion();
