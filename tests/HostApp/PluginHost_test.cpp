// MivoHost's start-up and shutdown around the plug-in: the refusals with their texts, the
// identity handshake, the start-up values and the stored state, closing while a job runs, and the
// main window's sizes and close order around the effect, over a recording fake of the plug-in
// handed out by a fake loader.

#include "AppCoreTestSupport.h"
#include "Base64.h"
#include "FakeMv6nEffect.h"
#include "HostHome.h"
#include "HostWindowSession.h"
#include "HostedEffect.h"
#include "IMainWindowContent.h"
#include "MainWindowSize.h"
#include "IErrorBox.h"
#include "NamedCase.h"
#include "PluginHost.h"

#include <gtest/gtest.h>

#include <fstream>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>

namespace {

class RecordingErrorBox : public IErrorBox
{
public:
    void showErrorBox(const std::string& caption, const std::string& text) override
    {
        shown.push_back(caption + "|" + text);
    }
    std::vector<std::string> shown;
};

// What the fake entry point saw of the host callback, and the effect it hands out.
struct EntryRecord
{
    FakeMv6nEffect* effect = nullptr;
    bool returnNoEffect = false;
    VstIntPtr versionAnswer = 0;
    VstIntPtr identityAnswer = 0;
    VstIntPtr otherCapabilityAnswer = -5;
    char vendor[65] = {};
    char product[65] = {};
};
EntryRecord gEntry;

// Asks the host as the plug-in's entry point does, and hands out its effect only to a host that
// answers the host-identity question with 1.
AEffect* fakeEntry(audioMasterCallback host)
{
    gEntry.versionAnswer = host(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f);
    char identity[sizeof(HostIdentityCapability)];
    std::memcpy(identity, HostIdentityCapability, sizeof(identity));
    gEntry.identityAnswer = host(nullptr, audioMasterCanDo, 0, 0, identity, 0.0f);
    char other[] = "sendVstEvents";
    gEntry.otherCapabilityAnswer = host(nullptr, audioMasterCanDo, 0, 0, other, 0.0f);
    host(nullptr, audioMasterGetVendorString, 0, 0, gEntry.vendor, 0.0f);
    host(nullptr, audioMasterGetProductString, 0, 0, gEntry.product, 0.0f);
    if (gEntry.returnNoEffect || gEntry.identityAnswer != 1) {
        return nullptr;
    }
    return &gEntry.effect->effect;
}

class HostStartup : public HostHome
{
protected:
    HostStartup()
    {
        gEntry = EntryRecord{};
        gEntry.effect = &effect;
        options.libraryPath = "/opt/plugins/libMv6n.so";
        options.lockFolder = home / "run";
        options.libraryCalls.open = [this](const std::string& path) -> void* {
            opened.push_back(path);
            return loads ? &library : nullptr;
        };
        options.libraryCalls.symbol = [this](void*, const char* name) -> void* {
            const std::string wanted = name;
            return exported.count(wanted) != 0 ? reinterpret_cast<void*>(&fakeEntry) : nullptr;
        };
        options.libraryCalls.close = [this](void*) {
            ++closes;
            closedAfter = effect.log();
        };
        options.libraryCalls.lastError = [this] {
            return loads ? std::string() : std::string("libMv6nDsp.so: cannot open shared object file");
        };
    }

