// A plug-in library with the smallest effect there is, to show what the entry point does for a
// host: its effect passes the first input channel to the first output, and takes its unique id
// from a shared library beside it. When the host answers 1 to "entryTestThrow", making the effect
// throws.
#include "AudioEffectX.h"
#include "VstOpcodes.h"
#include "VstPluginMain.h"

#include <new>

int entryTestNeighbourId();

namespace {

class PassEffect : public AudioEffectX {
public:
    explicit PassEffect(audioMasterCallback audioMaster) : AudioEffectX(audioMaster, 1, 0)
    {
        setNumInputs(1);
        setNumOutputs(1);
        setUniqueID(entryTestNeighbourId());
        if (canHostDo("entryTestThrow") == 1)
            throw std::bad_alloc();
    }

    void processReplacing(float** inputs, float** outputs, VstInt32 frames) noexcept override
    {
        for (VstInt32 frame = 0; frame < frames; ++frame)
            outputs[0][frame] = inputs[0][frame];
    }
};

} // namespace

AudioEffect* createEffectInstance(audioMasterCallback audioMaster)
{
    return new PassEffect(audioMaster);
}
