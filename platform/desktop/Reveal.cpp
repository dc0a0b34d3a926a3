/*
 * Makes the path absolute and starts xdg-open on it detached; an empty result starts nothing.
 */
#include "Reveal.h"

#include "DesktopPrograms.h"

namespace mivodesktop {

bool revealInFileManager(std::string_view path)
{
    const std::string argument = absolutePathArgument(path);
    if (argument.empty()) {
        return false;
    }
    return startDetached({"xdg-open", argument});
}

} // namespace mivodesktop