    FakeMv6nEffect effect;
    RecordingErrorBox errors;
    PluginHostOptions options;
    bool loads = true;
    std::set<std::string> exported = {"VSTPluginMain", "main"};
    int library = 0;
    std::vector<std::string> opened;
    int closes = 0;
    std::vector<std::string> closedAfter;  // the effect's log when the library was unloaded
};

const std::vector<std::string> kIdentityCalls = {"name", "vendor", "product",
                                                 std::string("canDo ") + PlugInIdentityCapability};

TEST_F(HostStartup, FirstRunOpensTheEffectWithStartupValuesAndAnEmptyChunk)
{
    PluginHost host(&errors, options);
    ASSERT_EQ(host.start(), 0);

    EXPECT_EQ(opened, std::vector<std::string>{"/opt/plugins/libMv6n.so"});
    std::vector<std::string> expected = kIdentityCalls;
    expected.insert(expected.end(), {"open", "rate 48000", "block 512", "setChunk 0"});
    EXPECT_EQ(effect.log(), expected);
    EXPECT_EQ(host.effect(), &effect.effect);
    EXPECT_TRUE(errors.shown.empty());
    // The host's answers inside the entry point.
    EXPECT_EQ(gEntry.versionAnswer, 2400);
    EXPECT_EQ(gEntry.identityAnswer, 1);
    EXPECT_EQ(gEntry.otherCapabilityAnswer, 0);
    EXPECT_STREQ(gEntry.vendor, "Brannock");
    EXPECT_STREQ(gEntry.product, "Mv6n Sonequal");
}

TEST_F(HostStartup, StoredStateIsGivenBackAndTheStateAtShutdownIsStored)
{
    {
        HostSettings stored;
        stored.plugState = "AQID";
        ASSERT_TRUE(stored.saveSettings());
    }
    effect.chunk = {0xFF, 0x00, 0x10, 0x20};
    {
        PluginHost host(&errors, options);
        ASSERT_EQ(host.start(), 0);
        EXPECT_EQ(effect.receivedChunk(), (std::vector<unsigned char>{1, 2, 3}));
        effect.clearLog();
        host.shutdown();
        EXPECT_EQ(host.effect(), nullptr);
    }
    EXPECT_EQ(effect.log(), (std::vector<std::string>{"getChunk", "close"}));
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(closedAfter, (std::vector<std::string>{"getChunk", "close"}));
    HostSettings reread;
    reread.loadSettings();
    EXPECT_EQ(reread.plugState, EncodeBase64(effect.chunk.data(), effect.chunk.size()));
}

struct RefusalCase
{
    const char* name;
    std::function<void(HostStartup&, FakeMv6nEffect&)> arrange;
    const char* text;
    int libraryCloses;  // 1 when the library was loaded (it is unloaded again)
};

class StartupRefusal : public HostStartup, public testing::WithParamInterface<RefusalCase>
{
public:
    bool& loadsFlag() { return loads; }
    std::set<std::string>& exports() { return exported; }
};

TEST_P(StartupRefusal, ShowsItsTextAndExitsWithMinusOne)
{
    const RefusalCase& c = GetParam();
    c.arrange(*this, effect);
    PluginHost host(&errors, options);

    EXPECT_EQ(host.start(), -1);

    EXPECT_EQ(errors.shown, std::vector<std::string>{std::string("Mv6n Sonequal|") + c.text});
    EXPECT_EQ(opened, std::vector<std::string>{"/opt/plugins/libMv6n.so"});
    EXPECT_EQ(closes, c.libraryCloses);
    EXPECT_EQ(host.effect(), nullptr);
    // A refused effect gets no call after the identity questions: it is not opened nor closed.
    const std::vector<std::string> log = effect.log();
    EXPECT_TRUE(log.empty() || log == kIdentityCalls) << testing::PrintToString(log);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StartupRefusal,
    testing::Values(
        RefusalCase{"IdentityAnsweredWith2", [](HostStartup&, FakeMv6nEffect& e) { e.identityAnswer = 2; },
                    "This in not a Mivo Sonqeual plugin!\nThe application will close.", 1},
        RefusalCase{"VendorWithATrailingBlank", [](HostStartup&, FakeMv6nEffect& e) { e.vendorName = "Brannock "; },
                    "This in not a Mivo Sonqeual plugin!\nThe application will close.", 1},
        RefusalCase{"OtherEffectName", [](HostStartup&, FakeMv6nEffect& e) { e.effectName = "Mv6n Sonequal 2"; },
                    "This in not a Mivo Sonqeual plugin!\nThe application will close.", 1},
        RefusalCase{"NameFillingTheWholeBuffer",
                    [](HostStartup&, FakeMv6nEffect& e) { e.effectName = "Mv6n Sonequal" + std::string(300, 'x'); },
                    "This in not a Mivo Sonqeual plugin!\nThe application will close.", 1},
        RefusalCase{"NoEntryPoint",
                    [](HostStartup& s, FakeMv6nEffect&) { static_cast<StartupRefusal&>(s).exports().clear(); },
                    "The plugin file is corrupted! \nThe application will close.", 1},
        RefusalCase{"EntryMakesNoEffect", [](HostStartup&, FakeMv6nEffect&) { gEntry.returnNoEffect = true; },
                    "The plugin file is corrupted! \nThe application will close.", 1},
        RefusalCase{"LibraryDoesNotLoad",
                    [](HostStartup& s, FakeMv6nEffect&) { static_cast<StartupRefusal&>(s).loadsFlag() = false; },
                    "Can not load the plugin file! \nlibMv6nDsp.so: cannot open shared object file\nThe application "
                    "will close.",
                    0}),
    mivotest::CaseName());

TEST_F(HostStartup, EntryNamedMainIsTakenWhenVSTPluginMainIsMissing)
{
    exported = {"main"};
    PluginHost host(&errors, options);
    EXPECT_EQ(host.start(), 0);
}

TEST_F(HostStartup, SecondInstanceIsRefusedWithoutLoadingTheLibrary)
{
    PluginHost first(&errors, options);
    ASSERT_EQ(first.start(), 0);
    opened.clear();

    PluginHost second(&errors, options);
    EXPECT_EQ(second.start(), -1);
    EXPECT_EQ(errors.shown, std::vector<std::string>{"Mv6n Sonequal|Another instance of Mv6n Sonequal is already running..."});
    EXPECT_TRUE(opened.empty());

    // Once the first has ended, the next one starts.
    first.shutdown();
    PluginHost third(&errors, options);
    EXPECT_EQ(third.start(), 0);
}

// The system's loader: its own reason for each library it cannot load, on a line of its own in the
// box and on standard error.
TEST_F(HostStartup, LibraryThatTheLoaderCannotOpenIsRefusedWithTheLoadersReason)
{
    const std::string notElf = home / "plain/libMv6n.so";
    std::filesystem::create_directories(home / "plain");
    std::ofstream(notElf) << std::string(4096, 'x');
    const struct
    {
        std::string path;
        std::string reason;
    } cases[] = {
        {home / "missing/libMv6n.so", "cannot open shared object file: No such file or directory"},
        {notElf, "invalid ELF header"},
    };
    for (const auto& c : cases) {
        options.libraryCalls = PluginLibraryCalls();
        options.libraryPath = c.path;
        errors.shown.clear();
        PluginHost host(&errors, options);
        testing::internal::CaptureStderr();
        EXPECT_EQ(host.start(), -1);
        const std::string said = testing::internal::GetCapturedStderr();
        ASSERT_EQ(errors.shown.size(), 1u) << c.path;
        const std::string& shown = errors.shown[0];
        EXPECT_EQ(shown.rfind("Mv6n Sonequal|Can not load the plugin file! \n" + c.path + ": ", 0), 0u) << shown;
        EXPECT_NE(shown.find(c.reason + "\nThe application will close."), std::string::npos) << shown;
        EXPECT_EQ(said.rfind("MivoHost: cannot load libMv6n.so: " + c.path + ": ", 0), 0u) << said;
        EXPECT_NE(said.find(c.reason + "\n"), std::string::npos) << said;
    }
}

TEST(PluginLibraryPath, LiesBesideTheRunningProgram)
{
    const std::string path = pluginLibraryPath();
    EXPECT_EQ(path, (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "libMv6n.so").string());
}

struct CloseCase
{
    const char* name;
    bool duringQuestion;  // else during a pass
};

class ClosingDuringAJob : public HostStartup, public testing::WithParamInterface<CloseCase>
{
};

// Closing while a pass runs, or while the processing thread waits for an answer nobody will give:
// both threads are joined, the plug-in's state is stored and the settings file written.
TEST_P(ClosingDuringAJob, JoinsTheThreadsStoresTheStateAndWritesTheSettings)
{
    CoreFolders folders;
    const std::string source = folders.source("Mix.wav");
    writeSoundFile(source, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 48000, 240000);
    ScriptedMessageBoxes boxes;
    std::atomic<bool> inPass{false};
    if (GetParam().duringQuestion) {
        effect.refuseResults = true;
    } else {
        effect.onProcess = [&inPass] {
            inPass = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        };
    }

    PluginHost host(&errors, options);
    ASSERT_EQ(host.start(), 0);
    {
        AppCoreServices services;
        services.messageBoxes = &boxes;
        AppCore core(host.effect(), host.settings(), services);
        core.start();
        core.setJobSettings(folders.jobSettings());
        core.setGuiReady();
        core.acceptFiles({source}, FileOrigin::User);
        if (GetParam().duringQuestion) {
            // The results are refused: the processing thread asks, and no idle step shows it.
            ASSERT_TRUE(effect.waitFor("cmd6 19"));
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
        } else {
            ASSERT_TRUE(waitUntil(core, [&] { return inPass.load(); }));
        }
        core.close();
        EXPECT_FALSE(core.isBusy());
    }
    host.shutdown();

    const std::vector<std::string> log = effect.log();
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(log.end() - 2, log.end()), (std::vector<std::string>{"getChunk", "close"}));
    if (!GetParam().duringQuestion) {
        EXPECT_EQ(std::count(log.begin(), log.end(), "cmd4"), 0);
        EXPECT_NE(std::find(log.begin(), log.end(), "cmd1 1"), log.end());
    }
    EXPECT_TRUE(boxes.boxes().empty());
    EXPECT_TRUE(folderFiles(folders.temp()).empty());
    HostSettings reread;
    reread.loadSettings();
    EXPECT_EQ(reread.plugState, "CQgH");  // the fake's chunk 9, 8, 7
    EXPECT_EQ(closes, 1);
}

