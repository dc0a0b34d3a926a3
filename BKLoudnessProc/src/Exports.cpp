// The library's C entry points.
#include "BKLoudnessProc.h"
#include "LoudnessProcessor.h"

#include <new>

extern "C" BK_LOUDNESS_PROC_EXPORT BKLoudnessProc* CreateBKLoudnessProc(void)
{
    return new (std::nothrow) bkloudness::LoudnessProcessor();
}

extern "C" BK_LOUDNESS_PROC_EXPORT void DestroyBKLoudnessProc(BKLoudnessProc* processor)
{
    delete static_cast<bkloudness::LoudnessProcessor*>(processor);
}
