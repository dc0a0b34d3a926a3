// The offline-task record of effOfflinePrepare. MivoHost zero-fills one and passes it as the
// record of its private commands; only index, value, readPosition, returnValue and hostOwned
// carry anything then.
#pragma once

#include "AEffect.h"

struct VstOfflineTask {
    char processName[96];
    double readPosition;       // a float argument of a command
    double writePosition;
    VstInt32 readCount;
    VstInt32 writeCount;
    VstInt32 sizeInputBuffer;
    VstInt32 sizeOutputBuffer;
    void* inputBuffer;
    void* outputBuffer;
    double positionToProcessFrom;
    double numFramesToProcess;
    double maxFramesToWrite;
    void* extraBuffer;
    VstInt32 value;            // an integer argument or reply of a command
    VstInt32 index;            // the command code
    double numFramesInSourceFile;
    double sourceSampleRate;
    double destinationSampleRate;
    VstInt32 numSourceChannels;
    VstInt32 numDestinationChannels;
    VstInt32 sourceFormat;
    VstInt32 destinationFormat;
    char outputText[512];
    double progress;
    VstInt32 progressMode;
    char progressText[100];
    VstInt32 flags;
    VstInt32 returnValue;      // a reply buffer's capacity, then the amount written
    void* hostOwned;           // a reply buffer the host owns
    void* plugOwned;
    char future[1024];
};

static_assert(sizeof(void*) != 8 || sizeof(VstOfflineTask) == 1896, "VstOfflineTask layout");
