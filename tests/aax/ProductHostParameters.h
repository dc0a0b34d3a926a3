#pragma once

// The product's eight host parameters as a host sees them: identifier, name and normalised default
// (the plain default on the parameter's range).

#include "HostedEffect.h"
#include "NamedCase.h"

#include <gtest/gtest.h>

#include <string>

namespace aaxtest {

struct HostParameterCase : mivotest::NamedCase {
    std::string id;
    std::string parameterName;
    double defaultNormalized;
};

inline const HostParameterCase kProductHostParameters[] = {
    {{"Target"}, "par1", "Target", (-24.0 + 32.0) / 20.0},
    {{"MaxBoost"}, "par2", "Max Boost", 12.0 / 24.0},
    {{"MaxReduction"}, "par3", "Max Reduction", (-18.0 + 24.0) / 24.0},
    {{"SMax"}, "par4", "SMax", (-6.0 + 36.0) / 30.0},
    {{"TruePeakThreshold"}, "par5", "TP Limiter Threshold", (-2.0 + 12.0) / 12.0},
    {{"TruePeakProfile"}, "par6", "TP Limiter Profile", 0.0},
    {{"LoudnessUnit"}, "par7", "Loudness Unit", 1.0},
    {{"SurroundChannelOrder"}, "par8", "Surr. Ch. Order", 0.5},
};

// The parameter as the host reads it: an automatable float with the case's name, its default
// narrowed to float on the way, and that default as its value.
inline void expectHostParameter(fakeaax::HostedEffect& host, const HostParameterCase& c)
{
    mivoaax::IEffectParameters& effect = host.effect();
    mivoaax::ParameterValueKind kind{};
    bool automatable = false;
    double defaultValue = -1.0;
    ASSERT_EQ(effect.GetParameterValueKind(c.id.c_str(), &kind), mivoaax::kSuccess);
    effect.GetParameterIsAutomatable(c.id.c_str(), &automatable);
    effect.GetParameterDefaultNormalizedValue(c.id.c_str(), &defaultValue);
    EXPECT_EQ(kind, mivoaax::ParameterValueKind::Float);
    EXPECT_TRUE(automatable);
    EXPECT_EQ(host.parameterName(c.id), c.parameterName);
    EXPECT_EQ(defaultValue, static_cast<double>(static_cast<float>(c.defaultNormalized)));
    EXPECT_EQ(host.value(c.id), defaultValue);
}

} // namespace aaxtest
