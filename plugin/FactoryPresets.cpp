#include "FactoryPresets.h"

#include "ProductParameters.h"

#include <array>
#include <memory>

namespace
{
struct FactoryPresetRow
{
    const char* name;
    // Target LUFS, Max Boost dB, Max Reduction dB, SMax LUFS, TP Limiter Threshold dBTP,
    // TP Limiter Profile (0 Linear PCM), Loudness Unit (0 LUFS, 1 LKFS), Surr. Ch. Order (1 SMPTE/ITU).
    std::array<float, kProductParameterCount> values;
};

// Named after the delivery standards whose targets they carry; only the EBU ones show LUFS.
constexpr FactoryPresetRow kFactoryPresets[] = {
    {"Default", {-24.0f, 12.0f, -18.0f, -6.0f, -2.0f, 0.0f, 1.0f, 1.0f}},
    {"ATSC A/85", {-24.0f, 12.0f, -18.0f, -6.0f, -2.0f, 0.0f, 1.0f, 1.0f}},
    {"ARIB TR-B32", {-24.0f, 12.0f, -18.0f, -6.0f, -2.0f, 0.0f, 1.0f, 1.0f}},
    {"EBU R128 Normal", {-23.0f, 12.0f, -18.0f, -6.0f, -1.0f, 0.0f, 0.0f, 1.0f}},
    {"EBU R128 Short Form Cnt", {-23.0f, 12.0f, -18.0f, -18.0f, -1.0f, 0.0f, 0.0f, 1.0f}},
    {"OP-59", {-24.0f, 12.0f, -18.0f, -6.0f, -2.0f, 0.0f, 1.0f, 1.0f}},
    {"CD Master", {-15.0f, 12.0f, -18.0f, -6.0f, 0.0f, 0.0f, 1.0f, 1.0f}},
    {"Film", {-24.0f, 12.0f, -18.0f, -6.0f, 0.0f, 0.0f, 1.0f, 1.0f}},
    {"Mobile", {-16.0f, 12.0f, -18.0f, -6.0f, 0.0f, 0.0f, 1.0f, 1.0f}},
    {"iTunes", {-16.0f, 12.0f, -18.0f, -6.0f, -1.0f, 0.0f, 1.0f, 1.0f}},
};
} // namespace

void buildFactoryPresets(FactoryPresetMap& presets)
{
    presets.clear();
    int index = 0;
    for (const FactoryPresetRow& row : kFactoryPresets)
    {
        presets[index++] = std::make_shared<CSRVAudioPreset>(
            row.name, std::vector<float>(row.values.begin(), row.values.end()), 1);
    }
}
