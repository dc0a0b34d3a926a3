#include "AlgoBase.h"

#include "DataParmFunctor.h"
#include "FormatErrorText.h"
#include "Glider.h"
#include "ParseDouble.h"

#include <exception>

namespace
{
// Glider parameters are named after their glider: "GLD_" + registration name.
constexpr const char* kGliderParmPrefix = "GLD_";
constexpr std::size_t kGliderParmPrefixLength = 4;

constexpr const char* kBadGliderSetting =
    "Must be data object of type (string,double,double), OR type (string with length 3).";

struct GliderSetting
{
    int kind = -1;
    std::string kindName;
    double lengthSeconds = 0.0;
    double tolerance = kGliderDefaultTolerance;
};

// The first text of a text value, or null.
const std::string* firstText(const SRDataObject* value)
{
    if (value == nullptr || value->GetType() != SRDataTypeString || value->IsEmpty())
        return nullptr;
    return &value->Strings()[0];
}

// The first number of a number value, or null.
const double* firstNumber(const SRDataObject* value)
{
    if (value == nullptr || value->GetType() != SRDataTypeDouble || value->IsEmpty())
        return nullptr;
    return &value->Doubles()[0];
}

// A number written as text. A text with nothing to convert is refused like a
// value of the wrong form (ParseDouble reports it with an exception object).
double parseNumberText(const std::string& text)
{
    try
    {
        return ParseDouble(text);
    }
    catch (std::exception* error)
    {
        delete error;
        throw kBadGliderSetting;
    }
}

// Kind name, length and tolerance from a glider parameter value: either three
// nested values (text, number, number or empty) or two or three texts.
GliderSetting readGliderSetting(const SRDataObject& value)
{
    GliderSetting setting;
    if (value.GetType() == SRDataTypeObject && value.GetElementCount() == 3)
    {
        SRDataObject* const* elements = value.Objects();
        const std::string* kindName = firstText(elements[0]);
        const double* lengthSeconds = firstNumber(elements[1]);
        if (kindName == nullptr || lengthSeconds == nullptr)
            throw kBadGliderSetting;
        setting.kindName = *kindName;
        setting.lengthSeconds = *lengthSeconds;
        if (elements[2] != nullptr && !elements[2]->IsEmpty())
        {
            const double* tolerance = firstNumber(elements[2]);
            if (tolerance == nullptr)
                throw kBadGliderSetting;
            setting.tolerance = *tolerance;
        }
        return setting;
    }
    if (value.GetType() == SRDataTypeString && (value.GetElementCount() == 2 || value.GetElementCount() == 3))
    {
        const std::string* texts = value.Strings();
        setting.kindName = texts[0];
        setting.lengthSeconds = parseNumberText(texts[1]);
        if (value.GetElementCount() == 3)
            setting.tolerance = parseNumberText(texts[2]);
        return setting;
    }
    throw kBadGliderSetting;
}
} // namespace

void AlgoBase::RegisterGlider(const std::string& name, Glider* glider)
{
    if (glider != nullptr)
        gliders_.Add(name, glider);
    const std::string parmName = kGliderParmPrefix + name;
    if (parameters_.HasDataParm(parmName))
        return;
    // The glider parameter is linked after "$SampleRate": a new rate
    // configures the gliders again, and none is configured before the rate is known.
    if (!parameters_.HasDataParm(kSampleRateParmName))
        throw "A block must register one or more parameter-callbacks BEFORE calling RegisterGlider(...).";
    parameters_.RegisterDataParm(
        parmName, std::make_unique<DataParm>(parmName, nullptr, DataParmElementBinding(),
                                             MakeDataParmFunctor<AlgoBase>(this, &AlgoBase::GliderParmChanged)));
    EnsureSampleRateParm();
    parameters_.LinkCallbacks(DataParmFunctor<AlgoBase>(this, &AlgoBase::GliderParmChanged),
                              DataParmFunctor<AlgoBase>(this, &AlgoBase::SampleRateChanged));
    SetParmProperty(parmName, "IsGlider", 1.0);
    SetParmProperty(parmName, "UpdateOrder", 10001.0);
}

void AlgoBase::GliderParmChanged(const DataParm& parm, const SRDataObject& value)
{
    const std::string& parmName = parm.GetName();
    const std::string gliderName =
        parmName.size() >= kGliderParmPrefixLength ? parmName.substr(kGliderParmPrefixLength) : std::string();

    // Everything is checked before any glider changes, so a refused value leaves them as they were.
    GliderSetting setting = readGliderSetting(value);
    setting.kind = findGliderKind(setting.kindName);
    if (setting.kind < 0)
        throw "Unknown glider type.";
    // A glider parameter can be registered without a glider (RegisterGlider with null).
    Glider* glider = gliders_.Find(gliderName);
    if (glider == nullptr)
        throw FormatErrorText("No glider named '%s' has been registered.", gliderName.c_str());

    gliders_.ConfigureGroup(*glider, setting.kind, setting.lengthSeconds, setting.tolerance);
}
