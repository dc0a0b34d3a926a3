#include "ParseDouble.h"

#include <cctype>
#include <cstdlib>
#include <exception>
#include <locale.h>

namespace
{
locale_t cLocale()
{
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}
} // namespace

double ParseDouble(const std::string& text)
{
    const char* start = text.c_str();
    while (*start != '\0' && std::isspace(static_cast<unsigned char>(*start)))
        ++start;
    if (*start == '\0')
        throw new std::exception();
    return strtod_l(start, nullptr, cLocale());
}