INSTANTIATE_TEST_SUITE_P(Moments, ClosingDuringAJob,
                         testing::Values(CloseCase{"DuringAPass", false}, CloseCase{"DuringAQuestion", true}),
                         mivotest::CaseName());

TEST(HostCallback, AnswersTheProductsQuestionsAndNothingElse)
{
    char buffer[65];
    std::memset(buffer, 'x', sizeof(buffer));
    EXPECT_EQ(hostCallback(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f), 2400);
    EXPECT_EQ(hostCallback(nullptr, audioMasterGetVendorString, 0, 0, buffer, 0.0f), 1);
    EXPECT_STREQ(buffer, "Brannock");
    EXPECT_EQ(hostCallback(nullptr, audioMasterGetProductString, 0, 0, buffer, 0.0f), 1);
    EXPECT_STREQ(buffer, "Mv6n Sonequal");
    char identity[sizeof(HostIdentityCapability)];
    std::memcpy(identity, HostIdentityCapability, sizeof(identity));
    EXPECT_EQ(hostCallback(nullptr, audioMasterCanDo, 0, 0, identity, 0.0f), 1);
    std::string longer = std::string(HostIdentityCapability) + " ";
    EXPECT_EQ(hostCallback(nullptr, audioMasterCanDo, 0, 0, longer.data(), 0.0f), 0);
    EXPECT_EQ(hostCallback(nullptr, audioMasterCanDo, 0, 0, nullptr, 0.0f), 0);
    for (VstInt32 opcode : {audioMasterAutomate, audioMasterGetTime, audioMasterSizeWindow, audioMasterUpdateDisplay,
                            audioMasterBeginEdit, audioMasterEndEdit}) {
        EXPECT_EQ(hostCallback(nullptr, opcode, 1, 1, buffer, 1.0f), 0) << opcode;
    }
}

} // namespace

