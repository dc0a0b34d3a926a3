// The base of the product editor's control sets.
#pragma once

#include "CSRVCtrlSetInterface.h"

#include <cstdint>

class CSRVMivoParamInfo;
namespace mivokit {
class CControl;
}

// A registry of controls by tag (CSRVCtrlSetInterface) that the editor drives through five
// virtual operations: the idle refresh, the value a value index now has, a control the user
// changed, a spare slot and the controls' defaults. The base does nothing in the first four.
//
// Deleted through this class (the editor's map holds CSRVCtrlSetInterface pointers, which have no
// virtual destructor: the editor deletes its sets as CSRVMivoCtrlBaseSet).
// GUI thread only.
class CSRVMivoCtrlBaseSet : public CSRVCtrlSetInterface {
public:
    // `paramInfo`: the editor's parameter info (not owned, outlives the set; may be null).
    explicit CSRVMivoCtrlBaseSet(const CSRVMivoParamInfo* paramInfo);
    virtual ~CSRVMivoCtrlBaseSet();

    // Once per editor idle.
    virtual void refresh();
    // Value index `index` now has `value` (normalised for a parameter, as the plug-in holds it for
    // a status value); the registered control of the index, if any, has been set already.
    virtual void setValue(std::int32_t index, float value);
    // Offered a control the user changed before the editor acts on it; true when the set took it.
    // The base and the product take none: false.
    virtual bool handleValueChanged(mivokit::CControl* control);
    // Holds its place among the operations; does nothing.
    virtual void reserved();
    // For every registered control, in ascending tag order, whose tag is a parameter of the
    // parameter info: the control's default value (what Control+click sets) becomes that
    // parameter's normalised default. Nothing without parameter info.
    virtual void pushDefaults();

protected:
    const CSRVMivoParamInfo* getParamInfo() const noexcept { return paramInfo_; }

private:
    const CSRVMivoParamInfo* paramInfo_; // not owned, may be null
};
