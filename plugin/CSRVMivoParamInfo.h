#pragma once

#include "ISRVParamInfoInterface.h"
#include "ParameterTable.h"

#include <memory>

// The parameter info of the product: answers from its own ParameterTable, built when the object
// is made. The plug-in DSP object and the editor each hold one.
//
// Read-only after construction; any thread may call it. Construction allocates.
class CSRVMivoParamInfo : public ISRVParamInfoInterface
{
public:
    // The table is built with buildParameterTable(table, tableFlag); the product uses 0, any other
    // flag gives an empty table.
    explicit CSRVMivoParamInfo(int tableFlag = 0);
    ~CSRVMivoParamInfo() override;

    CSRVMivoParamInfo(const CSRVMivoParamInfo&) = delete;
    CSRVMivoParamInfo& operator=(const CSRVMivoParamInfo&) = delete;

    // Null when id is not in the table or lies above the last id (first id + count - 1).
    const ParamDescriptor* GetDescriptor(int id) const override;
    // Does nothing.
    void ReservedSlot1() override;
    FactoryPresetMap GetFactoryPresets() const override;
    // Number of entries of the table's parameter map.
    int GetParameterCount() const override;
    // The product's parameter count, 8.
    int GetNumParameters() const override;
    int GetFirstParameterId() const override;
    float NormalisedToPlain(int id, float normalised) const override;
    float PlainToNormalised(int id, float plain) const override;
    // false
    bool ReservedSlot2() override;
    // The empty text.
    std::string GetGroupName() const override;
    // false
    bool ReservedSlot3() override;

private:
    std::unique_ptr<ParameterTable> table_; // never null
};
