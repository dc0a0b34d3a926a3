/*
 * Gives every control set empty refresh, setValue, handleValueChanged and reserved operations, and
 * a pushDefaults that walks the whole registry.
 */
#include "CSRVMivoCtrlBaseSet.h"

#include "CControl.h"
#include "CSRVMivoParamInfo.h"
#include "ParamDescriptor.h"

CSRVMivoCtrlBaseSet::CSRVMivoCtrlBaseSet(const CSRVMivoParamInfo* paramInfo) : paramInfo_(paramInfo)
{
}

CSRVMivoCtrlBaseSet::~CSRVMivoCtrlBaseSet() = default;

void CSRVMivoCtrlBaseSet::refresh()
{
}

void CSRVMivoCtrlBaseSet::setValue(std::int32_t, float)
{
}

bool CSRVMivoCtrlBaseSet::handleValueChanged(mivokit::CControl*)
{
    return false;
}

void CSRVMivoCtrlBaseSet::reserved()
{
}

void CSRVMivoCtrlBaseSet::pushDefaults()
{
    if (paramInfo_ == nullptr) {
        return;
    }
    // Starts the walk at the first control. Each next fills tag with that control's tag, and the
    // loop ends when next returns null.
    rewind();
    std::int32_t tag = 0;
    while (mivokit::CControl* control = next(&tag)) {
        if (const ParamDescriptor* descriptor = paramInfo_->GetDescriptor(tag)) {
            control->setDefaultValue(static_cast<float>(descriptor->normalisedDefault));
        }
    }
}
