// A programme analysed as the processor's analysis pass does (measurement and record), with the
// limiter model prepared as the processor prepares it: what the correction plan works from. The
// meter is kept: the measurement's gating blocks are its own.
#pragma once

#include "CorrectionPlan.h"
#include "LimiterModel.h"
#include "LoudnessMeter.h"
#include "ProcessorFormat.h"
#include "ProgrammeRecord.h"
#include "TestSignals.h"
#include "TruePeakLimiter.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace bktest {

struct AnalysedProgramme {
    AnalysedProgramme(const Channels& channels, int rate)
        : format(*bkloudness::makeProcessorFormat({static_cast<float>(rate), channelModeFor(static_cast<int>(channels.size()))}))
    {
        meter.prepare(format);
        record.prepare(format);
        meter.attach(&record);
        std::vector<const float*> pointers(channels.size());
        const auto total = static_cast<int64_t>(channels[0].size());
        for (int64_t done = 0; done < total; done += rate) {
            const int n = static_cast<int>(std::min<int64_t>(rate, total - done));
            for (size_t c = 0; c < channels.size(); ++c)
                pointers[c] = channels[c].data() + done;
            meter.process(pointers.data(), n);
        }
        source = meter.measure();
        bkloudness::TruePeakLimiter limiter;
        limiter.prepare(rate, format.channels, format.maxFrames, format.latencyFrames);
        attackFrames = limiter.attackFrames();
        model.prepare(rate, attackFrames, bkloudness::TruePeakLimiter::holdRadius);
    }

    bkloudness::LimiterForesight foresight() { return {&record, &model}; }

    bkloudness::ProcessorFormat format;
    bkloudness::LoudnessMeter meter;
    bkloudness::ProgrammeRecord record;
    bkloudness::LoudnessMeasurement source;
    bkloudness::LimiterModel model;
    int attackFrames = 0;
};

} // namespace bktest
