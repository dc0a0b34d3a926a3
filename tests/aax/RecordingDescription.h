// The fake host's side of one description: a collection, effect and component descriptors and
// property maps that record every call in a CallLog and keep what they were given.
#pragma once

#include "AAXContext.h"
#include "AAXFourCharCode.h"
#include "AAXProperties.h"
#include "AAXStemFormat.h"
#include "HostCallLog.h"
#include "HostObject.h"
#include "ICollection.h"
#include "IComponentDescriptor.h"
#include "IEffectDescriptor.h"
#include "IPropertyMap.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace fakeaax {

class DescriptionRecord;

class RecordingPropertyMap final : public mivoaax::IPropertyMap {
public:
    RecordingPropertyMap(DescriptionRecord& record, std::string name) : record_(record), name_(std::move(name)) {}

    mivoaax::Result AddProperty(mivoaax::PropertyId id, mivoaax::PropertyValue value) override;

    const std::string& name() const { return name_; }
    // Every property in the order it was added (an id added again appears again).
    const std::vector<std::pair<mivoaax::PropertyId, mivoaax::PropertyValue>>& properties() const { return properties_; }
    // The last value added for `id`.
    std::optional<mivoaax::PropertyValue> find(mivoaax::PropertyId id) const;

private:
    DescriptionRecord& record_;
    std::string name_;
    std::vector<std::pair<mivoaax::PropertyId, mivoaax::PropertyValue>> properties_;
};

struct PrivateDataRecord {
    mivoaax::ContextField field;
    std::int32_t sizeInBytes;
    std::int32_t options;
};

// What a component descriptor held when AddComponent took it.
struct ComponentRecord {
    std::optional<mivoaax::ContextField> audioIn;
    std::optional<mivoaax::ContextField> audioOut;
    std::optional<mivoaax::ContextField> bufferLength;
    std::optional<mivoaax::ContextField> meterField;
    std::vector<mivoaax::FourCharCode> meters;
    std::vector<PrivateDataRecord> privateData;
    const RecordingPropertyMap* properties = nullptr;
    mivoaax::RenderProcedure render = nullptr;

    // The input stem format its properties declare, or 0.
    mivoaax::StemFormat stemFormat() const;
};

class RecordingComponentDescriptor final : public mivoaax::IComponentDescriptor {
public:
    RecordingComponentDescriptor(DescriptionRecord& record, std::string name) : record_(record), name_(std::move(name)) {}

    mivoaax::Result Clear() override;
    mivoaax::Result AddAudioIn(mivoaax::ContextField field) override;
    mivoaax::Result AddAudioOut(mivoaax::ContextField field) override;
    mivoaax::Result AddAudioBufferLength(mivoaax::ContextField field) override;
    mivoaax::Result AddMeters(mivoaax::ContextField field, const mivoaax::FourCharCode* meterIds,
                              std::uint32_t meterCount) override;
    mivoaax::Result AddPrivateData(mivoaax::ContextField field, std::int32_t sizeInBytes, std::int32_t options) override;
    mivoaax::IPropertyMap* NewPropertyMap() override;
    mivoaax::Result AddProcessProc_Native(mivoaax::RenderProcedure render, mivoaax::IPropertyMap* properties,
                                          mivoaax::InstanceInitProcedure instanceInit,
                                          mivoaax::BackgroundProcedure background,
                                          mivoaax::ProcessProcId* procId) override;

    const std::string& name() const { return name_; }
    // What the descriptor holds now.
    const ComponentRecord& current() const { return current_; }

private:
    mivoaax::Result call(const std::string& operation, std::string arguments);
    // Records a call that names one context field, and keeps the field in `target` when accepted.
    mivoaax::Result addField(const std::string& operation, mivoaax::ContextField field,
                             std::optional<mivoaax::ContextField>& target);

    DescriptionRecord& record_;
    std::string name_;
    ComponentRecord current_;
};

struct CreateProcedureRecord {
    mivoaax::ProcPtrKind kind;
    mivoaax::CreateProcedure procedure;
};

struct MeterDescriptionRecord {
    mivoaax::FourCharCode meter;
    std::string name;
    const RecordingPropertyMap* properties;
};

class RecordingEffectDescriptor final : public mivoaax::IEffectDescriptor {
public:
    RecordingEffectDescriptor(DescriptionRecord& record, std::string name) : record_(record), name_(std::move(name)) {}

