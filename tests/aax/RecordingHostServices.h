// The fake host's library-wide services: an assertion service that keeps every report.
#pragma once

#include "HostCallLog.h"
#include "IHostServices.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace fakeaax {

struct AssertionReport {
    std::string file; // the path as the library gave it
    std::int32_t line;
    std::string condition;
    std::int32_t flags;
};

// Keeps every report; while a call log is attached, also records each report there as
// host.HandleAssertion(<file name>, "<condition>", <flags>), so that the log shows which call it
// followed. Reports may come from any thread.
class RecordingHostServices final : public mivoaax::IHostServices {
public:
    mivoaax::Result HandleAssertion(const char* file, std::int32_t line, const char* condition,
                                    std::int32_t flags) override;

    void attach(CallLog* log);
    std::vector<AssertionReport> reports() const;
    void clear();

private:
    mutable std::mutex mutex_;
    CallLog* log_ = nullptr;
    std::vector<AssertionReport> reports_;
};

// The last part of a path: "AAXMivo_Describe.cpp" of ".../AAX/Source/AAXMivo_Describe.cpp".
std::string fileName(const std::string& path);

} // namespace fakeaax
