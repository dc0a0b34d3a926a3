#include "RoundExecutionRate.h"

#include <cmath>

namespace
{
constexpr const char* kRateUnusable = "The requested execution rate cannot be used with the current chunkSize.";

// A value counts as whole within this distance of its nearest integer, which
// absorbs the rounding error of forming 1/x or n*x from a stored rate.
constexpr double kWholeTolerance = 1e-10;

bool isWhole(double value)
{
    return std::fabs(value - std::round(value)) < kWholeTolerance;
}

bool fitsChunk(double rate, double chunkSize)
{
    return isWhole(1.0 / rate) && isWhole(chunkSize * rate);
}

// Largest rate at or below rate with a whole number of frames per execution
// and of executions per chunk. Ends: the numerator floor(n / ceil(1/x))
// strictly decreases until it reaches a fitting rate, at the latest 1/n.
double searchDown(double rate, double chunkSize)
{
    while (!fitsChunk(rate, chunkSize))
    {
        rate = std::floor(chunkSize / std::ceil(1.0 / rate)) / chunkSize;
    }
    return rate;
}

// Smallest such rate at or above rate. Above one execution per frame
// floor(1/x) is 0 and no rate fits; that request is refused instead of
// dividing by zero. Otherwise the numerator strictly increases, at the latest to n.
double searchUp(double rate, double chunkSize)
{
    while (!fitsChunk(rate, chunkSize))
    {
        const double framesPerExecution = std::floor(1.0 / rate);
        if (framesPerExecution < 1.0)
        {
            throw kRateUnusable;
        }
        rate = std::ceil(chunkSize / framesPerExecution) / chunkSize;
    }
    return rate;
}

double nearer(double rate, double down, double up)
{
    return (up - rate) > (rate - down) ? down : up;
}
} // namespace

double RoundExecutionRate(double rate, std::int32_t chunkSize, const std::string& mode)
{
    if (!(rate > 0.0) || !std::isfinite(rate) || chunkSize < 1)
    {
        throw kRateUnusable;
    }
    const double n = chunkSize;
    if (n * rate < 1.0)
    {
        const double chunksPerExecution = 1.0 / (n * rate);
        if (isWhole(chunksPerExecution))
        {
            return rate;
        }
        const double down = 1.0 / (std::ceil(chunksPerExecution) * n);
        const double up = 1.0 / (std::floor(chunksPerExecution) * n);
        if (mode == "none")
        {
            throw kRateUnusable;
        }
        if (mode == "down")
        {
            return down;
        }
        if (mode == "up")
        {
            return up;
        }
        if (mode == "nearest")
        {
            return nearer(rate, down, up);
        }
        throw "Unknown rounding mode.";
    }

    if (isWhole(n * rate))
    {
        return rate;
    }
    if (mode == "none")
    {
        throw kRateUnusable;
    }
    if (mode == "down")
    {
        return searchDown(rate, n);
    }
    if (mode == "up")
    {
        return searchUp(rate, n);
    }
    if (mode == "nearest")
    {
        const double down = searchDown(rate, n);
        // Above one execution per frame only the downward search has a result.
        if (std::floor(1.0 / rate) < 1.0)
        {
            return down;
        }
        return nearer(rate, down, searchUp(rate, n));
    }
    throw "Unknown rounding mode.";
}
