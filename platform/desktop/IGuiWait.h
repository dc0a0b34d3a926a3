// How the GUI thread waits for something outside the program, such as a chooser program.
#pragma once

#include <cstdint>

namespace mivodesktop {

// While the GUI thread waits, the program's windows keep drawing and its timers keep running;
// input to the windows is ignored, as a modal dialog would have it.
// GUI thread only.
class IGuiWait {
public:
    virtual ~IGuiWait() = default;

    // Returns once `fd` can be read (or was hung up), once `maxWaitMs` passed, or earlier after
    // handling something for the windows; the caller looks at `fd` again and calls again. A
    // negative `fd` waits only for the windows and the time.
    virtual void waitForReadable(int fd, std::uint32_t maxWaitMs) = 0;

protected:
    IGuiWait() = default;
};

// The wait of a program without windows: a plain poll.
class PlainGuiWait final : public IGuiWait {
public:
    void waitForReadable(int fd, std::uint32_t maxWaitMs) override;
};

} // namespace mivodesktop
