#pragma once

#include "CSRVAudioPreset.h"
#include "ParamDescriptor.h"
#include "UITextTable.h"

#include <map>
#include <memory>

// Descriptors by parameter id, ascending.
using ParameterMap = std::map<int, ParamDescriptor>;
// Factory presets by preset index, ascending. The presets are shared by every copy of the map.
using FactoryPresetMap = std::map<int, std::shared_ptr<CSRVAudioPreset>>;

// The product's parameter descriptors (without owner) and factory presets, as buildParameterTable
// makes them, owned by whoever asked for the table. Not thread-safe; built once and then read.
struct ParameterTable
{
    ParameterMap parameters;
    FactoryPresetMap factoryPresets;
    UITextTable uiTexts; // source of the parameter names and the channel-order labels
};

// flag 0: fills table with the product's eight parameters (ids kValueIndexBase + 0 to 7, names
// and channel-order labels from the UI texts, defaults from factory preset 0) and its ten factory
// presets. Any other flag leaves both maps empty. Entries already in the table are dropped first.
// May throw std::bad_alloc.
void buildParameterTable(ParameterTable& table, int flag);
