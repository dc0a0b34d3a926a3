/*
 * Returns the text unchanged when glib validates it as UTF-8, otherwise glib's repaired copy,
 * which is freed once copied into the result.
 */
#include "Utf8Text.h"

#include <glib.h>

#include <memory>

namespace mivokit {

std::string toValidUtf8(std::string_view text)
{
    const auto length = static_cast<gssize>(text.size());
    if (g_utf8_validate_len(text.data(), text.size(), nullptr)) {
        return std::string(text);
    }
    std::unique_ptr<gchar, decltype(&g_free)> valid(g_utf8_make_valid(text.data(), length), &g_free);
    return std::string(valid.get());
}

} // namespace mivokit
