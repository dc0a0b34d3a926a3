#pragma once

// The measured loudness of a corrected programme that the metadata transfer
// writes into the output's bext chunk. Built by the caller; read only.
struct Bwf_Loudness_Fields
{
    // Write the five values below; with update off they are not read.
    bool update = false;
    float integratedLoudness = 0.0f;   // LUFS, written as "LoudnessValue"
    float loudnessRange = 0.0f;        // LU, written as "LoudnessRange"
    float maxTruePeak = 0.0f;          // dBTP, the highest of all channels, written as "MaxTruePeakLevel"
    float maxMomentaryLoudness = 0.0f; // LUFS, written as "MaxMomentaryLoudness"
    float maxShortTermLoudness = 0.0f; // LUFS, written as "MaxShortTermLoudness"
};
