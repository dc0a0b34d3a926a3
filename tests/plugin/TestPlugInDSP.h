#pragma once

#include "CSRVMivoParamInfo.h"
#include "CSRVPlugInDSP.h"
#include "TestDSPObject.h"
#include "ValueIndexBase.h"

#include <memory>

// A plug-in DSP object put together the way the product's is: one DSP algorithm object with the
// product's parameter table under key 0, kind text "Mv6n", the product's parameter info, indexing
// 0, 0 and the set-up. It reports the product's value counts; everything else is the framework's.
// A test may hand in a DSP algorithm object of its own (a test object then gets the kind text
// "Mv6n"; any other keeps its own).
class TestPlugInDSP : public CSRVPlugInDSP
{
public:
    explicit TestPlugInDSP(bool userPresets = false, std::unique_ptr<CSRVDSPAlgInterface> object = nullptr)
        : CSRVPlugInDSP(userPresets, false)
    {
        if (object == nullptr)
        {
            object = std::make_unique<TestDSPObject>();
        }
        if (auto* testObject = dynamic_cast<TestDSPObject*>(object.get()))
        {
            testObject->SetKindText("Mv6n");
        }
        AddDSPObject(0, std::move(object));
        SelectDSPObject(0);
        currentDSP->LoadPresetByIndex(0);
        paramInfo_ = std::make_unique<CSRVMivoParamInfo>();
        paramInfo = paramInfo_.get();
        SetParameterIndexing(0, 0);
        SetUpDSPObjects();
    }

    int GetNumValues() override { return kValueIndexBase + 23; }
    int GetNumValueSlots() override { return kValueIndexBase + 23; }

    // For tests that build objects of their own.
    using CSRVPlugInDSP::AddDSPObject;
    using CSRVPlugInDSP::SelectDSPObject;

private:
    std::unique_ptr<CSRVMivoParamInfo> paramInfo_;
};
