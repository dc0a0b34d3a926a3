// Where the core sends its usage events (codes in HostUsageEvents.h). MivoHost's statistics
// client is one; tests record them.
#pragma once

#include <cstdint>
#include <string>

class IUsageEventSink
{
public:
    virtual ~IUsageEventSink() = default;

    // Event `code` with its text (the text a code takes is listed in HostUsageEvents.h); false
    // when the event cannot be reported at all. Called from the GUI, processing and watch-folder
    // threads. kUsageFileProcessed comes from the processing thread while the job's outputs are
    // still open (so the group can still be described) and before the outputs are finished.
    virtual bool reportUsageEvent(std::int32_t code, const std::string& text) = 0;
};
