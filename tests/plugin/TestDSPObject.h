#pragma once

#include "CSRVDSPAlgInterface.h"
#include "ParameterTable.h"

#include <string>

// A DSP algorithm object with nothing of its own: it takes over the product's parameter table
// and applies "Default", the way the product's correction object starts, then clears the changed
// flag so that a test sees only what it did itself.
class TestDSPObject : public CSRVDSPAlgInterface
{
public:
    explicit TestDSPObject(bool withProductTable = true) : CSRVDSPAlgInterface(48000.0, 256)
    {
        if (withProductTable)
        {
            ParameterTable table;
            buildParameterTable(table, 0);
            TakeOverParameterTable(table);
            LoadPresetByIndex(0);
            ClearChanged();
        }
    }

    void Configure(bool) override {}
    void Suspend() override {}
    std::string GetGroupName() override { return std::string(); }

    void SetKindText(const std::string& text) { kindText = text; }

    using CSRVDSPAlgInterface::ClearChanged;
};
