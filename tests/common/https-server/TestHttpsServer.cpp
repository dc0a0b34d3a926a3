#include "TestHttpsServer.h"

#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>

#include <arpa/inet.h>
#include <csignal>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace
{
constexpr int kPollMs = 20;                 // how often waits look at the stop request
constexpr std::size_t kMaxRequestBytes = 1 << 20;

void require(bool ok, const char* what)
{
    if (!ok)
        throw std::runtime_error(std::string("test HTTPS server: ") + what);
}

int bindLoopback(std::uint16_t& port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    require(fd >= 0, "socket");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
    {
        ::close(fd);
        require(false, "bind");
    }
    port = ntohs(address.sin_port);
    return fd;
}

const char* reasonOf(int status)
{
    switch (status)
    {
    case 200:
        return "OK";
    case 204:
        return "No Content";
    case 302:
        return "Found";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

std::string lowerCase(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}
} // namespace

// One TLS connection over a non-blocking socket; every operation gives up when the server stops.
class TestHttpsServer::Connection
{
public:
    Connection(SSL_CTX* context, int socket, const bool& stopping, std::mutex& mutex)
        : ssl_(SSL_new(context)), socket_(socket), stopping_(stopping), mutex_(mutex)
    {
        require(ssl_ != nullptr, "SSL_new");
        SSL_set_fd(ssl_, socket_);
    }

    ~Connection()
    {
        SSL_free(ssl_);
        ::close(socket_);
    }

    bool handshake()
    {
        return retry([this] { return SSL_accept(ssl_); }) > 0;
    }

    // Reads more bytes into buffer; false at the end of the stream, an error or a stop.
    bool readMore(std::string& buffer)
    {
        char chunk[4096];
        const int read = retry([&] { return SSL_read(ssl_, chunk, sizeof chunk); });
        if (read <= 0)
            return false;
        buffer.append(chunk, static_cast<std::size_t>(read));
        return buffer.size() <= kMaxRequestBytes;
    }

    bool write(const std::string& text)
    {
        return retry([&] { return SSL_write(ssl_, text.data(), static_cast<int>(text.size())); }) ==
               static_cast<int>(text.size());
    }

    // Waits, saying nothing, until the server stops.
    void holdUntilStopped()
    {
        while (!stopRequested())
            ::poll(nullptr, 0, kPollMs);
    }

    // Sends an answer's first line, then one byte of a header that never ends every interval,
    // until the server stops or the client goes.
    void trickleUntilStopped(int intervalMs)
    {
        if (!write("HTTP/1.1 200 OK\r\nX-Trickle: "))
            return;
        while (!stopRequested())
        {
            ::poll(nullptr, 0, intervalMs);
            if (!write("."))
                return;
        }
    }

private:
    template <class Operation>
    int retry(Operation operation)
    {
        for (;;)
        {
            ERR_clear_error();
            const int result = operation();
            if (result > 0)
                return result;
            const int error = SSL_get_error(ssl_, result);
            if ((error != SSL_ERROR_WANT_READ && error != SSL_ERROR_WANT_WRITE) || stopRequested())
                return -1;
            pollfd wait{socket_, static_cast<short>(error == SSL_ERROR_WANT_READ ? POLLIN : POLLOUT), 0};
            ::poll(&wait, 1, kPollMs);
        }
    }

    bool stopRequested() const
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        return stopping_;
    }

    SSL* ssl_;
    int socket_;
    const bool& stopping_;
    std::mutex& mutex_;
};

TestHttpsServer::TestHttpsServer(const TestCredentials& credentials, std::vector<int> statuses)
    : statuses_(statuses.begin(), statuses.end())
{
    // A client that hangs up while we write must not end the test process.
    std::signal(SIGPIPE, SIG_IGN);

    SSL_CTX* context = SSL_CTX_new(TLS_server_method());
    require(context != nullptr, "SSL_CTX_new");
    context_ = std::shared_ptr<void>(context, [](void* c) { SSL_CTX_free(static_cast<SSL_CTX*>(c)); });
    BIO* certificateBio = BIO_new_mem_buf(credentials.certificatePem.data(),
                                          static_cast<int>(credentials.certificatePem.size()));
    X509* certificate = PEM_read_bio_X509(certificateBio, nullptr, nullptr, nullptr);
    BIO_free(certificateBio);
    BIO* keyBio =
        BIO_new_mem_buf(credentials.privateKeyPem.data(), static_cast<int>(credentials.privateKeyPem.size()));
    EVP_PKEY* key = PEM_read_bio_PrivateKey(keyBio, nullptr, nullptr, nullptr);
    BIO_free(keyBio);
    const bool loaded = certificate != nullptr && key != nullptr && SSL_CTX_use_certificate(context, certificate) == 1 &&
                        SSL_CTX_use_PrivateKey(context, key) == 1;
    X509_free(certificate);
    EVP_PKEY_free(key);
    require(loaded, "credentials");

    listener_ = bindLoopback(port_);
    if (::listen(listener_, 8) != 0 || ::fcntl(listener_, F_SETFL, O_NONBLOCK) != 0)
    {
        ::close(listener_);
        require(false, "listen");
    }
    thread_ = std::thread([this] { serve(); });
}

TestHttpsServer::~TestHttpsServer()
{
    stop();
}

void TestHttpsServer::stop()
{
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    if (thread_.joinable())
        thread_.join();
    if (listener_ >= 0)
    {
        ::close(listener_);
        listener_ = -1;
    }
}

std::vector<TestHttpsServer::Request> TestHttpsServer::requests() const
{
    const std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

bool TestHttpsServer::waitForRequests(std::size_t count, std::chrono::milliseconds bound) const
{
    std::unique_lock<std::mutex> lock(mutex_);
    return arrived_.wait_for(lock, bound, [&] { return requests_.size() >= count; });
}

std::size_t TestHttpsServer::connectionCount() const
{
    const std::lock_guard<std::mutex> lock(mutex_);
    return connections_;
}

int TestHttpsServer::nextStatus()
{
    const std::lock_guard<std::mutex> lock(mutex_);
    if (statuses_.empty())
        return 200;
    const int status = statuses_.front();
    statuses_.pop_front();
    return status;
}

void TestHttpsServer::serve()
{
    for (;;)
    {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            if (stopping_)
                return;
        }
        pollfd wait{listener_, POLLIN, 0};
        if (::poll(&wait, 1, kPollMs) <= 0)
            continue;
        const int socket = ::accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (socket < 0)
            continue;
        std::size_t connection = 0;
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            connection = ++connections_;
        }
        serveConnection(socket, connection);
    }
}

