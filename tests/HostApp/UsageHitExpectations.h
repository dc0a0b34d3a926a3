#pragma once

// What every usage hit of MivoHost carries besides its names.

#include "UsageEventRecord.h"

#include <gtest/gtest.h>

#include <string>

// The hit has the given names, flags 19, value 0, interaction, and empty client fields (the
// client's defaults).
inline void expectStandAloneHit(const UsageEventRecord& hit, const std::string& category, const std::string& action,
                                const std::string& label, const std::string& screen)
{
    EXPECT_EQ(hit.eventCategory, category);
    EXPECT_EQ(hit.eventAction, action);
    EXPECT_EQ(hit.eventLabel, label);
    EXPECT_EQ(hit.screenName, screen);
    EXPECT_EQ(hit.flags, 19);
    EXPECT_EQ(hit.eventValue, 0);
    EXPECT_FALSE(hit.nonInteraction);
    EXPECT_TRUE(hit.trackingId.empty() && hit.clientId.empty() && hit.userId.empty());
    EXPECT_TRUE(hit.appName.empty() && hit.appVersion.empty());
}
