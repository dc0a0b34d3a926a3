/*
 * Construction moves the name and value vector into the preset; destruction is the default.
 */
#include "CSRVAudioPreset.h"

#include <utility>

CSRVAudioPreset::CSRVAudioPreset(std::string name, std::vector<float> values, std::int32_t isFactory)
    : name(std::move(name)), values(std::move(values)), isFactory(isFactory)
{
}

CSRVAudioPreset::~CSRVAudioPreset() = default;
