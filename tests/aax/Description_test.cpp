// The description a host receives, call by call, compared with the table of what Mv6n.aaxplugin
// declares.
#include "AaxTestSupport.h"
#include "ContextRecord.h"
#include "FakeAaxHost.h"
#include "NamedCase.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using aaxtest::codeValue;

// The values in which the three components differ: stem format, the meter list as the log writes
// it, its length and the plug-in identifier.
struct ComponentTable {
    int stemFormat;
    std::string meterList;
    int meterCount;
    std::string plugInId;
};

// One meter as the log shows it: quoted code, display name, and the value logged as property 200.
struct MeterTable {
    std::string code;
    std::string name;
    int type;
};

// The calls of one component, described with the shared component descriptor and the given map.
std::vector<std::string> componentCalls(const ComponentTable& c, const std::string& map)
{
    // The stem format is written in decimal and used for both properties that take it. For
    // example, 0x10002 is logged as 65538.
    const std::string stem = std::to_string(c.stemFormat);
    // Every component reuses the one descriptor "component1", cleared first. Only the property
    // map's name and the table values change between components.
    return {
        "component1.Clear()",
        "component1.AddAudioIn(2)",
        "component1.AddAudioOut(3)",
        "component1.AddAudioBufferLength(4)",
        "component1.AddMeters(5, " + c.meterList + ", " + std::to_string(c.meterCount) + ")",
        "component1.AddPrivateData(0, 4, 1)",
        "component1.AddPrivateData(1, 8, 1)",
        "component1.NewPropertyMap() -> " + map,
        map + ".AddProperty(11, " + codeValue("SrvK") + ")",
        map + ".AddProperty(12, " + codeValue("Mv6n") + ")",
        map + ".AddProperty(60, 1)",
        map + ".AddProperty(51, " + stem + ")",
        map + ".AddProperty(52, " + stem + ")",
        map + ".AddProperty(58, 11)",
        map + ".AddProperty(304, 0)",
        map + ".AddProperty(102, 1)",
        map + ".AddProperty(103, 1)",
        map + ".AddProperty(101, 1)",
        map + ".AddProperty(14, " + c.plugInId + ")",
        "component1.AddProcessProc_Native(procedure, " + map + ", null, null, null)",
        "effect1.AddComponent(component1)",
    };
}

// The full expected call log of a successful description, in order.
std::vector<std::string> expectedDescription()
{
    // Order is mono, stereo, 5.1. Each meter count matches its list: 2, 4 and 12, half inputs and
    // half outputs.
    const ComponentTable components[] = {
        {1, "['Min ', 'Mo  ']", 2, codeValue("ASMO")},
        {0x10002, "['MinL', 'MinR', 'MoL ', 'MoR ']", 4, codeValue("ASST")},
        {0x60006,
         "['MinL', 'MinC', 'MinR', 'MiLs', 'MiRs', 'MiLF', 'MoL ', 'MoC ', 'MoR ', 'MoLs', 'MoRs', 'MoLF']", 12,
         codeValue("AS6c")},
    };
    // Fourteen meters in the order the effect describes them. Type 0 marks inputs and type 1 marks
    // outputs.
    const MeterTable meters[] = {
        {"'Min '", "Input", 0},        {"'MinL'", "Left Input", 0},  {"'MinR'", "Right Input", 0},
        {"'Mo  '", "Output", 1},       {"'MoL '", "Left Output", 1}, {"'MoR '", "Right Output", 1},
        {"'MinC'", "C Input", 0},      {"'MiLs'", "Ls Input", 0},    {"'MiRs'", "Rs Input", 0},
        {"'MiLF'", "LFE Input", 0},    {"'MoC '", "C Output", 1},    {"'MoLs'", "Ls Output", 1},
        {"'MoRs'", "Rs Output", 1},    {"'MoLF'", "LFE Output", 1},
    };

    std::vector<std::string> calls = {
        "collection.NewDescriptor() -> effect1",
        "effect1.NewComponentDescriptor() -> component1",
        "effect1.AddName(\"Mv6n Sonequal\")",
        "effect1.AddCategory(512)",
    };
    // One counter numbers every property map. The components get map1 to map3 and the meters map4
    // to map17. The prefix increment makes the first map1.
    int map = 0;
    for (const ComponentTable& component : components) {
        // The range-for keeps the returned temporary alive for the whole loop, so its strings can
        // be moved out.
        for (std::string& call : componentCalls(component, "map" + std::to_string(++map))) {
            calls.push_back(std::move(call));
        }
    }
    // Three create procedures are registered after the components, with kinds 0, 3 and 1 in that
    // order.
    calls.push_back("effect1.AddProcPtr(procedure, 0)");
    calls.push_back("effect1.AddProcPtr(procedure, 3)");
    calls.push_back("effect1.AddProcPtr(procedure, 1)");
    // Each meter gets its own new effect property map with two properties before its description
    // is added.
    for (const MeterTable& meter : meters) {
        const std::string name = "map" + std::to_string(++map);
        calls.push_back("effect1.NewPropertyMap() -> " + name);
        calls.push_back(name + ".AddProperty(200, " + std::to_string(meter.type) + ")");
        calls.push_back(name + ".AddProperty(201, 0)");
        calls.push_back("effect1.AddMeterDescription(" + meter.code + ", \"" + meter.name + "\", " + name + ")");
    }
    // The effect joins the collection before the manufacturer, package names and version are set.
    calls.push_back("collection.AddEffect(\"com.brannock.aax.Mv6n\", effect1)");
    calls.push_back("collection.SetManufacturerName(\"Brannock\")");
    calls.push_back("collection.AddPackageName(\"Mv6n Sonequal\")");
    calls.push_back("collection.AddPackageName(\"Mv6n\")");
    calls.push_back("collection.SetPackageVersion(20)");
    return calls;
}

