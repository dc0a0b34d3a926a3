#pragma once

#include "TestCertificates.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// An HTTPS/1.1 server on 127.0.0.1 for tests, on a port the system picks, serving one connection at
// a time on a thread of its own. It records every request and answers each with the next status of
// its script (200 once the script is used up), with an empty body; a 3xx answer points elsewhere on
// the same server. kNeverAnswer keeps the request's connection open without a word until the server
// stops; kTrickle starts an answer and sends one more byte of its head every kTrickleIntervalMs,
// never finishing it, until the server stops. Every wait inside is bounded, so stop (and destruction) returns within a fraction of a
// second.
class TestHttpsServer
{
public:
    static constexpr int kNeverAnswer = -1;
    static constexpr int kTrickle = -2;
    static constexpr int kTrickleIntervalMs = 100;

    struct Request
    {
        std::string method;
        std::string target;
        std::map<std::string, std::string> headers; // names in lower case
        std::string body;
        std::size_t connection = 0; // 1 for the first connection the server accepted, and so on
    };

    explicit TestHttpsServer(const TestCredentials& credentials, std::vector<int> statuses = {});
    ~TestHttpsServer();

    TestHttpsServer(const TestHttpsServer&) = delete;
    TestHttpsServer& operator=(const TestHttpsServer&) = delete;

    std::uint16_t port() const { return port_; }

    // The requests received so far, in order.
    std::vector<Request> requests() const;

    // Waits until count requests have come, at most bound; false when they did not.
    bool waitForRequests(std::size_t count, std::chrono::milliseconds bound) const;

    // How many connections were accepted (TLS handshake or not).
    std::size_t connectionCount() const;

    void stop();

private:
    class Connection;

    void serve();
    void serveConnection(int socket, std::size_t connection);
    int nextStatus();

    int listener_ = -1;
    std::uint16_t port_ = 0;
    std::shared_ptr<void> context_; // SSL_CTX
    mutable std::mutex mutex_;
    mutable std::condition_variable arrived_;
    std::vector<Request> requests_;
    std::deque<int> statuses_;
    std::size_t connections_ = 0;
    bool stopping_ = false;
    std::thread thread_;
};

// A port on 127.0.0.1 that nothing listens on (it was bound and released a moment ago).
std::uint16_t closedLoopbackPort();

// A port on 127.0.0.1 that takes connections (the system completes them) and never says a word.
class SilentLoopbackListener
{
public:
    SilentLoopbackListener();
    ~SilentLoopbackListener();

    SilentLoopbackListener(const SilentLoopbackListener&) = delete;
    SilentLoopbackListener& operator=(const SilentLoopbackListener&) = delete;

    std::uint16_t port() const { return port_; }

private:
    int socket_ = -1;
    std::uint16_t port_ = 0;
};
