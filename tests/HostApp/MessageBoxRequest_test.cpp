// The hand-over of a worker's question to the GUI thread.

#include "MessageBoxRequest.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

// Polls isPosted every millisecond and gives up after 20 seconds of steady-clock time, so an asker
// that never posts fails the test instead of hanging it.
bool waitUntilPosted(const MessageBoxRequest& request)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!request.isPosted()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

TEST(MessageBoxRequest, ASecondAskerWaitsItsTurnAndEachGetsItsOwnAnswer)
{
    MessageBoxRequest request;
    std::atomic<int> first{-1};
    std::atomic<int> second{-1};
    // ask blocks its thread until the question is answered or withdrawn; the start value -1 tells
    // a result apart from an asker that never returned.
    std::thread one([&] { first = request.ask({"Caption", "first", 0}) ? 1 : 0; });
    ASSERT_TRUE(waitUntilPosted(request));
    // Started only once the first question is posted, so "first" is the question served first.
    std::thread two([&] { second = request.ask({"Caption", "second", 0}) ? 1 : 0; });
    // Give the second asker time to try to overwrite the first question (it must not).
    std::this_thread::sleep_for(std::chrono::milliseconds(50));

    std::vector<std::string> shown;
    // Retry for "first" only.
    const auto show = [&shown](const MessageBoxRequest::Question& question) {
        shown.push_back(question.text);
        return question.text == "first";
    };
    // The callback's true for "first" becomes that asker's true result.
    ASSERT_TRUE(request.serve(show));
    one.join();
    EXPECT_EQ(first, 1);
    // The second question is posted only once the first is answered, so this waits for it before
    // serving again.
    ASSERT_TRUE(waitUntilPosted(request));
    ASSERT_TRUE(request.serve(show));
    two.join();
    EXPECT_EQ(second, 0);
    EXPECT_EQ(shown, (std::vector<std::string>{"first", "second"}));
    EXPECT_FALSE(request.serve(show));  // nothing left
}

TEST(MessageBoxRequest, WithdrawAnswersWaitingAndLaterAskersCancel)
{
    MessageBoxRequest request;
    std::atomic<int> waiting{-1};
    std::atomic<int> queued{-1};
    std::thread one([&] { waiting = request.ask({"Caption", "posted", 0}) ? 1 : 0; });
    ASSERT_TRUE(waitUntilPosted(request));
    std::thread two([&] { queued = request.ask({"Caption", "queued", 0}) ? 1 : 0; });
    // Withdrawing releases the posted asker and the one queued behind it, both with false;
    // afterwards ask fails at once and serve finds nothing to show.
    request.withdraw();
    one.join();
    two.join();
    EXPECT_EQ(waiting, 0);
    EXPECT_EQ(queued, 0);
    EXPECT_FALSE(request.ask({"Caption", "late", 0}));
    EXPECT_FALSE(request.serve([](const MessageBoxRequest::Question&) { return true; }));
}

TEST(MessageBoxRequest, AnAnswerToAWithdrawnQuestionIsDropped)
{
    MessageBoxRequest request;
    std::atomic<int> answer{-1};
    std::thread asker([&] { answer = request.ask({"Caption", "text", 0}) ? 1 : 0; });
    ASSERT_TRUE(waitUntilPosted(request));
    // The box is open (and pumps the GUI thread, whose idle serves again) when closing begins.
    bool nestedServed = true;
    // While the outer callback runs, a nested serve finds nothing to show, and withdraw releases
    // the asker with false; the true returned after that is dropped, as answer stays 0.
    request.serve([&](const MessageBoxRequest::Question&) {
        nestedServed = request.serve([](const MessageBoxRequest::Question&) { return true; });
        request.withdraw();
        asker.join();
        return true;  // Retry, too late
    });
    EXPECT_FALSE(nestedServed);
    EXPECT_EQ(answer, 0);
}

} // namespace
