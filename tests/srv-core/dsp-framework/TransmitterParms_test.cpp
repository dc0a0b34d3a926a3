#include "TransmitterParms.h"

#include "AlgoBase.h"
#include "DataParmFunctor.h"
#include "ProbeBlock.h"
#include "UpdatePhase.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr const char* kNotRegistered = "No transmitter-parameter of this name has been registered.";

struct Publication
{
    std::int32_t executionIndex;
    std::string name;
    const SRDataObject* value;
    std::int32_t updatePhase;
};

struct Receiver
{
    std::vector<Publication> publications;
    std::int32_t* updatePhase = nullptr;
    const char* refusal = nullptr;
};

void Receive(std::int32_t executionIndex, const char* parmName, const SRDataObject* value, void* userData)
{
    auto* receiver = static_cast<Receiver*>(userData);
    receiver->publications.push_back({executionIndex, parmName, value, *receiver->updatePhase});
    if (receiver->refusal != nullptr)
    {
        throw receiver->refusal;
    }
}

// Publishes "AC5D9AA7"; setting its data parameter "Relay" publishes the
// value under the name the value's text gives, from inside the change.
class PublishingBlock : public ProbeBlock
{
public:
    explicit PublishingBlock(std::int32_t* updatePhase) : ProbeBlock(MakeRecord(1, 1, 1, updatePhase))
    {
        GetDataParmRegistry().RegisterDataParm(
            "Relay", std::make_unique<DataParm>("Relay", &relay, DataParmElementBinding(),
                                                MakeDataParmFunctor(this, &PublishingBlock::OnRelay)));
        EnsureSampleRateParm();
        RegisterTransmitterParm("AC5D9AA7");
        SetExecutionIndex(7);
    }

    void OnRelay(const DataParm&, const SRDataObject& value) { TransmitParm(value.Strings()[0], &value); }

    const SRDataObject* relay = nullptr;
};

class TransmitterTest : public testing::Test
{
protected:
    TransmitterTest() { receiver.updatePhase = &phaseWord; }
    void TearDown() override { EXPECT_EQ(phaseWord, UpdatePhaseIdle) << "update-phase word left set"; }

    std::int32_t phaseWord = UpdatePhaseIdle;
    Receiver receiver;
    PublishingBlock block{&phaseWord};
    const SRDataObject value{0.5};
};

TEST_F(TransmitterTest, ForwardedPublicationReachesTheCallbackUncopied)
{
    block.SetTransmitterCallback(&Receive, &receiver);
    block.SetTransmitterForwarding("AC5D9AA7", 1);
    block.TransmitParm("AC5D9AA7", &value);
    ASSERT_EQ(receiver.publications.size(), 1u);
    EXPECT_EQ(receiver.publications[0].executionIndex, 7);
    EXPECT_EQ(receiver.publications[0].name, "AC5D9AA7");
    EXPECT_EQ(receiver.publications[0].value, &value);
    EXPECT_EQ(receiver.publications[0].updatePhase, UpdatePhaseTransmit);
}

TEST_F(TransmitterTest, ForwardingStoresTheLowByteOfTheFlag)
{
    block.SetTransmitterCallback(&Receive, &receiver);
    std::uint8_t* flag = block.SetTransmitterForwarding("AC5D9AA7", 256);
    EXPECT_EQ(*flag, 0);
    block.TransmitParm("AC5D9AA7", &value);
    EXPECT_TRUE(receiver.publications.empty());

    EXPECT_EQ(block.SetTransmitterForwarding("AC5D9AA7", 0x1FF), flag);
    EXPECT_EQ(*flag, 0xFF);
    block.TransmitParm("AC5D9AA7", &value);
    EXPECT_EQ(receiver.publications.size(), 1u);
}

TEST_F(TransmitterTest, ForwardingWithoutCallbackDoesNothing)
{
    block.SetTransmitterForwarding("AC5D9AA7", 1);
    testing::internal::CaptureStderr();
    block.TransmitParm("AC5D9AA7", &value);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(TransmitterTest, RegistrationAndForwardingErrors)
{
    EXPECT_EQ(ThrownText([&] { block.RegisterTransmitterParm("AC5D9AA7"); }),
              "A transmitter-parameter of this name has already been registered.");
    EXPECT_EQ(ThrownText([&] { block.SetTransmitterForwarding("Nope", 1); }), kNotRegistered);
}

TEST_F(TransmitterTest, UnregisteredPublicationWritesOneLineAndContinues)
{
    testing::internal::CaptureStderr();
    block.TransmitParm("DEADBEEF", &value);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "ERROR in TransmitterParms::TransmitParm (parmName=DEADBEEF) : "
              "No transmitter-parameter of this name has been registered.\n");
}

TEST_F(TransmitterTest, RefusingCallbackIsReportedOutsideAChange)
{
    receiver.refusal = "receiver is full";
    block.SetTransmitterCallback(&Receive, &receiver);
    block.SetTransmitterForwarding("AC5D9AA7", 1);
    testing::internal::CaptureStderr();
    block.TransmitParm("AC5D9AA7", &value);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "ERROR in TransmitterParms::TransmitParm (parmName=AC5D9AA7) : receiver is full\n");
}

TEST_F(TransmitterTest, ErrorInsideADataParameterChangeReachesTheCaller)
{
    block.SetDataParm("Relay", "AC5D9AA7"); // accepted: registered name
    testing::internal::CaptureStderr();
    const std::string thrown = ThrownText([&] { block.SetDataParm("Relay", "DEADBEEF"); });
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(thrown, kNotRegistered);
    // The change was refused like any other callback failure.
    EXPECT_EQ(*block.GetDataParm("Relay"), SRDataObject("AC5D9AA7"));
}

TEST_F(TransmitterTest, CallbackInsideAChangeSeesTheChangePhase)
{
    block.SetTransmitterCallback(&Receive, &receiver);
    block.SetTransmitterForwarding("AC5D9AA7", 1);
    block.SetDataParm("Relay", "AC5D9AA7");
    ASSERT_EQ(receiver.publications.size(), 1u);
    EXPECT_EQ(receiver.publications[0].updatePhase, UpdatePhaseDataParmChange);
    EXPECT_EQ(receiver.publications[0].value, block.relay);
}

TEST(TransmitterParmsAlone, BlockOutsideAnAlgorithmReportsOnStandardError)
{
    TransmitterParms table(nullptr, nullptr);
    const SRDataObject value(1.0);
    testing::internal::CaptureStderr();
    table.TransmitParm("X", &value, 3);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "ERROR in TransmitterParms::TransmitParm (parmName=X) : "
              "No transmitter-parameter of this name has been registered.\n");
}
} // namespace
