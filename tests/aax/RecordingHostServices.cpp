/*
 * Stores each assertion report under one mutex and, while a call log is attached, also logs it;
 * attach, reports and clear take the same lock, so reports from other threads never interleave
 * with them.
 */
#include "RecordingHostServices.h"

namespace fakeaax {

std::string fileName(const std::string& path)
{
    // Only '/' separates parts: "src/a/B.cpp" gives "B.cpp", and a path without a slash comes back
    // whole.
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

mivoaax::Result RecordingHostServices::HandleAssertion(const char* file, std::int32_t line, const char* condition,
                                                       std::int32_t flags)
{
    std::lock_guard lock(mutex_);
    // Null file or condition pointers are kept as empty strings.
    AssertionReport report{file == nullptr ? "" : file, line, condition == nullptr ? "" : condition, flags};
    if (log_ != nullptr) {
        log_->add({"host", "HandleAssertion",
                   fileName(report.file) + ", " + quotedText(condition) + ", " + std::to_string(flags), ""});
    }
    reports_.push_back(std::move(report));
    return mivoaax::kSuccess;
}

void RecordingHostServices::attach(CallLog* log)
{
    std::lock_guard lock(mutex_);
    log_ = log;
}

std::vector<AssertionReport> RecordingHostServices::reports() const
{
    std::lock_guard lock(mutex_);
    // Returns a copy, so callers read it without holding the lock.
    return reports_;
}

void RecordingHostServices::clear()
{
    std::lock_guard lock(mutex_);
    reports_.clear();
}

} // namespace fakeaax
