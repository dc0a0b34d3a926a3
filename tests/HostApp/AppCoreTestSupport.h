#pragma once

// The job core without a window: recording stand-ins for its views, message boxes, usage events
// and output finisher, and a fixture with a Source, Temp and Destination folder. The test's own
// thread constructs the core, so it is the core's GUI thread: waitUntil() runs the core's idle
// step while it waits, as the main window's timer would.

#include "AppCore.h"
#include "FakeMv6nEffect.h"
#include "IAppCoreViews.h"
#include "IMessageBoxShower.h"
#include "IOutputFinisher.h"
#include "IUsageEventSink.h"
#include "SoundFiles.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class RecordingViews : public IAppCoreViews
{
public:
    void showFileInfo(const std::string& text, bool valid) override { add("fileInfo " + text + (valid ? " valid" : " invalid")); }
    void showBusy(bool busy) override { add(busy ? "busy" : "idle"); }
    void showActionButtonState(std::int32_t which, bool running) override
    {
        add("button " + std::to_string(which) + (running ? " running" : " idle"));
    }
    void showAbortButton(bool visible) override { add(visible ? "abort shown" : "abort hidden"); }
    void showWatching(bool watching) override { add(watching ? "watching" : "not watching"); }

    std::vector<std::string> calls() const
    {
        std::lock_guard lock(mutex_);
        return calls_;
    }

private:
    void add(const std::string& call)
    {
        std::lock_guard lock(mutex_);
        calls_.push_back(call);
    }
    mutable std::mutex mutex_;
    std::vector<std::string> calls_;
};

// Answers questions from a script (Retry = true); false once the script is used up. Records every
// box with the thread that showed it.
class ScriptedMessageBoxes : public IMessageBoxShower
{
public:
    struct Box
    {
        std::string caption;
        std::string text;
        std::int32_t kind = 0;
        std::thread::id thread;
    };

    bool showMessageBox(const std::string& caption, const std::string& text, std::int32_t kind) override
    {
        std::lock_guard lock(mutex_);
        boxes_.push_back({caption, text, kind, std::this_thread::get_id()});
        if (answers_.empty()) {
            return false;
        }
        const bool answer = answers_.front();
        answers_.pop_front();
        return answer;
    }

    void answerNext(bool retry)
    {
        std::lock_guard lock(mutex_);
        answers_.push_back(retry);
    }
    std::vector<Box> boxes() const
    {
        std::lock_guard lock(mutex_);
        return boxes_;
    }
    std::vector<std::string> texts() const
    {
        std::vector<std::string> result;
        for (const Box& box : boxes()) {
            result.push_back(box.text);
        }
        return result;
    }

private:
    mutable std::mutex mutex_;
    std::deque<bool> answers_;
    std::vector<Box> boxes_;
};

class RecordingUsageEvents : public IUsageEventSink
{
public:
    struct Event
    {
        std::int32_t code = 0;
        std::string text;
        std::string groupDescription;  // the group's description at the time of the event
    };

    explicit RecordingUsageEvents(std::function<std::string()> describeGroup = {}) : describeGroup_(std::move(describeGroup)) {}

    bool reportUsageEvent(std::int32_t code, const std::string& text) override
    {
        std::lock_guard lock(mutex_);
        events_.push_back({code, text, describeGroup_ ? describeGroup_() : std::string()});
        return true;
    }
    std::vector<Event> events() const
    {
        std::lock_guard lock(mutex_);
        return events_;
    }
    void setDescribeGroup(std::function<std::string()> describe)
    {
        std::lock_guard lock(mutex_);
        describeGroup_ = std::move(describe);
    }

private:
    mutable std::mutex mutex_;
    std::function<std::string()> describeGroup_;
    std::vector<Event> events_;
};

// Closes the outputs and moves each temporary file to outputFolder under its source's file name;
// records the summary it was given.
class MovingFinisher : public IOutputFinisher
{
public:
    explicit MovingFinisher(std::string outputFolder) : outputFolder_(std::move(outputFolder)) {}

