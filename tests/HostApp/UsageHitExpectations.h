#pragma once

// What every usage hit of MivoHost carries besides its names.

#include "NamedCase.h"
#include "UsageEventRecord.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

// An event code with its text, and the names its hit must carry ("" where it has none).
struct UsageHitCase : mivotest::NamedCase
{
    std::int32_t code;
    std::string text;
    std::string category;
    std::string action;
    std::string label;
    std::string screen;
};

// The hit has the case's names, flags 19, value 0, interaction, and empty client fields (the
// client's defaults).
inline void expectStandAloneHit(const UsageEventRecord& hit, const UsageHitCase& expected)
{
    EXPECT_EQ(hit.eventCategory, expected.category);
    EXPECT_EQ(hit.eventAction, expected.action);
    EXPECT_EQ(hit.eventLabel, expected.label);
    EXPECT_EQ(hit.screenName, expected.screen);
    EXPECT_EQ(hit.flags, 19);
    EXPECT_EQ(hit.eventValue, 0);
    EXPECT_FALSE(hit.nonInteraction);
    EXPECT_TRUE(hit.trackingId.empty() && hit.clientId.empty() && hit.userId.empty());
    EXPECT_TRUE(hit.appName.empty() && hit.appVersion.empty());
}
