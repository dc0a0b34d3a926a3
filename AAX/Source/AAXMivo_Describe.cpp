#include "AAXMivo_Describe.h"

#include "AAXMivo_Render.h"
#include "AAXContext.h"
#include "AAXFourCharCode.h"
#include "AAXProperties.h"
#include "CSRVMivoEditorAAX.h"
#include "CSRVMivoPlugInAAX.h"
#include "CSRVMivoPlugInAS.h"
#include "HostAssertions.h"
#include "HostObject.h"

#include <cstdint>
#include <span>

namespace aaxmivo {

using namespace mivoaax;

namespace {

constexpr const char* kEffectName = "Mv6n Sonequal";
constexpr const char* kManufacturerName = "Brannock";
constexpr const char* kPackageNames[] = {"Mv6n Sonequal", "Mv6n"};
constexpr std::uint32_t kPackageVersion = 20;
constexpr EffectCategory kEffectCategory = 512;

constexpr FourCharCode kManufacturerId = fourCharCode("SrvK");
constexpr FourCharCode kProductId = fourCharCode("Mv6n");

// The texts the host's assertion service receives as the failed condition.
constexpr const char* kDescriptionFailed = "result == AAX_SUCCESS";
constexpr const char* kCallFailed = "err == AAX_SUCCESS";
constexpr const char* kUnknownStemFormat =
    "inStemFormat == AAX_eStemFormat_Mono || inStemFormat == AAX_eStemFormat_Stereo || "
    "inStemFormat == AAX_eStemFormat_5_1";
constexpr const char* kNoPropertyMap = "properties";

// Private data of every instance: the Master Bypass value as a 32-bit integer, and the address of
// the instance's effect object, which the render procedure reads to reach the instance.
constexpr std::int32_t kMasterBypassSizeInBytes = sizeof(std::int32_t);
constexpr std::int32_t kEffectAddressSizeInBytes = sizeof(void*);
static_assert(kEffectAddressSizeInBytes == 8, "the effect address field holds a 64-bit address");
// The option word both private-data fields are declared with.
constexpr std::int32_t kPrivateDataOptions = 1;

// Meter taps: the inputs first, then the outputs, each in the host's channel order of the stem
// format (5.1: L C R Ls Rs LFE). The render procedures find a channel's taps by these positions.
constexpr FourCharCode kMonoMeters[] = {fourCharCode("Min "), fourCharCode("Mo  ")};
constexpr FourCharCode kStereoMeters[] = {fourCharCode("MinL"), fourCharCode("MinR"),
                                          fourCharCode("MoL "), fourCharCode("MoR ")};
constexpr FourCharCode kSurroundMeters[] = {
    fourCharCode("MinL"), fourCharCode("MinC"), fourCharCode("MinR"),
    fourCharCode("MiLs"), fourCharCode("MiRs"), fourCharCode("MiLF"),
    fourCharCode("MoL "), fourCharCode("MoC "), fourCharCode("MoR "),
    fourCharCode("MoLs"), fourCharCode("MoRs"), fourCharCode("MoLF")};

struct ComponentLayout {
    StemFormat stemFormat;
    std::span<const FourCharCode> meters;
    FourCharCode plugInId;
    RenderProcedure render;
};

// The components in the order they are described.
constexpr ComponentLayout kComponents[] = {
    {AAX_eStemFormat_Mono, kMonoMeters, fourCharCode("ASMO"), RenderMono},
    {AAX_eStemFormat_Stereo, kStereoMeters, fourCharCode("ASST"), RenderStereo},
    {AAX_eStemFormat_5_1, kSurroundMeters, fourCharCode("AS6c"), Render5_1},
};

const ComponentLayout* findComponent(StemFormat format) noexcept
{
    for (const ComponentLayout& layout : kComponents) {
        if (layout.stemFormat == format) {
            return &layout;
        }
    }
    return nullptr;
}

struct MeterDescription {
    FourCharCode code;
    const char* name;
    MeterType type;
};

// Every meter any component lists, in the order they are described.
constexpr MeterDescription kMeterDescriptions[] = {
    {fourCharCode("Min "), "Input", kMeterTypeInput},
    {fourCharCode("MinL"), "Left Input", kMeterTypeInput},
    {fourCharCode("MinR"), "Right Input", kMeterTypeInput},
    {fourCharCode("Mo  "), "Output", kMeterTypeOutput},
    {fourCharCode("MoL "), "Left Output", kMeterTypeOutput},
    {fourCharCode("MoR "), "Right Output", kMeterTypeOutput},
    {fourCharCode("MinC"), "C Input", kMeterTypeInput},
    {fourCharCode("MiLs"), "Ls Input", kMeterTypeInput},
    {fourCharCode("MiRs"), "Rs Input", kMeterTypeInput},
    {fourCharCode("MiLF"), "LFE Input", kMeterTypeInput},
    {fourCharCode("MoC "), "C Output", kMeterTypeOutput},
    {fourCharCode("MoLs"), "Ls Output", kMeterTypeOutput},
    {fourCharCode("MoRs"), "Rs Output", kMeterTypeOutput},
    {fourCharCode("MoLF"), "LFE Output", kMeterTypeOutput},
};


// A descriptor call the host refused is reported, and the description goes on.
void checkCall(Result err, CallSite where = CallSite::here()) noexcept
{
    if (err != kSuccess) {
        reportAssertion(kCallFailed, where);
    }
}

} // namespace

Result GetEffectDescriptions(ICollection* collection)
{
    if (collection == nullptr) {
        return kErrorNullObject;
    }
    Result result = kErrorNullObject;
    if (IEffectDescriptor* effect = collection->NewDescriptor()) {
        result = DescribeEffect(*effect);
        if (result == kSuccess) {
            result = collection->AddEffect(kEffectId, effect);
        }
        if (result != kSuccess) {
            reportAssertion(kDescriptionFailed);
        }
    }
    // The library's names and version reach the host even when no effect could be described.
    collection->SetManufacturerName(kManufacturerName);
    for (const char* name : kPackageNames) {
        collection->AddPackageName(name);
    }
    collection->SetPackageVersion(kPackageVersion);
    return result;
}

Result DescribeEffect(IEffectDescriptor& effect)
{
    IComponentDescriptor* component = effect.NewComponentDescriptor();
    if (component == nullptr) {
        return kErrorNullObject;
    }
    effect.AddName(kEffectName);
    effect.AddCategory(kEffectCategory);

    // One descriptor serves the three components: the host copies it at AddComponent.
    for (const ComponentLayout& layout : kComponents) {
        component->Clear();
        DescribeStemFormat(layout.stemFormat, *component);
        checkCall(effect.AddComponent(component));
    }

    checkCall(effect.AddProcPtr(CSRVMivoPlugInAAX::Create, ProcPtrKind::EffectParameters));
    effect.AddProcPtr(CSRVMivoPlugInAS::Create, ProcPtrKind::HostProcessor);
    checkCall(effect.AddProcPtr(CSRVMivoEditorAAX::Create, ProcPtrKind::EffectGUI));

    for (const MeterDescription& meter : kMeterDescriptions) {
        IPropertyMap* properties = effect.NewPropertyMap();
        if (properties == nullptr) {
            return kErrorNullObject;
        }
        properties->AddProperty(kMeterPropertyType, meter.type);
        properties->AddProperty(kMeterProperty201, 0);
        effect.AddMeterDescription(meter.code, meter.name, properties);
    }
    return kSuccess;
}

void DescribeStemFormat(StemFormat inStemFormat, IComponentDescriptor& component)
{
    const ComponentLayout* layout = findComponent(inStemFormat);
    if (layout == nullptr) {
        reportAssertion(kUnknownStemFormat);
    }

    checkCall(component.AddAudioIn(kFieldAudioIn));
    checkCall(component.AddAudioOut(kFieldAudioOut));
    checkCall(component.AddAudioBufferLength(kFieldBufferLength));
    if (layout != nullptr) {
        checkCall(component.AddMeters(kFieldMeters, layout->meters.data(),
                                      static_cast<std::uint32_t>(layout->meters.size())));
    }
    checkCall(component.AddPrivateData(kFieldMasterBypass, kMasterBypassSizeInBytes, kPrivateDataOptions));
    checkCall(component.AddPrivateData(kFieldEffectAddress, kEffectAddressSizeInBytes, kPrivateDataOptions));

    IPropertyMap* properties = component.NewPropertyMap();
    if (properties == nullptr) {
        reportAssertion(kNoPropertyMap);
        return;
    }
    // Without a layout there is no plug-in id or render procedure to declare, so the component
    // gets no properties at all.
    if (layout == nullptr) {
        return;
    }
    // Codes travel as property values bit for bit.
    properties->AddProperty(kPropertyManufacturerId, static_cast<PropertyValue>(kManufacturerId));
    properties->AddProperty(kPropertyProductId, static_cast<PropertyValue>(kProductId));
    properties->AddProperty(kProperty60, 1);
    properties->AddProperty(kPropertyInputStemFormat, inStemFormat);
    properties->AddProperty(kPropertyOutputStemFormat, inStemFormat);
    properties->AddProperty(kProperty58, 11);
    properties->AddProperty(kProperty304, 0);
    properties->AddProperty(kProperty102, 1);
    properties->AddProperty(kProperty103, 1);
    properties->AddProperty(kProperty101, 1);
    properties->AddProperty(kPropertyPlugInId, static_cast<PropertyValue>(layout->plugInId));

    checkCall(component.AddProcessProc_Native(layout->render, properties, nullptr, nullptr, nullptr));
}

} // namespace aaxmivo
