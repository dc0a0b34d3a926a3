#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// How one batch's requests behave on the wire.
struct HttpPostOptions
{
    // Time-out of each request's phases, in milliseconds: making the connection (TLS handshake
    // included), and any stretch in which the request's data stall (nothing more sent or
    // received). 0 means 30000; a negative value means none. See normaliseTimeoutMs.
    std::int32_t timeoutMs = 3000;

    // Overall limit of each request, name look-up to answer, in milliseconds; 0 or below: none.
    // It holds whatever the time-out says, so it bounds how long one request can hold the calling
    // thread.
    std::int32_t requestLimitMs = 10000;

    // A PEM file of the authorities the server's certificate must chain to, in place of the
    // system's trust store (its bundle and its folder); empty: the system's trust store. The
    // certificate and the host name are always verified.
    std::string caFile;

    // When another thread sets it, the batch gives up: no further request starts, and a request in
    // flight is abandoned within kCheckIntervalMs. May be null. Must outlive the batch.
    const std::atomic<bool>* abandon = nullptr;
};

// 0 -> 30000, negative -> -1 (no time-out), anything else unchanged.
std::int32_t normaliseTimeoutMs(std::int32_t timeoutMs);

// One batch of form-encoded bodies, each posted to one URL as a request of its own, all over one
// connection (one libcurl easy handle). Bodies are sent exactly as given, with the Content-Type
// "application/x-www-form-urlencoded". Redirects are not followed, only https is spoken, and the
// server's certificate must be valid for the URL's host.
//
// Runs on the calling thread and blocks it for the network; a request in flight looks at the
// abandon flag and at its stall time-out every kCheckIntervalMs, and its name look-up included,
// ends within requestLimitMs. A request that ends while the system's resolver still looks up the
// host's name does not wait for it: the look-up finishes alone on libcurl's resolver thread, which
// then frees what it holds and ends (the system resolver's own time-outs bound it). libcurl stays
// loaded until the process ends, even when the library holding this code is unloaded, so such a
// thread never returns into unmapped code. One object belongs to one thread; objects on different
// threads share only libcurl's process-wide state, initialised once per process on first use
// (thread-safe) and never released. Never throws except std::bad_alloc.
class HttpPostRequest
{
public:
    static constexpr int kCheckIntervalMs = 50;

    HttpPostRequest(std::string url, std::vector<std::string> bodies, HttpPostOptions options);
    ~HttpPostRequest(); // closes the connection

    HttpPostRequest(const HttpPostRequest&) = delete;
    HttpPostRequest& operator=(const HttpPostRequest&) = delete;

    // Opens the connection (the easy handle with every option of the batch) and, when that works,
    // sends the bodies. Nothing is sent when libcurl cannot be initialised in this process or the
    // options are refused.
    void connect();

    // Posts each body in order. A request that gets no answer (refused or lost connection, failed
    // certificate check, time-out, abandoned) ends the batch: the bodies after it are not sent. An
    // answer other than 200 fails the batch, and the next body still goes.
    void send();

    // The HTTP status of the last request that was answered; 0 when none was.
    std::int32_t statusCode() const { return statusCode_; }

    // How many bodies were answered, whatever the status.
    std::size_t answeredCount() const { return answeredCount_; }

    // True when there was at least one body and every body was answered with status 200.
    bool succeeded() const;

private:
    struct CurlDeleter
    {
        void operator()(void* easyHandle) const;
    };
    struct DriverDeleter
    {
        void operator()(void* multiHandle) const;
    };
    struct HeaderListDeleter
    {
        void operator()(void* list) const;
    };
    struct Progress;

    bool configure();
    bool perform(const std::string& body);

    std::int32_t statusCode_ = 0;
    std::unique_ptr<void, DriverDeleter> driver_;   // the multi handle that runs the requests
    std::unique_ptr<void, CurlDeleter> connection_; // the easy handle; null when not connected
    std::unique_ptr<void, HeaderListDeleter> headers_;
    std::unique_ptr<Progress> progress_;            // what the progress callback watches
    std::string url_;
    std::vector<std::string> bodies_; // in batch order
    HttpPostOptions options_;
    std::size_t answeredCount_ = 0;
    bool failed_ = false; // a body went unanswered or was answered with another status than 200
};
