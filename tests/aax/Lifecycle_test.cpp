// The library's lifecycle as a host drives it: version, start-up and shutdown, and when it may be
// unloaded.
#include "AaxTestSupport.h"
#include "FakeAaxHost.h"
#include "NamedCase.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using mivoaax::ProcPtrKind;

// A case's display name plus the kind of object the host creates for it.
struct KindCase : mivotest::NamedCase {
    ProcPtrKind kind;
};

// The host used in these tests comes from the aaxtest::DescribedBundle fixture.
class InstanceLifetime : public aaxtest::DescribedBundle, public testing::WithParamInterface<KindCase> {};

TEST_P(InstanceLifetime, KeepsTheLibraryLoadedUntilItsLastReferenceGoes)
{
    // The library may be unloaded while no instance exists.
    EXPECT_TRUE(host.canUnloadNow());
    fakeaax::InstanceReference instance = host.createInstance(GetParam().kind);
    ASSERT_TRUE(instance);
    EXPECT_FALSE(host.canUnloadNow());

    // A second reference held by the host keeps the object after the first is given back.
    EXPECT_EQ(instance.get()->AddRef(), 2u);
    EXPECT_EQ(instance.get()->Release(), 1u);
    EXPECT_FALSE(host.canUnloadNow());

    // Giving back the last reference releases the object, and the library may then be unloaded.
    instance.reset();
    EXPECT_TRUE(host.canUnloadNow());
}

TEST_P(InstanceLifetime, CountsEveryLiveInstance)
{
    fakeaax::InstanceReference first = host.createInstance(GetParam().kind);
    fakeaax::InstanceReference second = host.createInstance(GetParam().kind);
    ASSERT_TRUE(first);
    ASSERT_TRUE(second);
    EXPECT_NE(first.get(), second.get());
    // The second instance is still live, so releasing the first must not free the library. The
    // library has to count every instance, not just notice that one exists.
    first.reset();
    EXPECT_FALSE(host.canUnloadNow());
    second.reset();
    EXPECT_TRUE(host.canUnloadNow());
}

// Each lifetime test runs once for each of the three procedure kinds, named by CaseName from the
// case's name.
INSTANTIATE_TEST_SUITE_P(Kinds, InstanceLifetime,
                         testing::Values(KindCase{{"EffectParameters"}, ProcPtrKind::EffectParameters},
                                         KindCase{{"HostProcessor"}, ProcPtrKind::HostProcessor},
                                         KindCase{{"EffectGUI"}, ProcPtrKind::EffectGUI}),
                         mivotest::CaseName());

TEST(Lifecycle, InstancesOfDifferentKindsAllHoldTheLibrary)
{
    fakeaax::FakeAaxHost host(aaxtest::bundleLibrary());
    // Start-up and a successful describe come before any instance is created.
    host.startup();
    ASSERT_EQ(host.describe(), mivoaax::kSuccess);
    fakeaax::InstanceReference effect = host.createInstance(ProcPtrKind::EffectParameters);
    fakeaax::InstanceReference editor = host.createInstance(ProcPtrKind::EffectGUI);
    // With the effect gone, the editor alone still keeps the library loaded.
    effect.reset();
    EXPECT_FALSE(host.canUnloadNow());
    editor.reset();
    EXPECT_TRUE(host.canUnloadNow());
}

TEST(Lifecycle, AnswersTheInterfaceVersionOfTheHeaders)
{
    fakeaax::FakeAaxHost host(aaxtest::bundleLibrary());
    EXPECT_EQ(host.interfaceVersion(), mivoaax::kInterfaceVersion);
}

// After shutdown the library no longer calls the host's services; a new start-up reconnects them.
TEST(Lifecycle, ReportsReachTheServicesOnlyBetweenStartupAndShutdown)
{
    // The script refuses the first collection.AddEffect with -7. That gives each describe a
    // failure the library reports to the host's services while started.
    const fakeaax::HostScript refusedEffect{{{"collection.AddEffect", 1, -7}}};
    fakeaax::FakeAaxHost host(aaxtest::bundleLibrary());

    // Before start-up the refusal still reaches the caller as -7, but no report is filed.
    EXPECT_EQ(host.describe(refusedEffect), -7);
    EXPECT_TRUE(host.services().reports().empty());

    EXPECT_EQ(host.startup(), mivoaax::kSuccess);
    host.describe(refusedEffect);
    EXPECT_EQ(host.services().reports().size(), 1u);

    EXPECT_EQ(host.shutdown(), mivoaax::kSuccess);
    // After shutdown the refusal is not reported again, so the count stays at 1.
    host.describe(refusedEffect);
    EXPECT_EQ(host.services().reports().size(), 1u);

    host.startup();
    // Starting up again reconnects the services, so the new refusal brings the count to 2.
    host.describe(refusedEffect);
    EXPECT_EQ(host.services().reports().size(), 2u);
}

TEST(Lifecycle, ALibraryThatIsNotThereDoesNotLoad)
{
    // Loading a library file that does not exist makes the host's constructor throw
    // std::runtime_error.
    EXPECT_THROW(fakeaax::FakeAaxHost(std::string(MIVO_AAX_BUNDLE) + "/Contents/x86_64-linux/Missing.so"),
                 std::runtime_error);
}

} // namespace