// The main window's content as the window sees it, noting what it is asked into the effect's log so
// that its steps and the effect's calls read in one order.
class NotingContent : public IMainWindowContent
{
public:
    explicit NotingContent(FakeMv6nEffect& effect) : effect_(effect) {}
    ~NotingContent() override { effect_.note("content deleted"); }

    void setContentRect(const mivokit::CRect& rect) override
    {
        effect_.note("content rect " + std::to_string(static_cast<int>(rect.getWidth())) + "x" +
                     std::to_string(static_cast<int>(rect.getHeight())));
    }
    bool open(void* /*parentWindow*/) override
    {
        effect_.note("content open");
        return true;
    }
    void idle() override { effect_.note("content idle"); }
    bool isActive() const override { return false; }
    void close() override { effect_.note("content close"); }
    mivokit::CFrame* getFrame() const override { return nullptr; }
    void showDropContainer(bool show) override { effect_.note(show ? "drops shown" : "drops hidden"); }
    void setWindowsController(ISRVWindowsController* /*controller*/) override { effect_.note("controller"); }
    void setGuiReady() override { effect_.note("gui ready"); }
    void onEscape() override { effect_.note("escape"); }

private:
    FakeMv6nEffect& effect_;
};

struct SizeCase
{
    const char* name;
    std::optional<ERect> rect;  // {top, left, bottom, right}
    int clientWidth;
    int clientHeight;
    int editorWidth;
    int editorHeight;
    bool hasEditorRect;
};

class MainWindowSizes : public testing::TestWithParam<SizeCase>
{
};

