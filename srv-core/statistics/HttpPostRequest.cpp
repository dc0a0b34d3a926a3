#include "HttpPostRequest.h"

#include <curl/curl.h>

#include <dlfcn.h>

#include <chrono>
#include <mutex>
#include <utility>

namespace
{
using Clock = std::chrono::steady_clock;

constexpr std::int32_t kDefaultTimeoutMs = 30000; // what a time-out of 0 stands for
constexpr long kHttpOk = 200;

// Keeps libcurl mapped until the process ends, even when the library that loaded it (a plug-in) is
// unloaded: a name look-up left to finish alone (see HttpPostRequest.h) still runs libcurl's code.
void pinCurlLibrary()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&curl_easy_init), &info) != 0 && info.dli_fname != nullptr)
        dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE); // the handle is never closed
}

// libcurl's process-wide state, set up once by whichever thread needs it first. Not released:
// batches may run on any thread until the process ends.
bool initialiseCurlOnce()
{
    static std::once_flag once;
    static bool initialised = false;
    std::call_once(once, [] {
        pinCurlLibrary();
        initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    });
    return initialised;
}

bool isAbandoned(const std::atomic<bool>* abandon)
{
    return abandon != nullptr && abandon->load();
}

// The collector's answer bodies carry nothing the statistics use.
size_t discardAnswer(char* /*data*/, size_t size, size_t count, void* /*user*/)
{
    return size * count;
}

// Sets every option or none: false at the first refusal.
class OptionSetter
{
public:
    explicit OptionSetter(CURL* handle) : handle_(handle) {}

    template <class Value>
    OptionSetter& set(CURLoption option, Value value)
    {
        if (ok_)
            ok_ = curl_easy_setopt(handle_, option, value) == CURLE_OK;
        return *this;
    }

    bool ok() const { return ok_; }

private:
    CURL* handle_;
    bool ok_ = true;
};
} // namespace

// Watches one request in flight: abandoned from outside, or stalled for the time-out.
struct HttpPostRequest::Progress
{
    const std::atomic<bool>* abandon = nullptr;
    std::int32_t stallLimitMs = -1; // -1: none
    curl_off_t bytesMoved = 0;      // sent and received so far
    Clock::time_point lastMove;

    void restart()
    {
        bytesMoved = 0;
        lastMove = Clock::now();
    }

    // Non-zero makes libcurl abandon the transfer.
    static int report(void* self, curl_off_t /*downTotal*/, curl_off_t downNow, curl_off_t /*upTotal*/,
                      curl_off_t upNow)
    {
        Progress& progress = *static_cast<Progress*>(self);
        if (isAbandoned(progress.abandon))
            return 1;
        const Clock::time_point now = Clock::now();
        if (downNow + upNow != progress.bytesMoved)
        {
            progress.bytesMoved = downNow + upNow;
            progress.lastMove = now;
            return 0;
        }
        return progress.stallLimitMs >= 0 && now - progress.lastMove > std::chrono::milliseconds(progress.stallLimitMs)
                   ? 1
                   : 0;
    }
};

std::int32_t normaliseTimeoutMs(std::int32_t timeoutMs)
{
    if (timeoutMs == 0)
        return kDefaultTimeoutMs;
    return timeoutMs < 0 ? -1 : timeoutMs;
}

void HttpPostRequest::CurlDeleter::operator()(void* easyHandle) const
{
    curl_easy_cleanup(static_cast<CURL*>(easyHandle));
}

void HttpPostRequest::DriverDeleter::operator()(void* multiHandle) const
{
    curl_multi_cleanup(static_cast<CURLM*>(multiHandle));
}

void HttpPostRequest::HeaderListDeleter::operator()(void* list) const
{
    curl_slist_free_all(static_cast<curl_slist*>(list));
}

HttpPostRequest::HttpPostRequest(std::string url, std::vector<std::string> bodies, HttpPostOptions options)
    : url_(std::move(url)), bodies_(std::move(bodies)), options_(std::move(options))
{
}

HttpPostRequest::~HttpPostRequest()
{
    // The easy handle goes before the multi handle that holds its connection.
    connection_.reset();
    driver_.reset();
}

bool HttpPostRequest::succeeded() const
{
    return !bodies_.empty() && !failed_ && answeredCount_ == bodies_.size();
}

