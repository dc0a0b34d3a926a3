/*
 * Starts programs with posix_spawnp, so no shell ever reads their arguments. It either collects a
 * program's standard output until the program ends, or leaves the program running while a detached
 * thread reaps it. spawn sets up the child's descriptors and signal state. runForOutput cycles
 * through a non-blocking drain of a pipe, a non-blocking waitpid and a bounded wait on the
 * IGuiWait, so the caller's windows keep being served while the program runs.
 */
#include "DesktopPrograms.h"

#include "IGuiWait.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <filesystem>
#include <thread>

// The child gets this process's environment through this variable.
extern char** environ;

namespace mivodesktop {

namespace {

// How long one wait for the program's output lasts before its exit is looked at again.
constexpr std::uint32_t kWaitStepMs = 50;

// The pointers point into the caller's strings, so they stay valid only while `arguments` lives
// unchanged; the trailing null ends the vector as exec requires.
std::vector<char*> argvOf(const std::vector<std::string>& arguments)
{
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    return argv;
}

// Starts the program with /dev/null as its input and, when `outputFd` is not negative, that
// descriptor as its output; the child's pid, or -1.
pid_t spawn(const std::vector<std::string>& arguments, int outputFd)
{
    // An empty vector or an empty program name starts nothing.
    if (arguments.empty() || arguments.front().empty()) {
        return -1;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (outputFd >= 0) {
        posix_spawn_file_actions_adddup2(&actions, outputFd, STDOUT_FILENO);
    }
    // The program starts with the default signal mask and handlers, whatever this process set.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    sigset_t defaults;
    sigemptyset(&defaults);
    // Caught signals already return to their default on exec, but an ignored SIGPIPE would carry
    // over; resetting it means a child writing to a closed pipe dies as usual.
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    std::vector<char*> argv = argvOf(arguments);
    pid_t pid = -1;
    // posix_spawnp searches PATH and answers an error number rather than setting errno.
    const int result = posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return result == 0 ? pid : -1;
}

int exitStatusOf(int status)
{
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

std::string absolutePathArgument(std::string_view path)
{
    if (path.empty()) {
        return {};
    }
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(std::filesystem::path(path), error);
    if (error) {
        return {};
    }
    return absolute.string();
}

ProgramRun runForOutput(const std::vector<std::string>& arguments, IGuiWait& wait)
{
    ProgramRun run;
    int pipeFds[2];
    // Both ends are close-on-exec; the child still gets the write end as its stdout, because dup2
    // clears that flag on the new descriptor.
    if (pipe2(pipeFds, O_CLOEXEC) != 0) {
        return run;
    }
    const pid_t pid = spawn(arguments, pipeFds[1]);
    // The parent's copy of the write end must close, or the read end would never see end of file.
    close(pipeFds[1]);
    const int output = pipeFds[0];
    if (pid < 0) {
        close(output);
        return run;
    }
    run.started = true;
    // Non-blocking reads let the loop drain what is there and stop on EAGAIN instead of stalling.
    fcntl(output, F_SETFL, fcntl(output, F_GETFL) | O_NONBLOCK);
    bool outputOpen = true;
    int status = 0;
    for (;;) {
        while (outputOpen) {
            std::array<char, 4096> bytes;
            const ssize_t count = read(output, bytes.data(), bytes.size());
            if (count > 0) {
                run.output.append(bytes.data(), static_cast<std::size_t>(count));
            } else if (count == 0 || (errno != EINTR && errno != EAGAIN)) {
                outputOpen = false; // the end of its output
            } else if (errno == EAGAIN) {
                break;
            }
        }
        const pid_t done = waitpid(pid, &status, WNOHANG);
        // The loop ends once the child is reaped, or once waitpid fails for a reason other than
        // EINTR.
        if (done == pid || (done < 0 && errno != EINTR)) {
            break;
        }
        // With the output closed, -1 makes the wait only sleep for one step.
        wait.waitForReadable(outputOpen ? output : -1, kWaitStepMs);
    }
    // What it wrote just before it ended.
    for (;;) {
        std::array<char, 4096> bytes;
        const ssize_t count = read(output, bytes.data(), bytes.size());
        if (count <= 0) {
            break;
        }
        run.output.append(bytes.data(), static_cast<std::size_t>(count));
    }
    close(output);
    run.exitStatus = exitStatusOf(status);
    return run;
}

bool startDetached(const std::vector<std::string>& arguments)
{
    const pid_t pid = spawn(arguments, -1);
    if (pid < 0) {
        return false;
    }
    // The thread blocks in waitpid until the child ends, so the exit is collected without the
    // caller waiting.
    std::thread([pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

} // namespace mivodesktop
