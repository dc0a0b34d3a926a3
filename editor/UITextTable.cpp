#include "UITextTable.h"

namespace
{
// Indices 0 to 7 are the parameter names (not in parameter-id order), 15 to 17 the long
// channel-order labels of the "Surr. Ch. Order" list and 18 to 20 their short forms.
constexpr const char* kTexts[UITextTable::kTextCount] = {
    "Target",
    "SMax",
    "Max Boost",
    "Max Reduction",
    "TP Limiter Threshold",
    "TP Limiter Profile",
    "Loudness Unit",
    "Surr. Ch. Order",
    "Preset",
    "Peak",
    "Source",
    "Process",
    "Not",
    "Analyzed",
    "Processed",
    "L C R - Ls Rs - LFE (Film)",
    "L R - C - LFE - Ls Rs (SMPTE/ITU)",
    "L R - Ls Rs - C LFE (DTS)",
    "Film",
    "SMPTE/ITU",
    "DTS",
    "Unsupported sample rate",
};
} // namespace

UITextTable::UITextTable() : texts_(kTexts)
{
}

const char* UITextTable::getText(int i) const
{
    if (i < 0 || i >= kTextCount)
    {
        return nullptr;
    }
    return texts_[i];
}
