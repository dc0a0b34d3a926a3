// The hand-over of a message box from a worker thread to the GUI thread: a worker posts its
// question and waits; the GUI thread's idle step shows it and hands the answer back.
//
// One question at a time: a second asker waits until the first has its answer. Once withdrawn
// (the program closes and no idle step will run again), every waiting and every later question is
// answered false (Cancel) at once, so the closing GUI thread can join the workers.
//
// Threads: ask() from any thread except the GUI thread; serve() on the GUI thread only;
// withdraw() and isPosted() from any thread.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

class MessageBoxRequest
{
public:
    struct Question
    {
        std::string caption;  // UTF-8
        std::string text;     // UTF-8
        std::int32_t kind = 0;  // kMessageBoxRetryCancel or kMessageBoxOk (IMessageBoxShower.h)
    };
    // Shows the question and answers true exactly when the user chose Retry.
    using Shower = std::function<bool(const Question&)>;

    // The longest the asker sleeps between looks at its request; a condition variable wakes it
    // earlier, when the answer comes or the request is withdrawn.
    static constexpr std::chrono::milliseconds kPollStep{200};

    // Waits its turn, posts the question and waits for its answer. False when withdrawn before
    // or while waiting.
    bool ask(const Question& question);

    // If a question is posted and not being shown: shows it with `show` (which may run the GUI
    // thread's event loop, and with it this step again: it then does nothing) and stores the
    // answer for the asker. True when a question was shown.
    bool serve(const Shower& show);

    // From now on no question is shown or waited for: the asker gets false.
    void withdraw();

    // A question waits to be shown.
    bool isPosted() const;

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;  // an answer came, the request became free, or withdrawn
    bool occupied_ = false;  // an asker holds the request (posted, showing or answered)
    bool pending_ = false;   // posted, not yet answered
    bool showing_ = false;   // the GUI thread shows it
    bool done_ = false;      // answered
    bool answer_ = false;
    bool withdrawn_ = false;
    std::uint64_t serial_ = 0;  // tells a late answer to a withdrawn question from the current one
    Question question_;
};
