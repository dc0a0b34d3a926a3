// Number texts of the radar's readouts.
#pragma once

#include <string>

// `value` with one decimal, as printf's "%2.1f" writes it but always with a decimal point (the
// C locale, whatever the host's locale says): "-23.0", "0.0", "12345678901234.0", "nan", "inf".
// Any float fits: the text grows with the value.
std::string formatOneDecimal(float value);
