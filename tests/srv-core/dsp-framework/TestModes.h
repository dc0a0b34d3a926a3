#pragma once

// Mode records built in the tests: the value streams are encoded here, and
// a StoredMode keeps them and the entry arrays alive for its record.

#include "ModeRecord.h"

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

namespace testmodes
{
using Stream = std::vector<unsigned char>;

inline void appendDouble(Stream& stream, double value)
{
    const auto bits = std::bit_cast<std::uint64_t>(value);
    for (int shift = 56; shift >= 0; shift -= 8)
        stream.push_back(static_cast<unsigned char>(bits >> shift));
}

// A one-element double array: type 2, one dimension of size 1, the value.
inline Stream scalarStream(double value)
{
    Stream stream;
    for (double number : {2.0, 1.0, 1.0, value})
        appendDouble(stream, number);
    return stream;
}

// A one-element text array: type 1, one dimension of size 1, the text and its 0 byte.
inline Stream textStream(const std::string& text)
{
    Stream stream;
    for (double number : {1.0, 1.0, 1.0})
        appendDouble(stream, number);
    stream.insert(stream.end(), text.begin(), text.end());
    stream.push_back(0);
    return stream;
}

struct Setting
{
    const char* block;
    const char* parameter;
    Stream stream;
};

struct Property
{
    const char* block;
    const char* parameter;
    const char* property;
    Stream stream;
};

class StoredMode
{
public:
    explicit StoredMode(std::vector<Setting> settings, std::vector<Property> properties = {})
        : settings_(std::move(settings)), properties_(std::move(properties))
    {
        for (const Setting& setting : settings_)
            settingEntries_.push_back(
                {setting.block, setting.parameter, static_cast<int>(setting.stream.size()), setting.stream.data()});
        for (const Property& property : properties_)
            propertyEntries_.push_back({property.block, property.parameter, property.property,
                                        static_cast<int>(property.stream.size()), property.stream.data()});
        record_ = {static_cast<int>(settingEntries_.size()), settingEntries_.data(),
                   static_cast<int>(propertyEntries_.size()),
                   propertyEntries_.empty() ? nullptr : propertyEntries_.data()};
    }
    StoredMode(const StoredMode&) = delete;
    StoredMode& operator=(const StoredMode&) = delete;

    const ModeRecord* Record() const { return &record_; }

private:
    std::vector<Setting> settings_;
    std::vector<Property> properties_;
    std::vector<ModeSettingEntry> settingEntries_;
    std::vector<ModePropertyEntry> propertyEntries_;
    ModeRecord record_{};
};
} // namespace testmodes
