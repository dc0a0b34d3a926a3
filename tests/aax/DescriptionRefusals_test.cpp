// What a host that refuses part of the description receives: the result, the checks reported to
// its assertion service, and what stays described. Each case runs with and without the service.
#include "AaxTestSupport.h"
#include "FakeAaxHost.h"
#include "NamedCase.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace {

// Condition text reported when the whole description fails. The cases expect it when a refusal
// makes describe return an error and the host has an assertion service.
constexpr const char* kDescriptionFailed = "result == AAX_SUCCESS";
// Condition text reported when one host call fails but the description goes on and still succeeds.
constexpr const char* kCallFailed = "err == AAX_SUCCESS";
// Reported only when the stereo component gets no property map. That component is then added
// without a render procedure.
constexpr const char* kNoPropertyMap = "properties";

// One refused host call per row: what the host refuses, what describe must return and report, and
// how many of each call stayed described. The test subtracts the refused call itself from the
// logged counts before comparing.
struct RefusalCase : mivotest::NamedCase {
    // The refused call: its operation, which occurrence, and the answer (null for new objects).
    const char* operation;
    // Which occurrence of the operation is refused, counted from 1. For example, 5 for
    // effect.NewPropertyMap refuses the fifth meter's map, which leaves 4 meter descriptions.
    int occurrence;
    // -1 is used for calls that return a new object, so the host answers null. The other rows use
    // kHostFailure.
    mivoaax::Result answer;
    mivoaax::Result expectedResult;
    std::vector<std::string> expectedReports; // conditions, in order
    // Whether collection.AddEffect accepted the effect, so that the record holds an added effect.
    bool effectAdded;
    // Accepted AddComponent calls out of the three components.
    int components;
    // Accepted AddProcessProc_Native calls. For example, NoStereoPropertyMap leaves 2, because the
    // component without a map gets no render procedure but is still added.
    int renderProcedures;
    // Accepted effect.AddProcPtr calls out of the three create procedures.
    int createProcedures;
    // AddMeterDescription calls made out of the fourteen meters. No row refuses this call itself.
    int meterDescriptions;
};

// A refusal that answers null or a failure code of the host's own.
constexpr mivoaax::Result kHostFailure = -7;

// Refusals up to and including AddEffect make describe fail, and no effect is added. Later
// refusals leave the result at kSuccess with the effect added and one kCallFailed report.
// NoEffectDescriptor fails before anything can be reported.
const RefusalCase kCases[] = {
    {{"NoEffectDescriptor"}, "collection.NewDescriptor", 1, -1, mivoaax::kErrorNullObject, {}, false, 0, 0, 0, 0},
    {{"NoComponentDescriptor"}, "effect.NewComponentDescriptor", 1, -1, mivoaax::kErrorNullObject, {kDescriptionFailed}, false, 0, 0, 0, 0},
    {{"NoPropertyMapAtTheFifthMeter"}, "effect.NewPropertyMap", 5, -1, mivoaax::kErrorNullObject, {kDescriptionFailed}, false, 3, 3, 3, 4},
    {{"NoPropertyMapAtTheLastMeter"}, "effect.NewPropertyMap", 14, -1, mivoaax::kErrorNullObject, {kDescriptionFailed}, false, 3, 3, 3, 13},
    {{"EffectRefused"}, "collection.AddEffect", 1, kHostFailure, kHostFailure, {kDescriptionFailed}, false, 3, 3, 3, 14},
    {{"NoStereoPropertyMap"}, "component.NewPropertyMap", 2, -1, mivoaax::kSuccess, {kNoPropertyMap}, true, 3, 2, 3, 14},
    {{"AudioInRefused"}, "component.AddAudioIn", 1, kHostFailure, mivoaax::kSuccess, {kCallFailed}, true, 3, 3, 3, 14},
    {{"AudioOutRefused"}, "component.AddAudioOut", 2, kHostFailure, mivoaax::kSuccess, {kCallFailed}, true, 3, 3, 3, 14},
    {{"BufferLengthRefused"}, "component.AddAudioBufferLength", 3, kHostFailure, mivoaax::kSuccess, {kCallFailed}, true, 3, 3, 3, 14},
    {{"MetersRefused"}, "component.AddMeters", 3, kHostFailure, mivoaax::kSuccess, {kCallFailed}, true, 3, 3, 3, 14},
    {{"EffectAddressFieldRefused"}, "component.AddPrivateData", 2, kHostFailure, mivoaax::kSuccess, {kCallFailed}, true, 3, 3, 3, 14},
    {{"RenderProcedureRefused"}, "component.AddProcessProc_Native", 1, kHostFailure, mivoaax::kSuccess, {kCallFailed}, true, 3, 2, 3, 14},
    {{"ComponentRefused"}, "effect.AddComponent", 2, kHostFailure, mivoaax::kSuccess, {kCallFailed}, true, 2, 3, 3, 14},
    {{"ParametersProcedureRefused"}, "effect.AddProcPtr", 1, kHostFailure, mivoaax::kSuccess, {kCallFailed}, true, 3, 3, 2, 14},
    // The offline processor's registration is the one whose result the description does not check.
    {{"OfflineProcedureRefusedUnreported"}, "effect.AddProcPtr", 2, kHostFailure, mivoaax::kSuccess, {}, true, 3, 3, 2, 14},
    {{"EditorProcedureRefused"}, "effect.AddProcPtr", 3, kHostFailure, mivoaax::kSuccess, {kCallFailed}, true, 3, 3, 2, 14},
};

