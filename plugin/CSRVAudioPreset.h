#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A named set of plain parameter values of one DSP algorithm object.
//
// values holds the owning object's parameters in ascending id order (list parameters as whole
// positions). isFactory is non-zero for the product's factory presets. A preset is owned by the
// preset store that holds it; its index is its key there.
class CSRVAudioPreset
{
public:
    std::string name;
    std::vector<float> values; // plain values in ascending parameter-id order
    std::int32_t isFactory = 0; // non-zero: a factory preset

    CSRVAudioPreset(std::string name, std::vector<float> values, std::int32_t isFactory);
    virtual ~CSRVAudioPreset();

    CSRVAudioPreset(const CSRVAudioPreset&) = default;
    CSRVAudioPreset& operator=(const CSRVAudioPreset&) = default;
};