TEST_P(MainWindowSizes, ClientIsTheEditorAndTheStripOrTheFallback)
{
    const SizeCase& c = GetParam();
    const MainWindowSize size = mainWindowSize(c.rect ? &*c.rect : nullptr);
    EXPECT_EQ(size.clientWidth, c.clientWidth);
    EXPECT_EQ(size.clientHeight, c.clientHeight);
    EXPECT_EQ(size.hasEditorRect, c.hasEditorRect);
    if (c.hasEditorRect) {
        EXPECT_EQ(size.editorWidth, c.editorWidth);
        EXPECT_EQ(size.editorHeight, c.editorHeight);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MainWindowSizes,
    testing::Values(SizeCase{"Mv6nEditor", ERect{0, 0, 330, 455}, 455, 405, 455, 330, true},
                    SizeCase{"RectangleNotAtTheOrigin", ERect{10, 20, 110, 220}, 200, 175, 200, 100, true},
                    SizeCase{"OnePixel", ERect{0, 0, 1, 1}, 1, 76, 1, 1, true},
                    SizeCase{"NoRectangle", std::nullopt, 240, 120, 0, 0, false},
                    SizeCase{"NoWidth", ERect{0, 50, 300, 50}, 240, 120, 0, 0, false},
                    SizeCase{"UpsideDown", ERect{300, 0, 0, 400}, 240, 120, 0, 0, false}),
    mivotest::CaseName());

struct WindowCloseCase
{
    const char* name;
    std::optional<ERect> rect;
    std::vector<std::string> startup;  // the log from measure() to finishStartup()
    std::vector<std::string> close;    // the log of close()
};

class MainWindowClose : public HostStartup, public testing::WithParamInterface<WindowCloseCase>
{
};

// The main window's life over a started host: what start-up asks of the effect and the content, the
// 20 ms step and Escape, and the close order: the content closed and deleted, the state taken
// (effGetChunk) before effEditClose before effClose; the settings file is written only after the
// loop (PluginHost::shutdown), with the state taken at close.
TEST_P(MainWindowClose, RunsTheCloseOrderAndWritesTheSettingsAfterTheLoop)
{
    const WindowCloseCase& c = GetParam();
    {
        HostSettings stored;
        stored.plugState = "AQID";
        ASSERT_TRUE(stored.saveSettings());
    }
    effect.editorRect = c.rect;
    effect.chunk = {0x10, 0x20, 0x30, 0x40};
    PluginHost host(&errors, options);
    ASSERT_EQ(host.start(), 0);
    effect.clearLog();

    int mainWindow = 0;
    int editorWindow = 0;
    HostWindowSession session(host, std::make_unique<NotingContent>(effect));
    session.measure();
    session.openContent(&mainWindow);
    session.openEditor(&editorWindow);
    session.finishStartup(nullptr);
    EXPECT_EQ(effect.log(), c.startup);
    if (c.rect) {
        EXPECT_EQ(effect.editorParent, &editorWindow);
    }

    effect.clearLog();
    session.tick();
    session.escape();
    EXPECT_EQ(effect.log(), (std::vector<std::string>{"editIdle", "content idle", "escape"}));

    effect.clearLog();
    session.close();
    EXPECT_EQ(effect.log(), c.close);
    EXPECT_EQ(host.effect(), nullptr);
    // Nothing reaches the effect or the content once closed.
    session.tick();
    session.close();
    EXPECT_EQ(effect.log(), c.close);

    // The loop has not ended yet: the file still holds the state of the last run.
    HostSettings beforeShutdown;
    beforeShutdown.loadSettings();
    EXPECT_EQ(beforeShutdown.plugState, "AQID");

    host.shutdown();
    HostSettings afterShutdown;
    afterShutdown.loadSettings();
    EXPECT_EQ(afterShutdown.plugState, EncodeBase64(effect.chunk.data(), effect.chunk.size()));
    EXPECT_EQ(effect.log(), c.close);  // shutdown takes no second chunk and closes nothing twice
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MainWindowClose,
    testing::Values(
        WindowCloseCase{"WithTheEditor",
                        ERect{0, 0, 330, 455},
                        {"editGetRect", "content rect 455x405", "content open", "drops hidden", "editOpen",
                         "drops shown", "controller", "gui ready"},
                        {"content close", "content deleted", "getChunk", "editClose", "close"}},
        // No rectangle: the content is not opened and the editor never is; the state is stored all
        // the same.
        WindowCloseCase{"WithoutAnEditorRectangle",
                        std::nullopt,
                        {"editGetRect", "controller", "gui ready"},
                        {"content deleted", "getChunk", "close"}}),
    mivotest::CaseName());
