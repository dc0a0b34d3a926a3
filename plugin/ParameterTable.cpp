#include "ParameterTable.h"

#include "FactoryPresets.h"
#include "ProductParameters.h"

#include <string>
#include <utility>
#include <vector>

namespace
{
// Positions of the parameter names in the UI text table, which lists "SMax" before "Max Boost".
constexpr int kNameText[kProductParameterCount] = {0, 2, 3, 1, 4, 5, 6, 7};
// The channel-order labels of "Surr. Ch. Order": UI texts 15 to 17.
constexpr int kFirstChannelOrderText = 15;
constexpr int kChannelOrderCount = 3;

// Attributes of every product parameter; no operation reads them.
constexpr std::int32_t kAttribute0 = 0;
constexpr std::int32_t kAttribute1 = 0;
constexpr std::int32_t kAttribute2 = 1;

void addLevel(ParameterTable& table, ProductParameter parameter, const char* unit, double minimum, double maximum,
              double step, double plainDefault)
{
    table.parameters.emplace(
        parameterId(parameter),
        ParamDescriptor(table.uiTexts.getText(kNameText[parameter]), unit, minimum, maximum, step, plainDefault,
                        CurveLinear, kAttribute0, kAttribute1, kAttribute2));
}

void addList(ParameterTable& table, ProductParameter parameter, std::vector<std::string> labels, double plainDefault)
{
    // A list runs over its positions: 0 to count - 1 in whole steps.
    const double maximum = static_cast<double>(labels.size()) - 1.0;
    table.parameters.emplace(
        parameterId(parameter),
        ParamDescriptor(table.uiTexts.getText(kNameText[parameter]), std::move(labels), 0.0, maximum, 1.0,
                        plainDefault, CurveList, kAttribute0, kAttribute1, kAttribute2));
}
} // namespace

void buildParameterTable(ParameterTable& table, int flag)
{
    table.parameters.clear();
    table.factoryPresets.clear();
    if (flag != 0)
    {
        return;
    }

    buildFactoryPresets(table.factoryPresets);
    // The defaults are the values of preset 0, "Default".
    const std::vector<float>& defaults = table.factoryPresets.at(0)->values;
    const auto defaultOf = [&defaults](ProductParameter parameter) { return static_cast<double>(defaults[parameter]); };

    addLevel(table, ParamTarget, "LUFS", -32.0, -12.0, 0.5, defaultOf(ParamTarget));
    addLevel(table, ParamMaxBoost, "dB", 0.0, 24.0, 0.1, defaultOf(ParamMaxBoost));
    addLevel(table, ParamMaxReduction, "dB", -24.0, 0.0, 0.1, defaultOf(ParamMaxReduction));
    addLevel(table, ParamSMax, "LUFS", -36.0, -6.0, 0.5, defaultOf(ParamSMax));
    addLevel(table, ParamTruePeakThreshold, "dBTP", -12.0, 0.0, 0.5, defaultOf(ParamTruePeakThreshold));
    addList(table, ParamTruePeakProfile, {"Linear PCM", "AC3 Protect"}, defaultOf(ParamTruePeakProfile));
    addList(table, ParamLoudnessUnit, {"LUFS", "LKFS"}, defaultOf(ParamLoudnessUnit));

    std::vector<std::string> channelOrders;
    for (int i = 0; i < kChannelOrderCount; ++i)
    {
        channelOrders.emplace_back(table.uiTexts.getText(kFirstChannelOrderText + i));
    }
    addList(table, ParamSurroundChannelOrder, std::move(channelOrders), defaultOf(ParamSurroundChannelOrder));
}