void HttpPostRequest::connect()
{
    const bool curlReady = initialiseCurlOnce();
    connection_.reset();
    driver_.reset();
    headers_.reset();
    if (!curlReady)
        return;
    connection_.reset(curl_easy_init());
    driver_.reset(curl_multi_init());
    if (!connection_ || !driver_ || !configure())
    {
        connection_.reset();
        return;
    }
    send();
}

bool HttpPostRequest::configure()
{
    curl_slist* headers = nullptr;
    for (const char* line : {"Content-Type: application/x-www-form-urlencoded",
                             "Expect:"}) // no 100-continue round trip before a body
    {
        curl_slist* longer = curl_slist_append(headers, line);
        if (longer == nullptr)
        {
            curl_slist_free_all(headers);
            return false;
        }
        headers = longer;
    }
    headers_.reset(headers);

    const std::int32_t timeoutMs = normaliseTimeoutMs(options_.timeoutMs);
    progress_ = std::make_unique<Progress>();
    progress_->abandon = options_.abandon;
    progress_->stallLimitMs = timeoutMs;

    OptionSetter options(static_cast<CURL*>(connection_.get()));
    options.set(CURLOPT_URL, url_.c_str())
        .set(CURLOPT_PROTOCOLS_STR, "https")
        .set(CURLOPT_FOLLOWLOCATION, 0L)
        .set(CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1))
        .set(CURLOPT_NOSIGNAL, 1L) // time-outs without SIGALRM: batches run on worker threads
        // A request that ends during its name look-up leaves the resolver thread to finish alone
        // instead of waiting for it: the system's resolver knows no abandon and no time limit.
        .set(CURLOPT_QUICK_EXIT, 1L)
        .set(CURLOPT_SSL_VERIFYPEER, 1L)
        .set(CURLOPT_SSL_VERIFYHOST, 2L)
        .set(CURLOPT_USERAGENT, "SRV")
        .set(CURLOPT_HTTPHEADER, headers)
        .set(CURLOPT_POST, 1L)
        .set(CURLOPT_WRITEFUNCTION, discardAnswer)
        .set(CURLOPT_NOPROGRESS, 0L)
        .set(CURLOPT_XFERINFOFUNCTION, &Progress::report)
        .set(CURLOPT_XFERINFODATA, progress_.get());
    if (options_.requestLimitMs > 0)
        options.set(CURLOPT_TIMEOUT_MS, static_cast<long>(options_.requestLimitMs));
    if (timeoutMs > 0)
        options.set(CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(timeoutMs));
    if (!options_.caFile.empty())
    {
        // The file replaces the system's trust store: libcurl would otherwise keep its built-in
        // authority folder beside it.
        options.set(CURLOPT_CAINFO, options_.caFile.c_str()).set(CURLOPT_CAPATH, static_cast<const char*>(nullptr));
    }
    return options.ok();
}

void HttpPostRequest::send()
{
    CURL* handle = static_cast<CURL*>(connection_.get());
    if (handle == nullptr)
        return;
    for (const std::string& body : bodies_)
    {
        if (isAbandoned(options_.abandon) || !perform(body))
        {
            failed_ = true;
            return;
        }
        long status = 0;
        if (curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status) != CURLE_OK)
            status = 0;
        ++answeredCount_;
        statusCode_ = static_cast<std::int32_t>(status);
        if (status != kHttpOk)
            failed_ = true;
    }
}

// Runs one request to its end in short slices, so the progress callback (abandon, stall) is asked
// at least every kCheckIntervalMs even while nothing moves. True when an answer came.
bool HttpPostRequest::perform(const std::string& body)
{
    CURL* handle = static_cast<CURL*>(connection_.get());
    CURLM* driver = static_cast<CURLM*>(driver_.get());
    if (curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size())) != CURLE_OK ||
        curl_easy_setopt(handle, CURLOPT_POSTFIELDS, body.data()) != CURLE_OK ||
        curl_multi_add_handle(driver, handle) != CURLM_OK)
        return false;
    progress_->restart();

    int running = 1;
    while (curl_multi_perform(driver, &running) == CURLM_OK && running > 0)
    {
        if (curl_multi_poll(driver, nullptr, 0, kCheckIntervalMs, nullptr) != CURLM_OK)
            break;
    }
    CURLcode result = CURLE_RECV_ERROR;
    int pending = 0;
    while (CURLMsg* message = curl_multi_info_read(driver, &pending))
    {
        if (message->msg == CURLMSG_DONE && message->easy_handle == handle)
            result = message->data.result;
    }
    curl_multi_remove_handle(driver, handle);
    return running == 0 && result == CURLE_OK;
}
