// Packets as the host sees them: what the single-value generator makes of each kind of parameter,
// which packets an instance posts when it starts and after a change, and how the host's refusal
// and a missing controller are handled.
#include "AAXPacket.h"
#include "AAXParameterManager.h"
#include "HostedEffect.h"
#include "IController.h"
#include "NamedCase.h"
#include "TestPlugInAAX.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using aaxtest::TestPlugInAAX;

template <class T>
T packetValue(const fakeaax::PostedPacket& packet)
{
    EXPECT_EQ(packet.bytes.size(), sizeof(T));
    T value{};
    std::memcpy(&value, packet.bytes.data(), std::min(sizeof(T), packet.bytes.size()));
    return value;
}

// ---- The single-value generator ----

struct SingleValueCase : mivotest::NamedCase {
    std::function<std::unique_ptr<mivoaax::Parameter>()> make;
    double normalized;
    bool asFloat;           // a float packet; otherwise an int32 one
    double expected;        // the plain value the packet carries
};

class SingleValuePacket : public testing::TestWithParam<SingleValueCase> {};

TEST_P(SingleValuePacket, CarriesThePlainValueInTheKindsOwnType)
{
    const SingleValueCase& c = GetParam();
    std::unique_ptr<mivoaax::Parameter> parameter = c.make();
    parameter->setNormalizedValue(c.normalized);
    mivoaax::Packet packet(0);
    ASSERT_EQ(mivoaax::generateSingleValuePacket(*parameter, packet), mivoaax::kSuccess);
    EXPECT_EQ(packet.sizeInBytes(), 4u);
    if (c.asFloat) {
        EXPECT_FLOAT_EQ(packet.read<float>(), static_cast<float>(c.expected));
    } else {
        EXPECT_EQ(packet.read<std::int32_t>(), static_cast<std::int32_t>(c.expected));
    }
}

std::unique_ptr<mivoaax::Parameter> bypass()
{
    return mivoaax::makeBooleanParameter("MasterBypassID", "Master Bypass", false, "bypass", "on", true);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, SingleValuePacket,
    testing::Values(SingleValueCase{{"BooleanOff"}, bypass, 0.0, false, 0},
                    SingleValueCase{{"BooleanOn"}, bypass, 1.0, false, 1},
                    SingleValueCase{{"State"},
                                    [] { return mivoaax::makeStateParameter("mode", "Mode", 0, {"a", "b", "c", "d"}, true); },
                                    2.0 / 3.0, false, 2},
                    SingleValueCase{{"FloatOnItsRange"},
                                    [] { return mivoaax::makeFloatParameter("gain", "Gain", 0.0f, -12.0f, 12.0f, true); },
                                    0.75, true, 6.0}),
    mivotest::CaseName());

// ---- The dispatcher on its own ----

class CountingController final : public mivoaax::IController {
public:
    mivoaax::Result GetSampleRate(double*) override { return mivoaax::kSuccess; }
    mivoaax::Result GetInputStemFormat(mivoaax::StemFormat*) override { return mivoaax::kSuccess; }
    mivoaax::Result PostPacket(mivoaax::ContextField field, const void*, std::uint32_t) override
    {
        fields.push_back(field);
        return refuse ? -1 : mivoaax::kSuccess;
    }
    std::vector<mivoaax::ContextField> fields;
    bool refuse = false;
};

TEST(PacketDispatcher, PostsOnlyDuePacketsAndKeepsFailedOnesDue)
{
    mivoaax::ParameterManager parameters;
    parameters.add(mivoaax::makeFloatParameter("a", "A", 0.0f, 0.0f, 1.0f, true));
    parameters.add(mivoaax::makeFloatParameter("b", "B", 0.0f, 0.0f, 1.0f, true));
    mivoaax::PacketDispatcher packets;
    EXPECT_EQ(packets.registerPacket("a", 3, mivoaax::generateSingleValuePacket), mivoaax::kSuccess);
    EXPECT_EQ(packets.registerPacket("b", 4, mivoaax::generateSingleValuePacket), mivoaax::kSuccess);
    EXPECT_EQ(packets.registerPacket("gone", 5, mivoaax::generateSingleValuePacket), mivoaax::kSuccess);
    EXPECT_EQ(packets.registerPacket("a", 6, nullptr), mivoaax::kErrorNullObject);
    EXPECT_EQ(packets.count(), 3u);

    CountingController controller;
    // Without a controller nothing goes and everything stays due.
    EXPECT_EQ(packets.dispatch(parameters, nullptr), mivoaax::kSuccess);
    // A packet whose parameter is missing is never posted and is reported.
    EXPECT_EQ(packets.dispatch(parameters, &controller), mivoaax::kErrorUnknownParameter);
    EXPECT_THAT(controller.fields, testing::ElementsAre(3, 4));

    controller.fields.clear();
    packets.markChanged("b");
    controller.refuse = true;
    EXPECT_EQ(packets.dispatch(parameters, &controller), -1);
    controller.refuse = false;
    packets.dispatch(parameters, &controller);
    // The refused packet of b goes again; a was not changed.
    EXPECT_THAT(controller.fields, testing::ElementsAre(4, 4));
}

