/*
 * Runs helper programs for the GUI tests without a shell, waiting on each against a deadline after
 * which it is killed. It also turns an ImageMagick import screenshot into an ARGB32 Cairo image,
 * lists a window's children, and drives a child process over two pipes. ChildProcess's constructor
 * wires the child's stdin and stdout to pipes and keeps the parent's ends. readLine buffers what
 * arrives and hands out whole lines, and waitForLine and readToEnd are built on it with one shared
 * deadline. The destructor closes the input first, then kills and reaps the child unless wait()
 * already did.
 */
#include "GuiTools.h"

#include "XcbConnection.h"

#include <cairo.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

// Passed to posix_spawnp so every program started here inherits the test process's environment.
extern char** environ;

namespace guitest {

namespace {

using Clock = std::chrono::steady_clock;

// The pointers point into the strings of `arguments`, so that vector must outlive the returned
// argv; the trailing null ends the list as the spawn calls require.
std::vector<char*> argvOf(const std::vector<std::string>& arguments)
{
    std::vector<char*> argv;
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    return argv;
}

// Waits for `pid` until `deadline`; its exit status, or -1 (killed by a signal, or killed here at
// the deadline).
int waitFor(pid_t pid, Clock::time_point deadline)
{
    int status = 0;
    for (;;) {
        // WNOHANG polls without blocking, so the deadline is checked about every 5 ms.
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        // A waitpid error, such as a pid that is no child of this process, also gives -1.
        if (done < 0) {
            return -1;
        }
        if (Clock::now() >= deadline) {
            // At the deadline the child is killed and then reaped with a blocking wait, so no
            // zombie is left behind.
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// A file name of its own in the temporary folder for one screenshot.
std::filesystem::path screenshotPath()
{
    // The process id and a running count keep names apart within one run and across test processes
    // running side by side, e.g. mivo-screenshot-4242-1.png, then mivo-screenshot-4242-2.png.
    static int counter = 0;
    return std::filesystem::temp_directory_path() /
           ("mivo-screenshot-" + std::to_string(getpid()) + "-" + std::to_string(++counter) + ".png");
}

} // namespace

int runProgram(const std::vector<std::string>& arguments, std::chrono::milliseconds timeout)
{
    std::vector<char*> argv = argvOf(arguments);
    pid_t pid = 0;
    // argv[0] is both the name looked up on PATH and the program's first argument; a failed spawn
    // reports -1, the same as a killed program.
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
        return -1;
    }
    return waitFor(pid, Clock::now() + timeout);
}

bool xdotool(const std::vector<std::string>& arguments)
{
    std::vector<std::string> command{"xdotool"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return runProgram(command) == 0;
}

mivokit::CairoSurfacePtr screenshot(xcb_window_t window)
{
    const std::filesystem::path file = screenshotPath();
    // The "png:" prefix makes import write PNG whatever the file name says.
    if (runProgram({"import", "-window", std::to_string(window), "png:" + file.string()}) != 0) {
        return nullptr;
    }
    mivokit::CairoSurfacePtr loaded(cairo_image_surface_create_from_png(file.c_str()));
    std::error_code ignored;
    // The file is removed whether or not it loaded, and any error in removing it is ignored.
    std::filesystem::remove(file, ignored);
    // Cairo returns an error surface rather than null when loading fails, so its status is
    // checked.
    if (cairo_surface_status(loaded.get()) != CAIRO_STATUS_SUCCESS) {
        return nullptr;
    }
    // The screen has no alpha: PNGs come back as RGB24, which the pixel probes read as ARGB32
    // only once painted into such an image.
    const int width = cairo_image_surface_get_width(loaded.get());
    const int height = cairo_image_surface_get_height(loaded.get());
    mivokit::CairoSurfacePtr image(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
    mivokit::CairoContextPtr cairo(cairo_create(image.get()));
    cairo_set_source_surface(cairo.get(), loaded.get(), 0, 0);
    // SOURCE copies the pixels as they are instead of blending them over the new image's
    // transparent start.
    cairo_set_operator(cairo.get(), CAIRO_OPERATOR_SOURCE);
    cairo_paint(cairo.get());
    // The context is released before the flush, so the painting is finished when the probes read
    // the image's data.
    cairo.reset();
    cairo_surface_flush(image.get());
    return image;
}

std::optional<std::vector<xcb_window_t>> childrenOf(xcb_connection_t* connection, xcb_window_t window)
{
    const mivokit::XcbReplyPtr<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr));
    // A null reply means the query failed, as when `window` is no window.
    if (!tree) {
        return std::nullopt;
    }
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    return std::vector<xcb_window_t>(children, children + xcb_query_tree_children_length(tree.get()));
}

ChildProcess::ChildProcess(const std::string& path, const std::vector<std::string>& arguments)
{
    // A program that ended early must fail the test through its answers, not end it by SIGPIPE.
    signal(SIGPIPE, SIG_IGN);
    int toChild[2];
    int fromChild[2];
    // O_CLOEXEC keeps these descriptors out of the child; dup2 gives the child its own copies as
    // stdin and stdout only.
    if (pipe2(toChild, O_CLOEXEC) != 0) {
        // On any pipe failure pid_ stays -1, so isRunning() is false.
        return;
    }
    if (pipe2(fromChild, O_CLOEXEC) != 0) {
        close(toChild[0]);
        close(toChild[1]);
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, toChild[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fromChild[1], STDOUT_FILENO);
    std::vector<std::string> all{path};
    all.insert(all.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv = argvOf(all);
    pid_t pid = 0;
    const int started = posix_spawnp(&pid, path.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent closes the child's ends. Reads then see end of output once the child's stdout
    // closes, and the child sees end of input once closeInput closes the only writer left.
    close(toChild[0]);
    close(fromChild[1]);
    input_ = toChild[1];
    output_ = fromChild[0];
    // The pipe ends are kept even when the spawn failed, but pid_ is set only on success.
    if (started == 0) {
        pid_ = pid;
    }
}

ChildProcess::~ChildProcess()
{
    // Input is closed before the kill, and pid_ is already -1 after wait(), so a reaped child is
    // not killed again.
    closeInput();
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (output_ >= 0) {
        close(output_);
    }
}

std::optional<std::string> ChildProcess::readLine(std::chrono::milliseconds timeout)
{
    const Clock::time_point deadline = Clock::now() + timeout;
    for (;;) {
        // Lines already buffered are handed out before anything is read, so one read that brought
        // several lines serves several calls.
        if (const std::size_t end = buffered_.find('\n'); end != std::string::npos) {
            std::string line = buffered_.substr(0, end);
            buffered_.erase(0, end + 1);
            return line;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        // After the output ended output_ is -1, so with no whole line left nothing is returned; a
        // partial last line stays in buffered_ for readToEnd.
        if (output_ < 0 || left.count() <= 0) {
            return std::nullopt;
        }
        pollfd readable{output_, POLLIN, 0};
        // A timeout or an interrupted poll loops back, where the time left is worked out again and
        // ends the wait once used up.
        if (poll(&readable, 1, static_cast<int>(left.count())) <= 0) {
            continue;
        }
        std::array<char, 512> bytes;
        const ssize_t count = read(output_, bytes.data(), bytes.size());
        // A count of 0 means end of output and a negative count an error; both close the output so
        // that later calls stop at once.
        if (count <= 0) {
            close(output_);
            output_ = -1;
            continue;
        }
        buffered_.append(bytes.data(), static_cast<std::size_t>(count));
    }
}

bool ChildProcess::waitForLine(const std::string& line, std::chrono::milliseconds timeout)
{
    const Clock::time_point deadline = Clock::now() + timeout;
    while (const std::optional<std::string> next =
               readLine(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()))) {
        if (*next == line) {
            return true;
        }
        skipped_.push_back(*next);
    }
    return false;
}

std::string ChildProcess::readToEnd(std::chrono::milliseconds timeout)
{
    const Clock::time_point deadline = Clock::now() + timeout;
    std::string all;
    while (const std::optional<std::string> line =
               readLine(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()))) {
        all += *line + "\n";
    }
    // Adds the last line even without a newline, then empties the buffer.
    all += buffered_;
    buffered_.clear();
    return all;
}

bool ChildProcess::writeLine(const std::string& line)
{
    const std::string bytes = line + "\n";
    // A short or failed write, or input already closed, returns false.
    return input_ >= 0 && write(input_, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
}

void ChildProcess::closeInput()
{
    if (input_ >= 0) {
        close(input_);
        input_ = -1;
    }
}

int ChildProcess::wait(std::chrono::milliseconds timeout)
{
    if (pid_ <= 0) {
        return -1;
    }
    const int status = waitFor(pid_, Clock::now() + timeout);
    // waitFor has reaped or killed the child, so pid_ is cleared and later calls return -1.
    pid_ = -1;
    return status;
}

} // namespace guitest
