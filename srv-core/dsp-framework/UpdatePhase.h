#pragma once

#include <cstdint>

// The update-phase word that all blocks of one algorithm share. It tells a
// nested operation whether it runs inside a data-parameter change or inside a
// transmitter publication: a publication inside a parameter change lets its
// errors reach the caller of the change instead of reporting them itself.
enum UpdatePhase : std::int32_t
{
    UpdatePhaseIdle = 0,           // nothing in progress
    UpdatePhaseDataParmChange = 1, // an outermost SetDataParm is running
    UpdatePhaseTransmit = 2,       // a TransmitParm is running
};

// Claims the word for one operation: when the word is idle it is set to the
// given phase and reset to idle when the guard goes out of scope, on every
// exit path (normal return or any exception); a word that is already in a
// phase is left alone. A null word (a block outside any algorithm) is allowed.
class UpdatePhaseGuard
{
public:
    UpdatePhaseGuard(std::int32_t* word, UpdatePhase phase)
        : word_((word != nullptr && *word == UpdatePhaseIdle) ? word : nullptr)
    {
        if (word_ != nullptr)
        {
            *word_ = phase;
        }
    }
    ~UpdatePhaseGuard()
    {
        if (word_ != nullptr)
        {
            *word_ = UpdatePhaseIdle;
        }
    }
    UpdatePhaseGuard(const UpdatePhaseGuard&) = delete;
    UpdatePhaseGuard& operator=(const UpdatePhaseGuard&) = delete;

private:
    std::int32_t* word_; // the word to reset, or null when this guard did not set it
};