// ---- The test effect's packets through the fake host ----

class EffectPackets : public testing::Test {
protected:
    explicit EffectPackets(fakeaax::EffectHostSetup setup = {})
        : host(fakeaax::makeInstance<TestPlugInAAX>(), std::move(setup)),
          plugIn(static_cast<TestPlugInAAX&>(host.effect()))
    {
    }

    void* effectAddress() { return static_cast<CSRVAudioPlugInAAX*>(&plugIn); }

    fakeaax::HostedEffect host;
    TestPlugInAAX& plugIn;
};

// Once EffectInit is done: the bypass value to field 0, then the effect's address to field 1 from
// every float parameter.
TEST_F(EffectPackets, StartingPostsTheBypassValueAndTheEffectAddressFromEveryParameter)
{
    ASSERT_EQ(host.initialize(), mivoaax::kSuccess);
    const std::vector<fakeaax::PostedPacket>& packets = host.packets();
    ASSERT_EQ(packets.size(), 9u);
    EXPECT_EQ(packets[0].field, mivoaax::kFieldMasterBypass);
    EXPECT_EQ(packetValue<std::int32_t>(packets[0]), 0);
    for (std::size_t i = 1; i < packets.size(); ++i) {
        EXPECT_EQ(packets[i].field, mivoaax::kFieldEffectAddress);
        EXPECT_EQ(packetValue<void*>(packets[i]), effectAddress());
    }
}

TEST_F(EffectPackets, AChangePostsThePacketsOfThatParameterOnly)
{
    ASSERT_EQ(host.initialize(), mivoaax::kSuccess);
    const std::size_t started = host.packets().size();

    host.effect().SetParameterNormalizedValue("MasterBypassID", 1.0);
    host.pump();
    ASSERT_EQ(host.packets().size(), started + 1);
    EXPECT_EQ(host.packets().back().field, mivoaax::kFieldMasterBypass);
    EXPECT_EQ(packetValue<std::int32_t>(host.packets().back()), 1);

    host.effect().SetParameterNormalizedValue("par3", 0.2);
    host.pump();
    ASSERT_EQ(host.packets().size(), started + 2);
    EXPECT_EQ(host.packets().back().field, mivoaax::kFieldEffectAddress);
    EXPECT_EQ(packetValue<void*>(host.packets().back()), effectAddress());

    // A status value is no host parameter and has no packet.
    host.effect().SetParameterNormalizedValue("par12", 0.5);
    host.pump();
    EXPECT_EQ(host.packets().size(), started + 2);
}

class RefusingHostPackets : public EffectPackets {
protected:
    RefusingHostPackets() : EffectPackets(refusingFirstPost()) {}

    static fakeaax::EffectHostSetup refusingFirstPost()
    {
        fakeaax::EffectHostSetup setup;
        setup.script.refusals.push_back({"controller.PostPacket", 1, -1});
        return setup;
    }
};

// The bypass packet the host refused at the start goes with the next change of any parameter, so
// the record never keeps a stale bypass value.
TEST_F(RefusingHostPackets, ARefusedPacketGoesWithTheNextDispatch)
{
    ASSERT_EQ(host.initialize(), mivoaax::kSuccess);
    ASSERT_EQ(host.packets().size(), 8u);
    EXPECT_EQ(host.packets().front().field, mivoaax::kFieldEffectAddress);

    host.effect().SetParameterNormalizedValue("par1", 0.4);
    host.pump();
    ASSERT_EQ(host.packets().size(), 10u);
    EXPECT_EQ(host.packets()[8].field, mivoaax::kFieldMasterBypass);
    EXPECT_EQ(host.packets()[9].field, mivoaax::kFieldEffectAddress);
}

// The record takes the packets as the component declared its private data.
TEST_F(EffectPackets, DeliveryFillsTheRecordsPrivateData)
{
    ASSERT_EQ(host.initialize(), mivoaax::kSuccess);
    fakeaax::ContextRecord& record = host.record(2, 64);
    EXPECT_EQ(record.effectAddress(), nullptr);
    EXPECT_EQ(host.deliverPackets(), 9);
    EXPECT_EQ(record.effectAddress(), effectAddress());
    EXPECT_EQ(record.bypass(), 0);
    EXPECT_EQ(host.deliverPackets(), 0);

    host.effect().SetParameterNormalizedValue("MasterBypassID", 1.0);
    host.pump();
    EXPECT_EQ(host.deliverPackets(), 1);
    EXPECT_EQ(record.bypass(), 1);
}

} // namespace
