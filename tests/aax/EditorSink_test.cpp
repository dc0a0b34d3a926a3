// The AAX effect's message sink: what the DSP object sends reaches the editor only on the editor's
// own thread, and a detach never leaves another thread inside a deleted editor.

#include "EditorAAXTestSupport.h"

#include "CSRVAAXPlugEditorMessage.h"
#include "CSRVGuiEditor.h"
#include "EditorMessageKeys.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

using testing::ElementsAre;
using testing::IsEmpty;

namespace {

class AaxEditorSink : public testing::Test {
protected:
    AaxEditorSink()
    {
        host.initialize();
        host.pump();
    }
    ~AaxEditorSink() override { plugIn().SetEditor(nullptr); }

    CSRVMivoPlugInAAX& plugIn() { return static_cast<CSRVMivoPlugInAAX&>(host.effect()); }
    CSRVAAXPlugEditorMessage& sink() { return static_cast<CSRVAAXPlugEditorMessage&>(*plugIn().GetEditorSink()); }

    // Runs `send` on a thread of its own, as the AudioSuite and render threads do.
    template <class Send>
    void fromAnotherThread(Send send)
    {
        std::thread(send).join();
    }

    fakeaax::HostedEffect host{fakeaax::makeInstance<CSRVMivoPlugInAAX>()};
    aaxtest::RecordingEditor editor;
};

TEST_F(AaxEditorSink, AnEditorTextSentWithoutAnEditorIsDropped)
{
    sink().SendText("DSP2GUIStringGAD");
    fromAnotherThread([this] {
        sink().SendText("DSP2GUIStringDPN");
        sink().ParameterChanged(3, 0.5f);
    });
    plugIn().SetEditor(&editor);
    sink().DeliverPending();
    EXPECT_THAT(editor.texts, IsEmpty());
    EXPECT_THAT(editor.marks, IsEmpty());
}

TEST_F(AaxEditorSink, OnTheEditorsThreadEverythingArrivesAtOnce)
{
    plugIn().SetEditor(&editor);
    sink().SendText("DSP2GUIStringGPD");
    sink().ParameterChanged(5, 0.25f);
    EXPECT_THAT(editor.texts, ElementsAre("DSP2GUIStringGPD"));
    EXPECT_THAT(editor.marks, ElementsAre(5));
}

TEST_F(AaxEditorSink, FromOtherThreadsOnlyFlagsWhichTheEditorsIdleTakes)
{
    plugIn().SetEditor(&editor);
    fromAnotherThread([this] {
        sink().ParameterChanged(17, 1.0f);
        sink().ParameterChanged(3, 0.5f);
        sink().ParameterChanged(3, 0.75f);
        sink().ParameterChanged(24, 0.0f); // beyond the editor's values
        sink().ParameterChanged(-1, 0.0f);
        sink().SendText("DSP2GUIStringDPN");
        sink().SendText("DSP2GUIStringGAD");
        sink().SendText("DSP2GUIStringGAD");
        sink().SendText("DSP2GUIStringSomethingElse");
        sink().Notify(1, 2);
    });
    EXPECT_THAT(editor.marks, IsEmpty());
    EXPECT_THAT(editor.texts, IsEmpty());

    sink().DeliverPending();
    EXPECT_THAT(editor.marks, ElementsAre(3, 17));
    EXPECT_THAT(editor.texts, ElementsAre("DSP2GUIStringGAD", "DSP2GUIStringDPN"));

    editor.marks.clear();
    editor.texts.clear();
    sink().DeliverPending();
    EXPECT_THAT(editor.marks, IsEmpty());
    EXPECT_THAT(editor.texts, IsEmpty());
}

TEST_F(AaxEditorSink, FlagsLeftBeforeADetachAreDroppedWithIt)
{
    plugIn().SetEditor(&editor);
    fromAnotherThread([this] {
        sink().ParameterChanged(4, 0.5f);
        sink().SendText("DSP2GUIStringGPD");
    });
    plugIn().SetEditor(nullptr);
    sink().DeliverPending();
    plugIn().SetEditor(&editor);
    sink().DeliverPending();
    EXPECT_THAT(editor.marks, IsEmpty());
    EXPECT_THAT(editor.texts, IsEmpty());
}

TEST_F(AaxEditorSink, TextsForTheBindingReachTheEffectFromAnyThread)
{
    // "UpdateParameterValues" pushes every parameter's DSP value to the host.
    const std::size_t before = host.requests().size();
    fromAnotherThread([this] { sink().SendText("UpdateParameterValues"); });
    EXPECT_EQ(host.requests().size(), before + 8);
}

// A thread sends what the DSP object sends from the AudioSuite and render threads, without pause,
// while the GUI thread makes, opens, idles, closes and deletes the editor again and again. With the
// editor called from the sending thread, a detach left that thread inside a deleted editor
// (AddressSanitizer: heap-use-after-free).
TEST(AaxEditorSinkStress, NotificationsWhileTheEditorOpensAndClosesTouchNoDeletedEditor)
{
    mivoresources::registerPluginBitmaps();
    fakeaax::HostedEffect host(fakeaax::makeInstance<CSRVMivoPlugInAAX>());
    host.initialize();
    host.pump();
    auto& plugIn = static_cast<CSRVMivoPlugInAAX&>(host.effect());
    ISRVAAXEditorSink& sink = *plugIn.GetEditorSink();

    std::atomic<bool> stop{false};
    std::atomic<long> sent{0};
    std::thread sender([&] {
        const std::string texts[] = {"DSP2GUIStringGAD", "DSP2GUIStringGPD", "DSP2GUIStringDPN"};
        for (int i = 0; !stop.load(std::memory_order_relaxed); ++i) {
            sink.ParameterChanged(1 + i % 23, 0.5f);
            sink.SendText(texts[i % 3]);
            sent.fetch_add(1, std::memory_order_relaxed);
        }
    });

    mivokit::OffscreenWindow window;
    fakeaax::FakeViewContainer container(mivoaax::ViewContainerType::OffscreenFrame, window.getHandle());
    constexpr int kCycles = 12;
    for (int cycle = 0; cycle < kCycles; ++cycle) {
        fakeaax::HostedEditor editor(fakeaax::makeInstance<CSRVMivoEditorAAX>(), host.effect(), container);
        ASSERT_EQ(editor.open(), mivoaax::kSuccess);
        ASSERT_NE(window.getPlatformFrame(), nullptr);
        for (int wake = 0; wake < 3; ++wake) {
            editor.wake();
            window.advanceClock(20);
        }
        if (cycle % 2 == 0) {
            editor.close(); // else the editor object's release closes it
        }
    }
    stop = true;
    sender.join();
    EXPECT_GT(sent.load(), kCycles);
    EXPECT_EQ(static_cast<CSRVAAXPlugEditorMessage&>(sink).GetEditor(), nullptr);
}

} // namespace