// Each parameter pairs a refusal case with whether the host starts with an assertion service.
class DescriptionRefusal : public testing::TestWithParam<std::tuple<RefusalCase, bool>> {
protected:
    const RefusalCase& refusalCase() const { return std::get<0>(GetParam()); }
    bool withServices() const { return std::get<1>(GetParam()); }
};

TEST_P(DescriptionRefusal, AnswersReportsAndKeepsWhatWasDescribed)
{
    const RefusalCase& c = refusalCase();
    // The fake host loads the product's bundle library.
    fakeaax::FakeAaxHost host(aaxtest::bundleLibrary());
    // The flag decides whether the host offers the assertion service, so the same refusal is
    // checked both with and without reports.
    host.startup(withServices());
    // describe takes a list of refusals as {operation, occurrence, answer}. Only one is given
    // here.
    EXPECT_EQ(host.describe({{{c.operation, c.occurrence, c.answer}}}), c.expectedResult);

    const fakeaax::DescriptionRecord& record = host.description();
    const fakeaax::CallLog& log = record.log();
    // addedEffect is non-null exactly when collection.AddEffect accepted the effect.
    EXPECT_EQ(record.addedEffect() != nullptr, c.effectAdded);
    // The log also holds the refused call, so one is subtracted when this case refused this
    // operation (the bool converts to 0 or 1). For ComponentRefused, three logged AddComponent
    // calls minus 1 gives the expected 2.
    EXPECT_EQ(log.count("AddComponent") - (std::string_view(c.operation) == "effect.AddComponent"), c.components);
    EXPECT_EQ(log.count("AddProcPtr") - (std::string_view(c.operation) == "effect.AddProcPtr"), c.createProcedures);
    // No case refuses AddMeterDescription, so nothing is subtracted here.
    EXPECT_EQ(log.count("AddMeterDescription"), c.meterDescriptions);
    EXPECT_EQ(log.count("AddProcessProc_Native") - (std::string_view(c.operation) == "component.AddProcessProc_Native"),
              c.renderProcedures);

    // Whatever was refused, the library's names and version come last.
    const std::vector<std::string> texts = log.texts();
    // The iterator arithmetic below needs at least four entries. Even NoEffectDescriptor still
    // logs the four collection calls.
    ASSERT_GE(texts.size(), 4u);
    EXPECT_THAT(std::vector<std::string>(texts.end() - 4, texts.end()),
                testing::ElementsAre("collection.SetManufacturerName(\"Brannock\")",
                                     "collection.AddPackageName(\"Mv6n Sonequal\")",
                                     "collection.AddPackageName(\"Mv6n\")", "collection.SetPackageVersion(20)"));

    // The reports are copied out of the host's services, so the loop below reads a stable vector.
    const std::vector<fakeaax::AssertionReport> reports = host.services().reports();
    // Without the service nothing may be reported, and the host must never be asked to handle an
    // assertion.
    if (!withServices()) {
        EXPECT_TRUE(reports.empty());
        EXPECT_EQ(log.count("HandleAssertion"), 0);
        return;
    }
    std::vector<std::string> conditions;
    for (const fakeaax::AssertionReport& report : reports) {
        conditions.push_back(report.condition);
        // Every report names the describing source file, a real line and flags equal to 1.
        EXPECT_EQ(fakeaax::fileName(report.file), "AAXMivo_Describe.cpp");
        EXPECT_GT(report.line, 0);
        EXPECT_EQ(report.flags, 1);
    }
    // The conditions are compared in order, so an extra, missing or reordered report fails.
    EXPECT_EQ(conditions, c.expectedReports);
    // Each report follows the call the host refused.
    const std::vector<fakeaax::HostCall>& calls = log.calls();
    // Pairs each HandleAssertion entry in the call log with the entry just before it.
    for (std::size_t i = 0; i < calls.size(); ++i) {
        if (calls[i].operation == "HandleAssertion") {
            // A report cannot be the first logged call. This guard also keeps calls[i - 1] in
            // range.
            ASSERT_GT(i, 0u);
            // The call before a report must have been refused: answered null or with kHostFailure
            // written as text.
            EXPECT_THAT(calls[i - 1].answer, testing::AnyOf("null", std::to_string(kHostFailure))) << calls[i - 1].text();
        }
    }
}

// Combine makes every case run twice, 16 cases times 2 gives 32 tests.
INSTANTIATE_TEST_SUITE_P(Refusals, DescriptionRefusal, testing::Combine(testing::ValuesIn(kCases), testing::Bool()),
                         [](const testing::TestParamInfo<std::tuple<RefusalCase, bool>>& info) {
                             // Test names are the case name plus a suffix for the service setting,
                             // for example EffectRefused_WithAssertionService.
                             return std::get<0>(info.param).name +
                                    (std::get<1>(info.param) ? "_WithAssertionService" : "_WithoutServices");
                         });

// Two refusals in one description: every check is reported, in the order of the calls.
TEST(DescriptionRefusals, ReportEveryRefusedCallInOrder)
{
    // startup is called with no argument here, unlike the parameterized test.
    fakeaax::FakeAaxHost host(aaxtest::bundleLibrary());
    host.startup();
    // AudioIn is refused first and the description goes on. AddEffect is then refused, which makes
    // the whole result kHostFailure.
    EXPECT_EQ(host.describe({{{"component.AddAudioIn", 1, kHostFailure}, {"collection.AddEffect", 1, kHostFailure}}}),
              kHostFailure);
    std::vector<std::string> conditions;
    for (const fakeaax::AssertionReport& report : host.services().reports()) {
        conditions.push_back(report.condition);
    }
    // Both checks are expected, in call order: the call failure first, then the failed
    // description.
    EXPECT_EQ(conditions, (std::vector<std::string>{kCallFailed, kDescriptionFailed}));
}

} // namespace