void TestHttpsServer::serveConnection(int socket, std::size_t connectionNumber)
{
    Connection connection(static_cast<SSL_CTX*>(context_.get()), socket, stopping_, mutex_);
    if (!connection.handshake())
        return;
    std::string buffer;
    for (;;)
    {
        std::size_t headEnd = std::string::npos;
        while ((headEnd = buffer.find("\r\n\r\n")) == std::string::npos)
            if (!connection.readMore(buffer))
                return;

        Request request;
        request.connection = connectionNumber;
        const std::string head = buffer.substr(0, headEnd);
        std::size_t lineEnd = head.find("\r\n");
        const std::string requestLine = head.substr(0, lineEnd);
        const std::size_t firstBlank = requestLine.find(' ');
        const std::size_t secondBlank = requestLine.find(' ', firstBlank + 1);
        request.method = requestLine.substr(0, firstBlank);
        request.target = requestLine.substr(firstBlank + 1, secondBlank - firstBlank - 1);
        while (lineEnd != std::string::npos)
        {
            const std::size_t start = lineEnd + 2;
            lineEnd = head.find("\r\n", start);
            const std::string line = head.substr(start, lineEnd == std::string::npos ? std::string::npos : lineEnd - start);
            const std::size_t colon = line.find(':');
            if (colon == std::string::npos)
                continue;
            std::size_t valueStart = colon + 1;
            while (valueStart < line.size() && line[valueStart] == ' ')
                ++valueStart;
            request.headers[lowerCase(line.substr(0, colon))] = line.substr(valueStart);
        }
        std::size_t bodyLength = 0;
        if (const auto length = request.headers.find("content-length"); length != request.headers.end())
            bodyLength = std::stoul(length->second);
        const std::size_t bodyStart = headEnd + 4;
        while (buffer.size() < bodyStart + bodyLength)
            if (!connection.readMore(buffer))
                return;
        request.body = buffer.substr(bodyStart, bodyLength);
        buffer.erase(0, bodyStart + bodyLength);
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            requests_.push_back(std::move(request));
        }
        arrived_.notify_all();

        const int status = nextStatus();
        if (status == kNeverAnswer)
        {
            connection.holdUntilStopped();
            return;
        }
        if (status == kTrickle)
        {
            connection.trickleUntilStopped(kTrickleIntervalMs);
            return;
        }
        std::string answer = "HTTP/1.1 " + std::to_string(status) + " " + reasonOf(status) + "\r\n";
        if (status / 100 == 3)
            answer += "Location: https://127.0.0.1:" + std::to_string(port_) + "/elsewhere\r\n";
        if (status != 204)
            answer += "Content-Length: 0\r\n";
        answer += "\r\n";
        if (!connection.write(answer))
            return;
    }
}

std::uint16_t closedLoopbackPort()
{
    std::uint16_t port = 0;
    ::close(bindLoopback(port));
    return port;
}

SilentLoopbackListener::SilentLoopbackListener()
{
    socket_ = bindLoopback(port_);
    if (::listen(socket_, 8) != 0)
    {
        ::close(socket_);
        require(false, "listen");
    }
}

SilentLoopbackListener::~SilentLoopbackListener()
{
    ::close(socket_);
}
