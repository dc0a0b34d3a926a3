#pragma once

// The product's AAX editor as the fake host shows it: the product effect (in this process, so the
// test can look inside) hosted with its automation, the editor object made by the product's
// kind-1 procedure, a view container on an offscreen window, and the editor open in it.

#include "CSRVMivoEditorAAX.h"
#include "CSRVMivoPlugInAAX.h"
#include "FakeViewContainer.h"
#include "HostedEditor.h"
#include "HostedEffect.h"
#include "PluginBitmaps.h"

#include "CControl.h"
#include "CSRVMainAAXView.h"
#include "CSRVMivoCtrlSet.h"
#include "CSRVGuiEditor.h"
#include "CSRVMivoGUIEditor.h"
#include "OffscreenPlatformFrame.h"
#include "OffscreenWindow.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace aaxtest {

// The product effect with a count of the editor's value reads per identifier, and a value the host
// reports for one identifier in place of the effect's own.
class ReadCountingPlugInAAX : public CSRVMivoPlugInAAX {
public:
    mivoaax::Result GetParameterNormalizedValue(const char* id, double* normalized) override
    {
        ++reads[id != nullptr ? id : ""];
        if (hostValue && id != nullptr && hostValue->first == id) {
            *normalized = hostValue->second;
            return mivoaax::kSuccess;
        }
        return CSRVMivoPlugInAAX::GetParameterNormalizedValue(id, normalized);
    }

    std::map<std::string, int> reads;
    std::optional<std::pair<std::string, double>> hostValue;

protected:
    ~ReadCountingPlugInAAX() override = default;
};

// An editor that records what the sink and the controller hand it.
class RecordingEditor : public CSRVGuiEditor {
public:
    RecordingEditor() : CSRVGuiEditor(nullptr, 24, nullptr) {}
    void markValueChanged(int index) override { marks.push_back(index); }
    void onPlugInText(const std::string& text) override { texts.push_back(text); }
    void updateBackground() override {}

    std::vector<int> marks;
    std::vector<std::string> texts;
};

// The product's bitmaps, registered before any editor is made (the bundle registers them as it
// loads).
struct RegisteredBitmaps {
    RegisteredBitmaps() { mivoresources::registerPluginBitmaps(); }
};

class AaxEditorFixture : public testing::Test {
public:
    AaxEditorFixture()
    {
        effectHost.initialize();
        effectHost.pump();
        // The usage client's thread is not needed here.
        plugIn().GetMivoDSPObject()->GetUsageClient()->timer().stop();
    }

    void SetUp() override { ASSERT_EQ(editorHost->open(), mivoaax::kSuccess); }

    ReadCountingPlugInAAX& plugIn() { return static_cast<ReadCountingPlugInAAX&>(effectHost.effect()); }
    CSRVMivoEditorAAX& editorObject() { return static_cast<CSRVMivoEditorAAX&>(editorHost->gui()); }
    CSRVMivoGUIEditor& editor() { return editorObject().GetEditor(); }
    CSRVMivoCtrlSet& set() { return *editor().getControlSet(); }
    mivokit::OffscreenPlatformFrame& platform() { return *window.getPlatformFrame(); }

    template <class Control = mivokit::CControl>
    Control* control(std::int32_t tag)
    {
        return dynamic_cast<Control*>(set().find(tag));
    }
    // The middle of a control, in frame coordinates.
    mivokit::CPoint centreOf(const mivokit::CView& view) { return view.localToFrame(view.getViewSize().getCenter()); }

    RegisteredBitmaps bitmaps;
    fakeaax::HostedEffect effectHost{fakeaax::makeInstance<ReadCountingPlugInAAX>()};
    mivokit::OffscreenWindow window; // outlives the editor's frame
    fakeaax::FakeViewContainer container{mivoaax::ViewContainerType::OffscreenFrame, window.getHandle()};
    std::unique_ptr<fakeaax::HostedEditor> editorHost = std::make_unique<fakeaax::HostedEditor>(
        fakeaax::makeInstance<CSRVMivoEditorAAX>(), effectHost.effect(), container);
};

} // namespace aaxtest
