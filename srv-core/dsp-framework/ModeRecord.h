#pragma once

// A mode: a named, stored set of parameter values for the blocks of one
// algorithm. Records are constant data compiled into the library; every value
// is one complete value byte stream (see SRDataQueue::ReadDataObject) that is
// read back into an SRDataObject when the mode is applied.

// One data-parameter value of a mode.
struct ModeSettingEntry
{
    const char* block;            // block instance name, such as "FB302B54"
    const char* parameter;        // data-parameter name, such as "A000DE47"
    int streamBytes;              // length of stream in bytes
    const unsigned char* stream;  // one complete value byte stream
};

// One parameter-property value of a mode.
struct ModePropertyEntry
{
    const char* block;            // block instance name
    const char* parameter;        // data-parameter name
    const char* property;         // property name ("Default", "Min", "Max", "Scale", "Unit", ...)
    int streamBytes;              // length of stream in bytes
    const unsigned char* stream;  // one complete value byte stream
};

// Settings are applied first, in array order, then properties in array order.
struct ModeRecord
{
    int settingCount;
    const ModeSettingEntry* settings;
    int propertyCount;
    const ModePropertyEntry* properties; // null when propertyCount is 0
};
