// The fake host's record of every call a plug-in library makes into it, and the script of the
// calls it refuses.
#pragma once

#include "AAXFourCharCode.h"
#include "AAXResult.h"

#include <map>
#include <string>
#include <vector>

namespace fakeaax {

// The host answers the occurrence-th call (counted from 1) of `operation` with `result` instead of
// doing it; an operation that hands out a new object answers null instead. Operations are named by
// the kind of host object and the call: "collection.NewDescriptor", "effect.NewPropertyMap",
// "component.NewPropertyMap", "component.AddAudioIn", "collection.AddEffect", ...
struct Refusal {
    std::string operation;
    int occurrence = 1;
    mivoaax::Result result = -1;
};

struct HostScript {
    std::vector<Refusal> refusals;
};

// One call into the host.
struct HostCall {
    std::string object;    // "collection", "effect1", "component1", "map4", "host"
    std::string operation; // "AddMeters"
    std::string arguments; // as text: strings quoted, codes as 'Mo  ', host objects by name
    std::string answer;    // empty for success; the failure code; or the new object's name or "null"

    // object.operation(arguments), followed by " -> answer" when there is an answer.
    std::string text() const;
};

class CallLog {
public:
    explicit CallLog(HostScript script = {});

    // Records a call of `kind`.`operation` on `object` and answers the scripted result (kSuccess
    // unless a refusal names this occurrence).
    mivoaax::Result call(const std::string& kind, const std::string& object, const std::string& operation,
                         std::string arguments);
    // For operations that hand out a new object: true when the script refuses this occurrence.
    // The caller then records the call with add().
    bool refusesNew(const std::string& kind, const std::string& operation);
    void add(HostCall call);

    const std::vector<HostCall>& calls() const { return calls_; }
    // The text of every call, in order.
    std::vector<std::string> texts() const;
    // How many calls of `operation` (any object) were made.
    int count(const std::string& operation) const;

private:
    // The scripted answer of the next occurrence of `kind.operation`, kSuccess when none.
    mivoaax::Result scripted(const std::string& key);

    HostScript script_;
    std::map<std::string, int> occurrences_;
    std::vector<HostCall> calls_;
};

// 'MinL': the code's four characters in quotes, spaces kept.
std::string codeText(mivoaax::FourCharCode code);
// "text" in double quotes, or null.
std::string quotedText(const char* text);

} // namespace fakeaax