    mivoaax::IComponentDescriptor* NewComponentDescriptor() override;
    mivoaax::Result AddName(const char* name) override;
    mivoaax::Result AddCategory(mivoaax::EffectCategory category) override;
    mivoaax::Result AddComponent(mivoaax::IComponentDescriptor* component) override;
    mivoaax::Result AddProcPtr(mivoaax::CreateProcedure procedure, mivoaax::ProcPtrKind kind) override;
    mivoaax::IPropertyMap* NewPropertyMap() override;
    mivoaax::Result AddMeterDescription(mivoaax::FourCharCode meterId, const char* name,
                                        mivoaax::IPropertyMap* properties) override;

    const std::string& name() const { return name_; }
    const std::vector<std::string>& names() const { return names_; }
    const std::vector<ComponentRecord>& components() const { return components_; }
    const std::vector<CreateProcedureRecord>& procedures() const { return procedures_; }
    const std::vector<MeterDescriptionRecord>& meters() const { return meters_; }
    // The component whose properties declare `format`, or null.
    const ComponentRecord* component(mivoaax::StemFormat format) const;
    // The create procedure registered for `kind`, or null.
    mivoaax::CreateProcedure procedure(mivoaax::ProcPtrKind kind) const;

private:
    mivoaax::Result call(const std::string& operation, std::string arguments);

    DescriptionRecord& record_;
    std::string name_;
    std::vector<std::string> names_;
    std::vector<ComponentRecord> components_;
    std::vector<CreateProcedureRecord> procedures_;
    std::vector<MeterDescriptionRecord> meters_;
};

class RecordingCollection final : public mivoaax::ICollection {
public:
    explicit RecordingCollection(DescriptionRecord& record) : record_(record) {}

    mivoaax::IEffectDescriptor* NewDescriptor() override;
    mivoaax::Result AddEffect(const char* effectId, mivoaax::IEffectDescriptor* descriptor) override;
    mivoaax::Result SetManufacturerName(const char* name) override;
    mivoaax::Result AddPackageName(const char* name) override;
    mivoaax::Result SetPackageVersion(std::uint32_t version) override;

    // The effects added, with their identifiers.
    const std::vector<std::pair<std::string, const RecordingEffectDescriptor*>>& effects() const { return effects_; }

private:
    mivoaax::Result call(const std::string& operation, std::string arguments);

    DescriptionRecord& record_;
    std::vector<std::pair<std::string, const RecordingEffectDescriptor*>> effects_;
};

// Everything the host made and was told during one description. Objects are named by kind and a
// number counted from 1 over the whole description ("effect1", "component1", "map1" ...).
class DescriptionRecord {
public:
    explicit DescriptionRecord(HostScript script = {});
    DescriptionRecord(const DescriptionRecord&) = delete;
    DescriptionRecord& operator=(const DescriptionRecord&) = delete;

    RecordingCollection& collection() { return collection_; }
    const RecordingCollection& collection() const { return collection_; }
    CallLog& log() { return log_; }
    const CallLog& log() const { return log_; }

    // The effect added to the collection, or null.
    const RecordingEffectDescriptor* addedEffect() const;

    // What the recording objects use to hand out new host objects (null when the script refuses)
    // and to name the objects they are given.
    RecordingEffectDescriptor* newEffectDescriptor(const std::string& kind, const std::string& caller);
    RecordingComponentDescriptor* newComponentDescriptor(const std::string& kind, const std::string& caller);
    RecordingPropertyMap* newPropertyMap(const std::string& kind, const std::string& caller);
    const RecordingComponentDescriptor* findComponentDescriptor(const mivoaax::IComponentDescriptor* component) const;
    const RecordingPropertyMap* findPropertyMap(const mivoaax::IPropertyMap* map) const;
    const RecordingEffectDescriptor* findEffectDescriptor(const mivoaax::IEffectDescriptor* effect) const;

private:
    template <class Object>
    Object* make(std::vector<std::unique_ptr<Object>>& objects, const std::string& prefix, const std::string& kind,
                 const std::string& caller, const std::string& operation);

    CallLog log_;
    RecordingCollection collection_{*this};
    std::vector<std::unique_ptr<RecordingEffectDescriptor>> effects_;
    std::vector<std::unique_ptr<RecordingComponentDescriptor>> components_;
    std::vector<std::unique_ptr<RecordingPropertyMap>> maps_;
};

} // namespace fakeaax
