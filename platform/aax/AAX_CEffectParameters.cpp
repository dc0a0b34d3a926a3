/*
 * Answers the host's parameter, chunk and automation calls over the effect's ParameterManager,
 * turns null pointers and unknown identifiers into error results, and keeps exceptions from
 * reaching the host through guarded. A value from the host goes through
 * UpdateParameterNormalizedValue, which stores it, marks the parameter's packets changed and
 * dispatches them to the controller. The one default chunk is the text made by
 * parameterValuesText. GetChunkSize builds that text and keeps it in pendingChunk_ so the GetChunk
 * that follows returns the same bytes. SetChunk and CompareActiveChunk parse a chunk whole with
 * readParameterValues before they touch any parameter.
 */
#include "AAX_CEffectParameters.h"

#include "AAXText.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

namespace mivoaax {

namespace {

// Every operation that could throw (allocation) runs inside this: nothing leaves for the host.
template <class Body>
Result guarded(Body&& body) noexcept
{
    // The body's own result passes through unchanged; any exception, allocation failure included,
    // becomes kErrorNullObject.
    try {
        return body();
    } catch (...) {
        return kErrorNullObject;
    }
}

// The value lines of the default chunk, or nothing when one line does not read.
std::optional<std::vector<std::pair<std::string, double>>> readParameterValues(std::string_view text)
{
    std::vector<std::pair<std::string, double>> values;
    // Each pass takes one line up to '\n'. A last line without '\n' is still read, a trailing '\n'
    // ends the loop without an empty line, and the empty text gives an empty list.
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        // The value follows the last blank, so an identifier may hold blanks: "gain mix 0.5" gives
        // "gain mix" and 0.5. A line with no blank, one that starts with its only blank, or an
        // empty line between two others refuses the whole chunk.
        const std::size_t blank = line.rfind(' ');
        if (blank == std::string_view::npos || blank == 0) {
            return std::nullopt;
        }
        const std::string_view number = line.substr(blank + 1);
        double value = 0.0;
        const auto [last, error] = std::from_chars(number.data(), number.data() + number.size(), value);
        // The whole number must parse: "0.5x" leaves last short of the end and fails. from_chars
        // does not depend on the global locale. Infinity passes; values outside 0 to 1 are clamped
        // later by SetParameterNormalizedValue.
        if (error != std::errc() || last != number.data() + number.size() || std::isnan(value)) {
            return std::nullopt;
        }
        values.emplace_back(std::string(line.substr(0, blank)), value);
    }
    return values;
}

} // namespace

Result AAX_CEffectParameters::Initialize(const EffectHostInterfaces& host)
{
    // Stored before EffectInit, so the effect's set-up can already use controller(),
    // automationDelegate() and transport().
    host_ = host;
    // Packets are posted only after a successful EffectInit, once its registerPacket calls have
    // run; dispatch's own result and any exception it throws are dropped.
    const Result result = guarded([&] { return EffectInit(); });
    if (result == kSuccess) {
        // A packet the host refuses stays due and goes with the next change of its parameter.
        guarded([&] { return packets_.dispatch(parameters_, host_.controller); });
    }
    return result;
}

Result AAX_CEffectParameters::registerPacket(std::string id, ContextField field, PacketGenerator generator)
{
    return packets_.registerPacket(std::move(id), field, std::move(generator));
}

Result AAX_CEffectParameters::Uninitialize()
{
    // Only the interfaces are reset; the parameters, registered packets and pending chunk stay.
    host_ = {};
    return kSuccess;
}

Result AAX_CEffectParameters::EffectInit()
{
    return kSuccess;
}

Result AAX_CEffectParameters::GetNumberOfParameters(std::int32_t* count)
{
    if (count == nullptr) {
        return kErrorNullObject;
    }
    *count = parameters_.count();
    return kSuccess;
}