    bool finishOutputs(AudioFileGroup& group, const float* summary, std::int32_t count, const HostJobSettings&,
                       std::string& notice) override
    {
        std::lock_guard lock(mutex_);
        notice = this->notice;
        summaries_.emplace_back(summary, summary + count);
        if (!group.closeOutputs()) {
            return false;
        }
        const std::vector<std::string> sources = group.memberPaths();
        for (std::int32_t member = 0; member < group.memberCount(); ++member) {
            const std::string target =
                outputFolder_ + "/" + std::filesystem::path(sources[static_cast<std::size_t>(member)]).filename().string();
            std::filesystem::rename(group.temporaryPath(member), target);
            outputs_.push_back(target);
        }
        return succeed;
    }

    std::atomic<bool> succeed{true};
    std::string notice;  // what finishOutputs hands back for the file information
    std::vector<std::vector<float>> summaries() const
    {
        std::lock_guard lock(mutex_);
        return summaries_;
    }
    std::vector<std::string> outputs() const
    {
        std::lock_guard lock(mutex_);
        return outputs_;
    }

private:
    std::string outputFolder_;
    mutable std::mutex mutex_;
    std::vector<std::vector<float>> summaries_;
    std::vector<std::string> outputs_;
};

// The files of a folder (names only, sorted).
inline std::vector<std::string> folderFiles(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The core's folders: Source (files to process), Temp, Destination and Out (where the finisher
// puts outputs).
class CoreFolders
{
public:
    CoreFolders()
    {
        for (const char* name : {"Source", "Temp", "Destination", "Out"}) {
            std::filesystem::create_directories(root / name);
        }
    }
    std::string source(const std::string& name = "") const { return name.empty() ? root / "Source" : root / ("Source/" + name); }
    std::string temp() const { return root / "Temp"; }
    std::string destination() const { return root / "Destination"; }
    std::string out(const std::string& name = "") const { return name.empty() ? root / "Out" : root / ("Out/" + name); }

    HostJobSettings jobSettings(std::int32_t whenAddedAction = kWhenAddedAnalyzeAndProcess) const
    {
        HostJobSettings settings;
        settings.setSourceFolder(source());
        settings.tempFolder = temp();
        settings.destFolder = destination();
        settings.whenAddedAction = whenAddedAction;
        return settings;
    }

    TempFolder root;
};

// Runs core.idle() every 10 ms until condition holds; false after seconds.
inline bool waitUntil(AppCore& core, const std::function<bool()>& condition, int seconds = 30)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        core.idle();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// A job's end: an outcome other than Running and no job active.
inline bool waitForJobEnd(AppCore& core, int seconds = 30)
{
    return waitUntil(core, [&] { return core.jobOutcome() != JobOutcome::Running && !core.isJobActive(); }, seconds);
}

// A core over the recording fake of the plug-in with every stand-in service, its folders, and
// source files written into Source.
class CoreFixture : public testing::Test
{
protected:
    CoreFixture()
    {
        services.views = &views;
        services.messageBoxes = &boxes;
        services.usageEvents = &events;
        services.outputFinisher = &finisher;
    }
    ~CoreFixture() override
    {
        if (core) {
            core->close();
        }
    }

    void startCore(std::int32_t whenAddedAction = kWhenAddedAnalyzeAndProcess, bool watchMode = false)
    {
        core = std::make_unique<AppCore>(&effect.effect, nullptr, services);
        core->start();
        HostJobSettings settings = folders.jobSettings(whenAddedAction);
        settings.watchMode = watchMode;
        core->setJobSettings(settings);
        core->setGuiReady();
        events.setDescribeGroup([this] { return core->fileGroup().describeGroup(); });
    }

    // A 24-bit WAV of the ramp pattern in Source.
    std::string writeSource(const std::string& name, std::int64_t frames, int channels = 2, int rate = 48000)
    {
        const std::string path = folders.source(name);
        writeSoundFile(path, SF_FORMAT_WAV | SF_FORMAT_PCM_24, channels, rate, frames);
        return path;
    }

    CoreFolders folders;
    FakeMv6nEffect effect;
    RecordingViews views;
    ScriptedMessageBoxes boxes;
    RecordingUsageEvents events;
    MovingFinisher finisher{folders.out()};
    AppCoreServices services;
    std::unique_ptr<AppCore> core;
};
