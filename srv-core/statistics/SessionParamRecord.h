#pragma once

#include <cstdint>
#include <string>

// One plug-in parameter as the settings summary and the closing hit report it. The plug-in core
// keeps one per parameter, in parameter order.
struct SessionParamRecord
{
    std::string name;
    float value = 0.0f;           // plain units of the parameter
    std::int32_t changeCount = 0; // changes in this session
};