Result AAX_CEffectParameters::GetParameterIDFromIndex(std::int32_t index, char* id, std::int32_t capacityInBytes)
{
    // at answers null for an index outside the manager's range, a negative one included. The empty
    // text then still writes a terminator into the host's buffer when it has room.
    const Parameter* parameter = parameters_.at(index);
    if (parameter == nullptr) {
        copyText({}, id, capacityInBytes);
        return kErrorUnknownParameter;
    }
    return copyText(parameter->id(), id, capacityInBytes);
}

Result AAX_CEffectParameters::GetParameterIndex(const char* id, std::int32_t* index)
{
    if (id == nullptr || index == nullptr) {
        return kErrorNullObject;
    }
    *index = parameters_.indexOf(id);
    // indexOf's negative answer for an unknown identifier is written to *index as well as
    // reported.
    return *index < 0 ? kErrorUnknownParameter : kSuccess;
}

Result AAX_CEffectParameters::GetMasterBypassParameter(char* id, std::int32_t capacityInBytes)
{
    if (parameters_.find(kMasterBypassID) == nullptr) {
        copyText({}, id, capacityInBytes);
        return kErrorUnknownParameter;
    }
    return copyText(kMasterBypassID, id, capacityInBytes);
}

namespace {

// The parameter of `id` and the output pointer both present, then `read` answers; else the error.
template <class Out, class Read>
Result readParameter(const ParameterManager& parameters, const char* id, Out* out, Read&& read)
{
    if (id == nullptr || out == nullptr) {
        return kErrorNullObject;
    }
    const Parameter* parameter = parameters.find(id);
    if (parameter == nullptr) {
        return kErrorUnknownParameter;
    }
    *out = read(*parameter);
    return kSuccess;
}

} // namespace

Result AAX_CEffectParameters::GetParameterName(const char* id, char* name, std::int32_t capacityInBytes)
{
    // A null id still clears the buffer and is then told apart from an unknown id by the result.
    const Parameter* parameter = id == nullptr ? nullptr : parameters_.find(id);
    if (parameter == nullptr) {
        copyText({}, name, capacityInBytes);
        return id == nullptr ? kErrorNullObject : kErrorUnknownParameter;
    }
    return copyText(parameter->name(), name, capacityInBytes);
}

Result AAX_CEffectParameters::GetParameterValueKind(const char* id, ParameterValueKind* kind)
{
    return readParameter(parameters_, id, kind, [](const Parameter& p) { return p.kind(); });
}

Result AAX_CEffectParameters::GetParameterIsAutomatable(const char* id, bool* automatable)
{
    return readParameter(parameters_, id, automatable, [](const Parameter& p) { return p.automatable(); });
}

Result AAX_CEffectParameters::GetParameterNumberOfSteps(const char* id, std::int32_t* steps)
{
    return readParameter(parameters_, id, steps, [](const Parameter& p) { return p.numberOfSteps(); });
}

Result AAX_CEffectParameters::GetParameterType(const char* id, ParameterType* type)
{
    return readParameter(parameters_, id, type, [](const Parameter& p) { return p.type(); });
}

Result AAX_CEffectParameters::GetParameterDefaultNormalizedValue(const char* id, double* normalized)
{
    return readParameter(parameters_, id, normalized, [](const Parameter& p) { return p.defaultNormalizedValue(); });
}

Result AAX_CEffectParameters::GetParameterNormalizedValue(const char* id, double* normalized)
{
    return readParameter(parameters_, id, normalized, [](const Parameter& p) { return p.normalizedValue(); });
}

Result AAX_CEffectParameters::SetParameterNormalizedValue(const char* id, double normalized)
{
    if (id == nullptr) {
        return kErrorNullObject;
    }
    if (std::isnan(normalized)) {
        return kErrorInvalidValue;
    }
    if (parameters_.find(id) == nullptr) {
        return kErrorUnknownParameter;
    }
    // NaN was refused first because it fails both comparisons and would pass the clamp unchanged.
    // Example: 1.3 becomes 1.0 and -0.2 becomes 0.0.
    const double clamped = normalized < 0.0 ? 0.0 : (normalized > 1.0 ? 1.0 : normalized);
    // With automation the value is only requested, and nothing changes here until the host calls
    // UpdateParameterNormalizedValue.
    if (host_.automation != nullptr) {
        return host_.automation->PostSetValueRequest(id, clamped);
    }
    return UpdateParameterNormalizedValue(id, clamped, ParameterUpdateSource::Unspecified);
}

