/*
 * Passes one question at a time from an asking thread to the GUI thread under one mutex: ask()
 * posts and waits, serve() shows the box and stores the answer, and withdraw() releases every
 * waiter with false. The serial, checked with pending_ and withdrawn_, keeps serve() from storing
 * an answer that its asker no longer waits for.
 */
#include "MessageBoxRequest.h"

bool MessageBoxRequest::ask(const Question& question)
{
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !occupied_ || withdrawn_; });
    if (withdrawn_) {
        return false;
    }
    occupied_ = true;
    ++serial_;
    question_ = question;
    answer_ = false;
    done_ = false;
    pending_ = true;
    while (!done_ && !withdrawn_) {
        changed_.wait_for(lock, kPollStep);
    }
    const bool answer = done_ && answer_;
    pending_ = false;
    done_ = false;
    occupied_ = false;
    changed_.notify_all();
    return answer;
}

bool MessageBoxRequest::serve(const Shower& show)
{
    Question question;
    std::uint64_t serial = 0;
    {
        std::lock_guard lock(mutex_);
        if (!pending_ || showing_ || withdrawn_) {
            return false;
        }
        showing_ = true;
        question = question_;
        serial = serial_;
    }
    // No lock while the box is open: the asker may be withdrawn meanwhile.
    const bool answer = show && show(question);
    std::lock_guard lock(mutex_);
    showing_ = false;
    // A changed serial or a withdrawal means the box answered a question nobody waits for now, so
    // that answer is dropped.
    if (serial == serial_ && pending_ && !withdrawn_) {
        answer_ = answer;
        pending_ = false;
        done_ = true;
    }
    changed_.notify_all();
    return true;
}

void MessageBoxRequest::withdraw()
{
    std::lock_guard lock(mutex_);
    withdrawn_ = true;
    changed_.notify_all();
}

bool MessageBoxRequest::isPosted() const
{
    std::lock_guard lock(mutex_);
    return pending_ && !showing_;
}
