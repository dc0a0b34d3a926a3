// The whole MivoHost program under Xvfb with libMv6n.so and BKLoudnessProc beside it, its settings
// and folders in a temporary home, used as a person uses it: xdotool clicks and keys, a file
// dragged in from another program (xdnd_drop), the window manager's close button
// (wm_delete_window). The screenshots are checked here (and kept under png/ with MIVO_KEEP_PNG=1);
// the corrected file is read back by libebur128.

#include "MivoHostProgramFixture.h"

#include "Ebur128Reference.h"
#include "TestFiles.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

using pixelprobe::Rgba;

namespace {

using namespace mivohosttest;

// A first run from the start to the close: the window as it opens, the settings page and back, a
// file dropped on the plug-in editor, Analyze & Process, and the close that stores the plug-in's
// state.
TEST_F(MivoHostProgram, RunsAJobFromADropToTheCorrectedFileAndStoresTheStateAtClose)
{
    guitest::ChildProcess& program = start();
    ASSERT_NO_FATAL_FAILURE(findWindows());

    // 1. The strip over the plug-in editor, which starts at y 75. The radar paints at the editor's
    // first refreshes, which on a busy machine come a while after the background shows.
    {
        const mivokit::CairoSurfacePtr shot = screenshotShowing([](cairo_surface_t* image) {
            return showsEditorBackground(image) &&
                   hasInk(image, kGridX - 1, kTop + kGridYFrom, kGridX + 2, kTop + kGridYTo, 60);
        });
        ASSERT_NE(shot, nullptr);
        pixelprobe::PngOnFailure png(shot.get(), "_open");
        keep(shot.get(), "MivoHost_open");
        EXPECT_EQ(cairo_image_surface_get_width(shot.get()), kEditorWidth);
        EXPECT_EQ(cairo_image_surface_get_height(shot.get()), kTop + kEditorHeight);
        EXPECT_TRUE(showsEditorBackground(shot.get()));
        EXPECT_TRUE(hasInk(shot.get(), kGridX - 1, kTop + kGridYFrom, kGridX + 2, kTop + kGridYTo, 60))
            << "the radar's grid";
        // The strip: the empty file-information field, and Settings with its label.
        EXPECT_EQ(pixelprobe::pixelAt(shot.get(), kFileInfoLeft + 2, kFileInfoTop + 2), kFileInfoBackground);
        EXPECT_TRUE(hasInk(shot.get(), 335, 10, 445, 31, 180)) << "the Settings label";
        EXPECT_FALSE(analyzeAndProcessEnabled(shot.get()));
    }

    // 2. Settings shows the settings page and hides the editor; Back brings both back.
    ASSERT_TRUE(click(kSettingsX, kSettingsY));
    EXPECT_TRUE(waitUntil([&] { return !isViewable(editorWindow); }));
    {
        const mivokit::CairoSurfacePtr shot = screenshotShowing([](cairo_surface_t* image) {
            return hasInk(image, 30, 145, 150, 166, 180);  // "Destination Folder:"
        });
        ASSERT_NE(shot, nullptr);
        pixelprobe::PngOnFailure png(shot.get(), "_settings");
        keep(shot.get(), "MivoHost_settings");
        EXPECT_TRUE(hasInk(shot.get(), 30, 145, 150, 166, 180));
        EXPECT_FALSE(showsEditorBackground(shot.get()));
    }
    ASSERT_TRUE(click(kSettingsX, kSettingsY));  // Back lies where Settings lies
    EXPECT_TRUE(waitUntil([&] { return isViewable(editorWindow); }));
    EXPECT_NE(screenshotShowing(showsEditorBackground), nullptr);

    // 3. A stereo WAV dropped on the plug-in editor: its name in the file information, Analyze &
    // Process enabled.
    const std::string source = writeProgramme("Programme.wav", 12.0);
    EXPECT_EQ(dropOnPlugIn(source), "accepted");
    {
        const mivokit::CairoSurfacePtr shot = screenshotShowing(
            [](cairo_surface_t* image) { return fileInfoHasInk(image) && analyzeAndProcessEnabled(image); });
        ASSERT_NE(shot, nullptr);
        pixelprobe::PngOnFailure png(shot.get(), "_dropped");
        keep(shot.get(), "MivoHost_dropped");
        EXPECT_TRUE(fileInfoHasInk(shot.get()));
        EXPECT_TRUE(analyzeAndProcessEnabled(shot.get()));
    }

    // 4. Analyze & Process: the corrected file in the destination folder, on the target.
    ASSERT_TRUE(click(kAnalyzeAndProcessX, kAnalyzeAndProcessY));
    std::vector<fs::path> outputs;
    ASSERT_TRUE(waitUntil([&] { return !(outputs = wavFiles(destinationFolder)).empty(); }, std::chrono::seconds(60)))
        << "no output in " << destinationFolder;
    ASSERT_EQ(outputs.size(), 1u);
    const SoundFileContent corrected = readSoundFile(outputs.front());
    ASSERT_EQ(corrected.info.channels, 2);
    EXPECT_EQ(corrected.info.frames, 12 * kRate);
    bktest::Channels channels(2);
    for (sf_count_t frame = 0; frame < corrected.info.frames; ++frame) {
        for (int c = 0; c < 2; ++c) {
            channels[static_cast<std::size_t>(c)].push_back(corrected.samples[static_cast<std::size_t>(frame * 2 + c)]);
        }
    }
    EXPECT_NEAR(bktest::readWithEbur128(channels, kRate).integratedLufs, kDefaultTargetLufs, 0.1);
    // The job has ended once the editor takes the mouse again.
    EXPECT_TRUE(waitUntil([&] { return !isViewable(shieldWindow); }));

    // 4b. The radar after the pass: wedges of the programme in both circles, and the readouts of
    // both columns between them.
    {
        const auto showsThePass = [](cairo_surface_t* image) {
            return wedgePixels(image, kRadarCentres[0]) > 300 && wedgePixels(image, kRadarCentres[1]) > 300 &&
                   hasInk(image, 5 + 129, kTop + 30 + 10, 5 + 180, kTop + 30 + 125, 200) &&
                   hasInk(image, 5 + 261, kTop + 30 + 10, 5 + 310, kTop + 30 + 125, 200);
        };
        const mivokit::CairoSurfacePtr shot = screenshotShowing(showsThePass);
        ASSERT_NE(shot, nullptr);
        pixelprobe::PngOnFailure png(shot.get(), "_radar_after_pass");
        keep(shot.get(), "MivoHost_radar_after_pass");
        EXPECT_GT(wedgePixels(shot.get(), kRadarCentres[0]), 300) << "the source circle";
        EXPECT_GT(wedgePixels(shot.get(), kRadarCentres[1]), 300) << "the processed circle";
        EXPECT_TRUE(hasInk(shot.get(), 5 + 129, kTop + 30 + 10, 5 + 180, kTop + 30 + 125, 200)) << "source readouts";
        EXPECT_TRUE(hasInk(shot.get(), 5 + 261, kTop + 30 + 10, 5 + 310, kTop + 30 + 125, 200)) << "processed readouts";
        EXPECT_TRUE(showsEditorBackground(shot.get()));
    }

    // 5. The close button: status 0, the plug-in's state in the settings file.
    EXPECT_EQ(closeWithButton(program), 0);
    HostSettings stored;
    ASSERT_TRUE(stored.loadSettings());
    EXPECT_FALSE(stored.plugState.empty());
}

// A dropped file that brings a message box: the dragging program has its answer at once, not when
// the box closes (it gives its drag up after 10 s); the strip then names the refused file.
TEST_F(MivoHostProgram, ADropThatBringsABoxIsAnsweredWhileTheBoxIsOpen)
{
    ASSERT_NO_FATAL_FAILURE(startAndShow());
    fs::create_directories(sourceFolder);
    const std::string notSound = sourceFolder + "/Notes.wav";
    std::ofstream(notSound) << "These are notes, not sound.\n";
    EXPECT_EQ(dropOnPlugIn(notSound), "accepted");
    xcb_window_t box = XCB_WINDOW_NONE;
    ASSERT_TRUE(waitUntil([&] { return (box = findWindow(false)) != XCB_WINDOW_NONE; })) << "no box";
    EXPECT_TRUE(closeBoxWithReturn()) << "the box did not close";
    const mivokit::CairoSurfacePtr shot = screenshotShowing(fileInfoHasInk);
    ASSERT_NE(shot, nullptr);
    EXPECT_TRUE(fileInfoHasInk(shot.get())) << "the refused file's name";
    EXPECT_FALSE(analyzeAndProcessEnabled(shot.get()));
    EXPECT_EQ(closeWithButton(*programs.front()), 0);
}

// MivoHost only reads a file dropped on it: the dragging program is told "copy" when the drag is
// answered and when the drop is finished (a file manager told "move" deletes the original once
// the drop is finished), and the file stays where it was, as it was.
TEST_F(MivoHostProgram, ADroppedFileIsAnsweredAsACopyAndStaysWhereItWas)
{
    ASSERT_NO_FATAL_FAILURE(startAndShow());
    const std::string source = writeProgramme("Programme.wav", 2.0);
    const std::optional<std::string> bytes = fileBytes(source);
    ASSERT_TRUE(bytes.has_value());
    EXPECT_EQ(dropOnPlugInTellingActions(source), "status XdndActionCopy\nfinished XdndActionCopy\naccepted\n");
    const mivokit::CairoSurfacePtr shot = screenshotShowing(analyzeAndProcessEnabled);
    ASSERT_NE(shot, nullptr);
    EXPECT_TRUE(analyzeAndProcessEnabled(shot.get())) << "the program took the file";
    EXPECT_EQ(fileBytes(source), bytes);
    EXPECT_EQ(closeWithButton(*programs.front()), 0);
}

// Escape with the pointer over the plug-in editor reaches the main window and aborts the job: no
// output is placed.
TEST_F(MivoHostProgram, EscapeOverThePlugInEditorAbortsARunningJob)
{
    ASSERT_NO_FATAL_FAILURE(startAndShow());
    const std::string source = writeProgramme("Long.wav", 120.0, false);
    ASSERT_EQ(dropOnPlugIn(source), "accepted");
    const mivokit::CairoSurfacePtr dropped = screenshotShowing(analyzeAndProcessEnabled);
    ASSERT_TRUE(dropped != nullptr && analyzeAndProcessEnabled(dropped.get()));
    ASSERT_TRUE(click(kAnalyzeAndProcessX, kAnalyzeAndProcessY));
    // Busy: the shield lies over the editor.
    ASSERT_TRUE(waitUntil([&] { return isViewable(shieldWindow); }));
    ASSERT_TRUE(guitest::xdotool({"mousemove", "--window", std::to_string(mainWindow), "200",
                                  std::to_string(kTop + 250), "key", "Escape"}));
    EXPECT_TRUE(waitUntil([&] { return !isViewable(shieldWindow); }, std::chrono::seconds(30)))
        << "the job did not end";
    EXPECT_TRUE(wavFiles(destinationFolder).empty());
    EXPECT_EQ(closeWithButton(*programs.front()), 0);
}

// A second start while MivoHost runs shows "Another instance ..." and ends with a failure status; the
// first keeps running.
TEST_F(MivoHostProgram, SecondStartShowsTheAnotherInstanceBoxAndFails)
{
    ASSERT_NO_FATAL_FAILURE(startAndShow());
    guitest::ChildProcess& second = start();
    xcb_window_t box = XCB_WINDOW_NONE;
    ASSERT_TRUE(waitUntil([&] { return (box = findWindow(false)) != XCB_WINDOW_NONE; }, guitest::kStartPatience))
        << "no box";
    const mivokit::CairoSurfacePtr shot =
        screenshotShowing([](cairo_surface_t* image) { return cairo_image_surface_get_width(image) > 0; }, box);
    ASSERT_NE(shot, nullptr);
    pixelprobe::PngOnFailure png(shot.get(), "_box");
    keep(shot.get(), "MivoHost_another_instance");
    // The box's text over most of its width.
    EXPECT_GT(boxInkColumns(shot.get()), 100);
    EXPECT_TRUE(closeBoxWithReturn()) << "the box did not close";
    EXPECT_EQ(second.wait(), 255);
    EXPECT_TRUE(isViewable(mainWindow));
    EXPECT_EQ(closeWithButton(*programs.front()), 0);
}

// Without a display: an error on standard error, status 255, and nothing written (the settings
// folder as the fixture left it: the settings file alone, unchanged, and no lock file).
TEST_F(MivoHostProgram, WithoutADisplayItSaysSoAndWritesNothing)
{
    const auto listing = [this] {
        std::vector<std::string> names;
        for (const auto& entry : fs::recursive_directory_iterator(home.path())) {
            names.push_back(entry.path().string() + " " + std::to_string(entry.is_regular_file() ? entry.file_size() : 0));
        }
        std::sort(names.begin(), names.end());
        return names;
    };
    const std::vector<std::string> before = listing();
    const char* display = std::getenv("DISPLAY");
    const std::string kept = display != nullptr ? display : "";
    ::setenv("DISPLAY", ":65000", 1);
    guitest::ChildProcess program("sh", {"-c", std::string("exec '") + MIVOHOST + "' 2>&1"});
    ::setenv("DISPLAY", kept.c_str(), 1);
    const std::string said = program.readToEnd();
    EXPECT_EQ(program.wait(), 255);
    EXPECT_NE(said.find("X display"), std::string::npos) << said;
    EXPECT_EQ(listing(), before);
}

} // namespace