// The fixture supplies a host that has already described the bundle.
class Description : public aaxtest::DescribedBundle {};

TEST_F(Description, MakesExactlyTheCallsOfTheTableInOrder)
{
    // ElementsAreArray checks both the count and the order of every logged call.
    EXPECT_THAT(host.description().log().texts(), testing::ElementsAreArray(expectedDescription()));
    // A full, unrefused description reports nothing to the assertion service.
    EXPECT_TRUE(host.services().reports().empty());
}

TEST_F(Description, GivesEachComponentItsOwnRenderProcedure)
{
    const fakeaax::RecordingEffectDescriptor* effect = host.description().addedEffect();
    ASSERT_NE(effect, nullptr);
    // The set drops duplicates, so a size of three shows three distinct render procedures.
    std::set<mivoaax::RenderProcedure> procedures;
    for (const fakeaax::ComponentRecord& component : effect->components()) {
        EXPECT_NE(component.render, nullptr);
        procedures.insert(component.render);
    }
    EXPECT_EQ(procedures.size(), 3u);
}

TEST_F(Description, RegistersOneCreateProcedureOfEachKind)
{
    const fakeaax::RecordingEffectDescriptor* effect = host.description().addedEffect();
    ASSERT_NE(effect, nullptr);
    // The kind is printed as a number when its procedure is missing.
    for (const mivoaax::ProcPtrKind kind :
         {mivoaax::ProcPtrKind::EffectParameters, mivoaax::ProcPtrKind::HostProcessor, mivoaax::ProcPtrKind::EffectGUI}) {
        EXPECT_NE(effect->procedure(kind), nullptr) << static_cast<int>(kind);
    }
}

// Until an instance's effect address reaches its record, every component copies its own number of
// channels from input to output and meters them. The buffers and taps hold exactly that many
// channels, so a procedure that reached for another channel would read past them (AddressSanitizer).
struct RenderCase : mivotest::NamedCase {
    // Identifies the component to look up in the added effect.
    mivoaax::StemFormat stemFormat;
    // Channel count of that stem format. The buffers and taps are sized to this many channels.
    int channels;
};

class ComponentRendering : public Description, public testing::WithParamInterface<RenderCase> {};

TEST_P(ComponentRendering, PassesItsChannelsThrough)
{
    const RenderCase& c = GetParam();
    const fakeaax::ComponentRecord* component = host.description().addedEffect()->component(c.stemFormat);
    ASSERT_NE(component, nullptr);
    // One input and one output meter per channel: 2, 4 or 12.
    ASSERT_EQ(component->meters.size(), static_cast<std::size_t>(2 * c.channels));

    constexpr std::int32_t frames = 37;
    // The context record holds exactly c.channels of input, output and taps, 37 frames long.
    fakeaax::ContextRecord record(c.channels, frames);
    for (int channel = 0; channel < c.channels; ++channel) {
        std::vector<float> samples(frames);
        for (int frame = 0; frame < frames; ++frame) {
            // A rising ramp that is distinct per channel. For example, channel 1 at frame 36 is
            // 0.01 × 136 = 1.36.
            samples[frame] = 0.01f * static_cast<float>(channel * 100 + frame);
        }
        record.setInput(channel, samples);
    }
    // render takes a [begin, end) range of instance contexts. Here there is one.
    mivoaax::AAXContext* records[] = {record.context()};
    component->render(records, records + 1);
    for (int channel = 0; channel < c.channels; ++channel) {
        // Pass-through: the output equals the input sample for sample.
        EXPECT_EQ(record.output(channel), record.input(channel));
        // The last frame holds the channel's largest sample.
        EXPECT_FLOAT_EQ(record.inputTap(channel), 0.01f * static_cast<float>(channel * 100 + frames - 1));
        // Output is the same signal as input, so its tap must equal the input tap.
        EXPECT_EQ(record.outputTap(channel), record.inputTap(channel));
    }
}

// One case per component, named by CaseName from the case's name field.
INSTANTIATE_TEST_SUITE_P(Components, ComponentRendering,
                         testing::Values(RenderCase{{"Mono"}, mivoaax::AAX_eStemFormat_Mono, 1},
                                         RenderCase{{"Stereo"}, mivoaax::AAX_eStemFormat_Stereo, 2},
                                         RenderCase{{"Surround5_1"}, mivoaax::AAX_eStemFormat_5_1, 6}),
                         mivotest::CaseName());

} // namespace