// Unlike SetParameterNormalizedValue, this does no clamping of its own.
Result AAX_CEffectParameters::UpdateParameterNormalizedValue(const char* id, double normalized, ParameterUpdateSource)
{
    if (id == nullptr) {
        return kErrorNullObject;
    }
    if (std::isnan(normalized)) {
        return kErrorInvalidValue;
    }
    Parameter* parameter = parameters_.find(id);
    if (parameter == nullptr) {
        return kErrorUnknownParameter;
    }
    parameter->setNormalizedValue(normalized);
    // The mark comes before dispatch so this parameter's packets are among those sent. A failed
    // dispatch leaves the value stored and the result kSuccess.
    packets_.markChanged(id);
    guarded([&] { return packets_.dispatch(parameters_, host_.controller); });
    return kSuccess;
}

Result AAX_CEffectParameters::GetParameterValueFromString(const char* id, double* normalized, const char* text)
{
    if (id == nullptr || normalized == nullptr || text == nullptr) {
        return kErrorNullObject;
    }
    const Parameter* parameter = parameters_.find(id);
    if (parameter == nullptr) {
        return kErrorUnknownParameter;
    }
    // valueFromText writes *normalized; a text it cannot read gives kErrorValueText.
    return guarded([&] { return parameter->valueFromText(text, *normalized) ? kSuccess : kErrorValueText; });
}

Result AAX_CEffectParameters::GetParameterStringFromValue(const char* id, double normalized, char* text,
                                                          std::int32_t maxLength)
{
    if (id == nullptr || text == nullptr || maxLength < 0) {
        return kErrorNullObject;
    }
    const Parameter* parameter = parameters_.find(id);
    if (parameter == nullptr) {
        // text is not null and maxLength is not negative here, so the terminator alone is written.
        text[0] = '\0';
        return kErrorUnknownParameter;
    }
    // maxLength counts characters without the terminator, so the buffer is taken as maxLength + 1
    // bytes. Example: maxLength 7 allows at most 7 bytes of text plus the zero, cut where no UTF-8
    // sequence is split.
    return guarded([&] { return copyText(parameter->valueText(normalized, 0), text, maxLength + 1); });
}

Result AAX_CEffectParameters::postEdit(const char* id, Result (IAutomationDelegate::*post)(const char*))
{
    if (id == nullptr) {
        return kErrorNullObject;
    }
    if (parameters_.find(id) == nullptr) {
        return kErrorUnknownParameter;
    }
    // The member-function pointer lets touch and release share these checks. An unknown identifier
    // is refused even when there is no automation.
    return host_.automation == nullptr ? kSuccess : (host_.automation->*post)(id);
}

Result AAX_CEffectParameters::TouchParameter(const char* id)
{
    return postEdit(id, &IAutomationDelegate::PostTouchRequest);
}

Result AAX_CEffectParameters::ReleaseParameter(const char* id)
{
    return postEdit(id, &IAutomationDelegate::PostReleaseRequest);
}

Result AAX_CEffectParameters::GetNumberOfChunks(std::int32_t* count)
{
    if (count == nullptr) {
        return kErrorNullObject;
    }
    *count = 1;
    return kSuccess;
}

Result AAX_CEffectParameters::GetChunkIDFromIndex(std::int32_t index, ChunkId* id)
{
    if (id == nullptr) {
        return kErrorNullObject;
    }
    if (index != 0) {
        return kErrorStateChunk;
    }
    *id = kParameterValuesChunkId;
    return kSuccess;
}

