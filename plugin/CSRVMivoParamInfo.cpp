/*
 * Wraps one ParameterTable, built in the constructor and only read afterwards, behind the
 * parameter info interface. Lookups, conversions and factory presets all go to that table, while
 * the reserved slots and the group name give fixed answers.
 */
#include "CSRVMivoParamInfo.h"

#include "ProductParameters.h"

// The table is allocated before buildParameterTable fills it, so table_ is set even when the flag
// yields an empty table.
CSRVMivoParamInfo::CSRVMivoParamInfo(int tableFlag) : table_(std::make_unique<ParameterTable>())
{
    buildParameterTable(*table_, tableFlag);
}

CSRVMivoParamInfo::~CSRVMivoParamInfo() = default;

const ParamDescriptor* CSRVMivoParamInfo::GetDescriptor(int id) const
{
    // The table lookup comes first, then a range check rejects ids above first id + count - 1.
    // Example: ids 100, 101 and 105 give a last id of 102, so 105 is found but refused.
    const auto found = table_->parameters.find(id);
    if (found == table_->parameters.end())
    {
        return nullptr;
    }
    // Compared in 64 bits: first id + count - 1 cannot overflow there.
    const long long lastId = static_cast<long long>(GetFirstParameterId()) + GetParameterCount() - 1;
    if (id > lastId)
    {
        return nullptr;
    }
    return &found->second;
}

void CSRVMivoParamInfo::ReservedSlot1()
{
}

FactoryPresetMap CSRVMivoParamInfo::GetFactoryPresets() const
{
    // Returned by value: the caller gets its own map object.
    return table_->factoryPresets;
}

int CSRVMivoParamInfo::GetParameterCount() const
{
    return static_cast<int>(table_->parameters.size());
}

int CSRVMivoParamInfo::GetNumParameters() const
{
    return kProductParameterCount;
}

int CSRVMivoParamInfo::GetFirstParameterId() const
{
    // An empty table answers 0.
    return table_->parameters.empty() ? 0 : table_->parameters.begin()->first;
}

float CSRVMivoParamInfo::NormalisedToPlain(int id, float normalised) const
{
    const ParamDescriptor* descriptor = GetDescriptor(id);
    // Without a descriptor the value passes through unchanged; the same holds for
    // PlainToNormalised.
    return descriptor == nullptr ? normalised : static_cast<float>(descriptor->NormalisedToPlain(normalised));
}

float CSRVMivoParamInfo::PlainToNormalised(int id, float plain) const
{
    const ParamDescriptor* descriptor = GetDescriptor(id);
    return descriptor == nullptr ? plain : static_cast<float>(descriptor->PlainToNormalised(plain));
}

bool CSRVMivoParamInfo::ReservedSlot2()
{
    return false;
}

std::string CSRVMivoParamInfo::GetGroupName() const
{
    return std::string();
}

bool CSRVMivoParamInfo::ReservedSlot3()
{
    return false;
}
