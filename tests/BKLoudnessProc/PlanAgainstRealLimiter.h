// The correction plan's target warning against the real correction: TruePeakLimiter at the plan's
// gain and ceiling, read by libebur128.
#pragma once

#include "AnalysedProgramme.h"
#include "CorrectionPlan.h"
#include "RealLimiter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace bktest {

// How far the real limiter's output may lie from the model's around where the plan stops (where
// the loudest output lies and just below it): on the dialogues, crackle, chiptune, pink noise,
// clipped master, voiced speech and the programmes under full-scale clicks of the plan's tests it
// read 0.02 LU less to 0.06 LU more (crackle over dialogue, LinearPcm).
inline constexpr double modelAgreementLu = 0.07;

// The real correction of plans over one programme: TruePeakLimiter at a plan's gain and ceiling,
// read by libebur128; run again only where the gain or the ceiling differs from the last plan's
// (plans for targets beyond what the limiter gives share them).
class RealCorrection {
public:
    RealCorrection(const Channels& programme, const AnalysedProgramme& analysed) : programme_(programme), analysed_(analysed) {}

    double outputLufs(const bkloudness::CorrectionPlan& plan, LoudnessLimiterProfile profile)
    {
        if (!(plan.gainDb == gainDb_ && plan.ceilingDbtp == ceilingDbtp_ && profile == profile_)) {
            gainDb_ = plan.gainDb;
            ceilingDbtp_ = plan.ceilingDbtp;
            profile_ = profile;
            lufs_ = realOutputLufs(programme_, analysed_.format.sampleRateHz, analysed_.format.latencyFrames, plan.gainDb, plan.ceilingDbtp,
                                   bkloudness::limiterProfile(profile));
        }
        return lufs_;
    }

private:
    const Channels& programme_;
    const AnalysedProgramme& analysed_;
    double gainDb_ = std::numeric_limits<double>::quiet_NaN();
    double ceilingDbtp_ = std::numeric_limits<double>::quiet_NaN();
    LoudnessLimiterProfile profile_ = LoudnessLimiterProfile::LinearPcm;
    double lufs_ = 0.0;
};

// Checks that the plan warns the target unreachable exactly where the real correction's output
// misses the target by more than unreachableToleranceLu, give or take agreementLu (how far the real
// limiter's output may lie from the model's there). Returns that output's integrated loudness.
inline double expectUnreachableWhereTheRealOutputMisses(RealCorrection& real, const bkloudness::CorrectionSettings& settings,
                                                        const bkloudness::CorrectionPlan& plan, double agreementLu = modelAgreementLu)
{
    const double output = real.outputLufs(plan, settings.profile);
    const double miss = std::abs(output - settings.targetLufs);
    if (plan.warningBits & LoudnessWarningTargetUnreachable) {
        EXPECT_GT(miss, bkloudness::unreachableToleranceLu - agreementLu)
            << "target " << settings.targetLufs << ": warned unreachable, the real output reads " << output;
    } else {
        EXPECT_LE(miss, bkloudness::unreachableToleranceLu + agreementLu)
            << "target " << settings.targetLufs << ": not warned, the real output reads " << output;
    }
    return output;
}

} // namespace bktest