std::string AAX_CEffectParameters::parameterValuesText() const
{
    std::string text;
    // Lines follow the manager's index order, 0 to count() - 1.
    for (std::int32_t i = 0; i < parameters_.count(); ++i) {
        const Parameter& parameter = *parameters_.at(i);
        // Shortest text that reads back as the same double.
        char number[32];
        const auto [end, error] = std::to_chars(number, number + sizeof number, parameter.normalizedValue());
        text += parameter.id();
        text += ' ';
        // to_chars without a format gives the shortest text that reads back exactly, so 0.1 is
        // written "0.1". On an error the value part is left empty.
        text.append(number, error == std::errc() ? end : number);
        text += '\n';
    }
    return text;
}

Result AAX_CEffectParameters::GetChunkSize(ChunkId id, std::uint32_t* sizeInBytes)
{
    if (sizeInBytes == nullptr) {
        return kErrorNullObject;
    }
    if (id != kParameterValuesChunkId) {
        return kErrorStateChunk;
    }
    return guarded([&] {
        std::string text = parameterValuesText();
        *sizeInBytes = static_cast<std::uint32_t>(text.size());
        pendingChunk_.keep(id, std::move(text));
        return kSuccess;
    });
}

Result AAX_CEffectParameters::GetChunk(ChunkId id, ChunkRecord* chunk)
{
    if (chunk == nullptr) {
        return kErrorNullObject;
    }
    if (id != kParameterValuesChunkId) {
        return kErrorStateChunk;
    }
    return guarded([&] {
        // take hands over the text kept for this id; without a preceding GetChunkSize, or after
        // SetChunk cleared it, the text is made afresh.
        std::optional<std::string> text = pendingChunk_.take(id);
        return writeChunk(*chunk, id, kParameterValuesChunkName, text ? *text : parameterValuesText());
    });
}

Result AAX_CEffectParameters::SetChunk(ChunkId id, const ChunkRecord* chunk)
{
    if (chunk == nullptr) {
        return kErrorNullObject;
    }
    // Cleared before any check, so a later GetChunk never returns text from before this call.
    pendingChunk_.clear();
    const std::optional<std::string_view> bytes = chunkBytes(*chunk);
    if (id != kParameterValuesChunkId || !bytes) {
        return kErrorStateChunk;
    }
    return guarded([&] {
        // The whole chunk is parsed before any value is set, so one bad line leaves every
        // parameter as it was.
        const auto values = readParameterValues(*bytes);
        if (!values) {
            return kErrorStateChunk;
        }
        for (const auto& [parameterId, value] : *values) {
            // A value of a parameter this version no longer has is passed over.
            if (parameters_.find(parameterId) != nullptr) {
                // Goes through SetParameterNormalizedValue, so each value is clamped and, when the
                // host's automation is present, only requested from the host rather than stored
                // here; each call's result is dropped.
                SetParameterNormalizedValue(parameterId.c_str(), value);
            }
        }
        return kSuccess;
    });
}

Result AAX_CEffectParameters::CompareActiveChunk(const ChunkRecord* chunk, bool* isEqual)
{
    if (chunk == nullptr || isEqual == nullptr) {
        return kErrorNullObject;
    }
    *isEqual = false;
    const std::optional<std::string_view> bytes = chunkBytes(*chunk);
    if (chunk->chunkId != kParameterValuesChunkId || !bytes) {
        return kSuccess;
    }
    return guarded([&] {
        const auto values = readParameterValues(*bytes);
        if (!values) {
            return kSuccess;
        }
        for (const auto& [parameterId, value] : *values) {
            const Parameter* parameter = parameters_.find(parameterId);
            // Compared exactly, since the chunk's values read back bit for bit. Unlike SetChunk,
            // an identifier the effect lacks makes the chunk unequal. A parameter the chunk does
            // not mention is not looked at.
            if (parameter == nullptr || parameter->normalizedValue() != value) {
                return kSuccess;
            }
        }
        *isEqual = true;
        return kSuccess;
    });
}

Result AAX_CEffectParameters::NotificationReceived(NotificationType, const void*, std::uint32_t)
{
    return kSuccess;
}

} // namespace mivoaax
