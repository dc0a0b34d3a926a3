/*
 * Formats logged host calls as text and decides, for each call, whether the script refuses it.
 * Every refusable call goes through scripted, which counts occurrences per "kind.operation" key.
 * call counts, logs and answers in one step. refusesNew only uses up an occurrence, so its caller
 * can log the new object's name itself with add. codeText and quotedText render arguments for that
 * text.
 */
#include "HostCallLog.h"

#include <algorithm>
#include <utility>

namespace fakeaax {

std::string HostCall::text() const
{
    std::string result = object + "." + operation + "(" + arguments + ")";
    if (!answer.empty()) {
        result += " -> " + answer;
    }
    return result;
}

CallLog::CallLog(HostScript script) : script_(std::move(script)) {}

mivoaax::Result CallLog::scripted(const std::string& key)
{
    // The count is raised before the refusals are searched, so a key's first call is occurrence 1,
    // as Refusal counts. A refused call still uses up its occurrence.
    const int occurrence = ++occurrences_[key];
    // When two refusals name the same key and occurrence, the first one listed wins.
    for (const Refusal& refusal : script_.refusals) {
        if (refusal.operation == key && refusal.occurrence == occurrence) {
            return refusal.result;
        }
    }
    return mivoaax::kSuccess;
}

mivoaax::Result CallLog::call(const std::string& kind, const std::string& object, const std::string& operation,
                              std::string arguments)
{
    // The key uses the kind rather than the object, so a refusal of "component.AddAudioIn" matches
    // whichever component object makes the call.
    const mivoaax::Result result = scripted(kind + "." + operation);
    // On success the answer stays empty, so text() leaves out the arrow. A refusal with -7 shows
    // as " -> -7".
    add({object, operation, std::move(arguments), result == mivoaax::kSuccess ? "" : std::to_string(result)});
    return result;
}

bool CallLog::refusesNew(const std::string& kind, const std::string& operation)
{
    return scripted(kind + "." + operation) != mivoaax::kSuccess;
}

void CallLog::add(HostCall call)
{
    calls_.push_back(std::move(call));
}

std::vector<std::string> CallLog::texts() const
{
    std::vector<std::string> result;
    result.reserve(calls_.size());
    for (const HostCall& call : calls_) {
        result.push_back(call.text());
    }
    return result;
}

int CallLog::count(const std::string& operation) const
{
    return static_cast<int>(std::count_if(calls_.begin(), calls_.end(),
                                          [&](const HostCall& call) { return call.operation == operation; }));
}

std::string codeText(mivoaax::FourCharCode code)
{
    std::string text = "'";
    // Bytes go out most significant first: a code built from 'A', 'B', 'C', 'D' with 'A' in the
    // top byte prints as 'ABCD'.
    for (int shift = 24; shift >= 0; shift -= 8) {
        text += static_cast<char>((code >> shift) & 0xFF);
    }
    return text + "'";
}

std::string quotedText(const char* text)
{
    if (text == nullptr) {
        return "null";
    }
    std::string quoted = "\"";
    quoted += text;
    quoted += '"';
    return quoted;
}

} // namespace fakeaax
