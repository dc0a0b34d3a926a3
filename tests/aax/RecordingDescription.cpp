/*
 * Records what a plug-in's description code hands to a fake host: property maps, component
 * descriptors, effect descriptors and the collection they end up in. Every call is first passed to
 * the record's log, which writes it down and returns the result, possibly a scripted refusal; an
 * object keeps the call's data only when that result is success. DescriptionRecord owns every
 * object it makes, names each one by kind and count, and maps interface pointers back to them, so
 * arguments can be logged by name. A component descriptor builds one current ComponentRecord that
 * AddComponent copies into the effect, and tests later look components up by stem format and
 * create procedures by kind.
 */
#include "RecordingDescription.h"

#include <algorithm>

namespace fakeaax {

namespace {

// The name of an object handed to the host: "null", "foreign" when the host did not make it.
template <class Recorded>
std::string nameOf(const void* given, const Recorded* found)
{
    // A null pointer is checked first because it also has no recorded object; "foreign" means a
    // non-null pointer that this record did not make.
    if (given == nullptr) {
        return "null";
    }
    return found == nullptr ? "foreign" : found->name();
}

// Procedures are logged only as "null" or "procedure", so the log text never depends on an
// address.
std::string procedureText(const void* procedure)
{
    return procedure == nullptr ? "null" : "procedure";
}

} // namespace

// ---- Property map ----

mivoaax::Result RecordingPropertyMap::AddProperty(mivoaax::PropertyId id, mivoaax::PropertyValue value)
{
    // The log's answer decides: a refused property is logged but not stored, so find never sees
    // it.
    const mivoaax::Result result = record_.log().call("map", name_, "AddProperty", std::to_string(id) + ", " + std::to_string(value));
    if (result == mivoaax::kSuccess) {
        properties_.emplace_back(id, value);
    }
    return result;
}

// Searching from the back makes a repeated id answer with its latest value; adding id 5 with 1 and
// then with 2 finds 2.
std::optional<mivoaax::PropertyValue> RecordingPropertyMap::find(mivoaax::PropertyId id) const
{
    const auto found = std::find_if(properties_.rbegin(), properties_.rend(),
                                    [id](const auto& property) { return property.first == id; });
    if (found == properties_.rend()) {
        return std::nullopt;
    }
    return found->second;
}

// A component with no property map, or a map without the stem format property, reports format 0.
mivoaax::StemFormat ComponentRecord::stemFormat() const
{
    if (properties == nullptr) {
        return 0;
    }
    return properties->find(mivoaax::kPropertyInputStemFormat).value_or(0);
}

// ---- Component descriptor ----

mivoaax::Result RecordingComponentDescriptor::call(const std::string& operation, std::string arguments)
{
    return record_.log().call("component", name_, operation, std::move(arguments));
}

mivoaax::Result RecordingComponentDescriptor::Clear()
{
    // The current component is reset only when the log accepts the call; a refused Clear leaves
    // everything added so far.
    const mivoaax::Result result = call("Clear", "");
    if (result == mivoaax::kSuccess) {
        current_ = {};
    }
    return result;
}

// Each accepted call overwrites the target, so adding audio in twice keeps only the later field.
mivoaax::Result RecordingComponentDescriptor::addField(const std::string& operation, mivoaax::ContextField field,
                                                       std::optional<mivoaax::ContextField>& target)
{
    const mivoaax::Result result = call(operation, std::to_string(field));
    if (result == mivoaax::kSuccess) {
        target = field;
    }
    return result;
}

mivoaax::Result RecordingComponentDescriptor::AddAudioIn(mivoaax::ContextField field)
{
    return addField("AddAudioIn", field, current_.audioIn);
}

mivoaax::Result RecordingComponentDescriptor::AddAudioOut(mivoaax::ContextField field)
{
    return addField("AddAudioOut", field, current_.audioOut);
}

mivoaax::Result RecordingComponentDescriptor::AddAudioBufferLength(mivoaax::ContextField field)
{
    return addField("AddAudioBufferLength", field, current_.bufferLength);
}

mivoaax::Result RecordingComponentDescriptor::AddMeters(mivoaax::ContextField field, const mivoaax::FourCharCode* meterIds,
                                                        std::uint32_t meterCount)
{
    // The meter codes are copied before the call is logged; with null meterIds the count is still
    // logged but no meters are stored. A non-null array must hold meterCount codes.
    std::vector<mivoaax::FourCharCode> meters;
    std::string list;
    if (meterIds == nullptr) {
        list += "null";
    } else {
        meters.assign(meterIds, meterIds + meterCount);
        list += '[';
        for (std::size_t i = 0; i < meters.size(); ++i) {
            list += (i == 0 ? "" : ", ") + codeText(meters[i]);
        }
        list += ']';
    }
    const mivoaax::Result result = call("AddMeters", std::to_string(field) + ", " + list + ", " + std::to_string(meterCount));
    if (result == mivoaax::kSuccess) {
        current_.meterField = field;
        current_.meters = std::move(meters);
    }
    return result;
}

mivoaax::Result RecordingComponentDescriptor::AddPrivateData(mivoaax::ContextField field, std::int32_t sizeInBytes,
                                                             std::int32_t options)
{
    // Private data entries accumulate in call order, one per accepted call; none replaces an
    // earlier one.
    const mivoaax::Result result = call("AddPrivateData", std::to_string(field) + ", " + std::to_string(sizeInBytes) + ", " +
                                                              std::to_string(options));
    if (result == mivoaax::kSuccess) {
        current_.privateData.push_back({field, sizeInBytes, options});
    }
    return result;
}

mivoaax::IPropertyMap* RecordingComponentDescriptor::NewPropertyMap()
{
    return record_.newPropertyMap("component", name_);
}

mivoaax::Result RecordingComponentDescriptor::AddProcessProc_Native(mivoaax::RenderProcedure render,
                                                                    mivoaax::IPropertyMap* properties,
                                                                    mivoaax::InstanceInitProcedure instanceInit,
                                                                    mivoaax::BackgroundProcedure background,
                                                                    mivoaax::ProcessProcId* procId)
{
    // The map is looked up before logging; a map this record did not make is logged as "foreign"
    // and stored as null.
    const RecordingPropertyMap* map = record_.findPropertyMap(properties);
    const mivoaax::Result result =
        call("AddProcessProc_Native", procedureText(reinterpret_cast<const void*>(render)) + ", " + nameOf(properties, map) +
                                          ", " + procedureText(reinterpret_cast<const void*>(instanceInit)) + ", " +
                                          procedureText(reinterpret_cast<const void*>(background)) + ", " +
                                          (procId == nullptr ? "null" : "output"));
    // Only render and the map are kept; instanceInit and background are logged, and procId is
    // logged as "null" or "output" but never written.
    if (result == mivoaax::kSuccess) {
        current_.render = render;
        current_.properties = map;
    }
    return result;
}

// ---- Effect descriptor ----

mivoaax::Result RecordingEffectDescriptor::call(const std::string& operation, std::string arguments)
{
    return record_.log().call("effect", name_, operation, std::move(arguments));
}

mivoaax::IComponentDescriptor* RecordingEffectDescriptor::NewComponentDescriptor()
{
    return record_.newComponentDescriptor("effect", name_);
}

mivoaax::Result RecordingEffectDescriptor::AddName(const char* name)
{
    const mivoaax::Result result = call("AddName", quotedText(name));
    // A null name is logged but not stored.
    if (result == mivoaax::kSuccess && name != nullptr) {
        names_.emplace_back(name);
    }
    return result;
}

mivoaax::Result RecordingEffectDescriptor::AddCategory(mivoaax::EffectCategory category)
{
    // The category is only logged; nothing is kept for later lookups.
    return call("AddCategory", std::to_string(category));
}

mivoaax::Result RecordingEffectDescriptor::AddComponent(mivoaax::IComponentDescriptor* component)
{
    // AddComponent copies the component's current state now, so later calls on that component
    // descriptor do not reach the effect's list; a foreign component is logged but never stored.
    const RecordingComponentDescriptor* recorded = record_.findComponentDescriptor(component);
    const mivoaax::Result result = call("AddComponent", nameOf(component, recorded));
    if (result == mivoaax::kSuccess && recorded != nullptr) {
        components_.push_back(recorded->current());
    }
    return result;
}

mivoaax::Result RecordingEffectDescriptor::AddProcPtr(mivoaax::CreateProcedure procedure, mivoaax::ProcPtrKind kind)
{
    const mivoaax::Result result = call("AddProcPtr", procedureText(reinterpret_cast<const void*>(procedure)) + ", " +
                                                          std::to_string(static_cast<std::int32_t>(kind)));
    if (result == mivoaax::kSuccess) {
        // Procedures stay in call order, so procedure(kind) answers with the first one added for a
        // kind.
        procedures_.push_back({kind, procedure});
    }
    return result;
}

mivoaax::IPropertyMap* RecordingEffectDescriptor::NewPropertyMap()
{
    return record_.newPropertyMap("effect", name_);
}

mivoaax::Result RecordingEffectDescriptor::AddMeterDescription(mivoaax::FourCharCode meterId, const char* name,
                                                               mivoaax::IPropertyMap* properties)
{
    const RecordingPropertyMap* map = record_.findPropertyMap(properties);
    const mivoaax::Result result =
        call("AddMeterDescription", codeText(meterId) + ", " + quotedText(name) + ", " + nameOf(properties, map));
    if (result == mivoaax::kSuccess) {
        // A null name is stored as an empty string, and a foreign map as null.
        meters_.push_back({meterId, name == nullptr ? "" : name, map});
    }
    return result;
}

// Returns the first added component whose stem format matches; components without a property map
// match format 0.
const ComponentRecord* RecordingEffectDescriptor::component(mivoaax::StemFormat format) const
{
    const auto found = std::find_if(components_.begin(), components_.end(),
                                    [format](const ComponentRecord& c) { return c.stemFormat() == format; });
    return found == components_.end() ? nullptr : &*found;
}

// Null when no procedure of that kind was accepted.
mivoaax::CreateProcedure RecordingEffectDescriptor::procedure(mivoaax::ProcPtrKind kind) const
{
    const auto found = std::find_if(procedures_.begin(), procedures_.end(),
                                    [kind](const CreateProcedureRecord& p) { return p.kind == kind; });
    return found == procedures_.end() ? nullptr : found->procedure;
}

// ---- Collection ----

mivoaax::Result RecordingCollection::call(const std::string& operation, std::string arguments)
{
    // The collection is logged under the fixed caller and name "collection".
    return record_.log().call("collection", "collection", operation, std::move(arguments));
}

mivoaax::IEffectDescriptor* RecordingCollection::NewDescriptor()
{
    return record_.newEffectDescriptor("collection", "collection");
}

mivoaax::Result RecordingCollection::AddEffect(const char* effectId, mivoaax::IEffectDescriptor* descriptor)
{
    const RecordingEffectDescriptor* recorded = record_.findEffectDescriptor(descriptor);
    const mivoaax::Result result = call("AddEffect", quotedText(effectId) + ", " + nameOf(descriptor, recorded));
    if (result == mivoaax::kSuccess) {
        // A null id is stored as an empty string, and a foreign or null descriptor as a null
        // pointer beside it.
        effects_.emplace_back(effectId == nullptr ? "" : effectId, recorded);
    }
    return result;
}

mivoaax::Result RecordingCollection::SetManufacturerName(const char* name)
{
    return call("SetManufacturerName", quotedText(name));
}

mivoaax::Result RecordingCollection::AddPackageName(const char* name)
{
    return call("AddPackageName", quotedText(name));
}

mivoaax::Result RecordingCollection::SetPackageVersion(std::uint32_t version)
{
    return call("SetPackageVersion", std::to_string(version));
}

// ---- The record ----

DescriptionRecord::DescriptionRecord(HostScript script) : log_(std::move(script)) {}

// Only the first effect added counts; null when none was added or when that one was foreign.
const RecordingEffectDescriptor* DescriptionRecord::addedEffect() const
{
    const auto& effects = collection_.effects();
    return effects.empty() ? nullptr : effects.front().second;
}

// Asks the log whether this creation is refused; if so nothing is made and the caller gets null.
// Names count from 1 among objects actually made, so after one refusal the first component made is
// still "component1". The log entry has empty arguments and the new name, or "null", as its text.
template <class Object>
Object* DescriptionRecord::make(std::vector<std::unique_ptr<Object>>& objects, const std::string& prefix,
                                const std::string& kind, const std::string& caller, const std::string& operation)
{
    Object* made = nullptr;
    if (!log_.refusesNew(kind, operation)) {
        // The record owns each object through unique_ptr, so pointers handed out stay valid as the
        // vector grows, for as long as the record lives.
        objects.push_back(std::make_unique<Object>(*this, prefix + std::to_string(objects.size() + 1)));
        made = objects.back().get();
    }
    log_.add({caller, operation, "", made == nullptr ? "null" : made->name()});
    return made;
}

RecordingEffectDescriptor* DescriptionRecord::newEffectDescriptor(const std::string& kind, const std::string& caller)
{
    return make(effects_, "effect", kind, caller, "NewDescriptor");
}

RecordingComponentDescriptor* DescriptionRecord::newComponentDescriptor(const std::string& kind, const std::string& caller)
{
    return make(components_, "component", kind, caller, "NewComponentDescriptor");
}

RecordingPropertyMap* DescriptionRecord::newPropertyMap(const std::string& kind, const std::string& caller)
{
    return make(maps_, "map", kind, caller, "NewPropertyMap");
}

namespace {

// Each candidate is converted to the interface type before comparing, so an interface pointer
// matches its object even where the pointer value changes on conversion; a null object matches
// nothing.
template <class Recorded, class Interface>
const Recorded* findAmong(const std::vector<std::unique_ptr<Recorded>>& objects, const Interface* object)
{
    for (const auto& candidate : objects) {
        if (static_cast<const Interface*>(candidate.get()) == object) {
            return candidate.get();
        }
    }
    return nullptr;
}

} // namespace

const RecordingComponentDescriptor* DescriptionRecord::findComponentDescriptor(const mivoaax::IComponentDescriptor* component) const
{
    return findAmong(components_, component);
}

const RecordingPropertyMap* DescriptionRecord::findPropertyMap(const mivoaax::IPropertyMap* map) const
{
    return findAmong(maps_, map);
}

const RecordingEffectDescriptor* DescriptionRecord::findEffectDescriptor(const mivoaax::IEffectDescriptor* effect) const
{
    return findAmong(effects_, effect);
}

} // namespace fakeaax
