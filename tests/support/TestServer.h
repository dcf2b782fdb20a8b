#pragma once
// An HTTP/1.1 server for the test suites, in the test process, on a free port of 127.0.0.1.
//
// Each test tells it what to answer per path (status, body, header fields such as Set-Cookie,
// a wait before answering, an answer sent a byte at a time, raw bytes that need not be HTTP, or
// closing the connection without an answer) and reads back every
// request it received: method, path, query pairs, header fields, cookies, body and the parts of
// a multipart/form-data body. Requests are recorded as soon as they have arrived, before any
// wait. Waits happen on the server's own threads (wall time) and end early when the server stops.
#include <atomic>
#include <condition_variable>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace testenv {

class TestServer {
public:
    using Fields = std::vector<std::pair<std::string, std::string>>;

    struct Reply {
        int status = 200;
        std::string body;
        Fields headers;                   // sent as given, in order (Content-Length is the server's)
        double delay = 0;                 // seconds to wait before answering
        bool closeWithoutAnswer = false;  // after the delay, close the connection, sending nothing
        bool resetConnection = false;     // with closeWithoutAnswer: abort it (TCP reset) instead
        // Bytes sent exactly as they stand instead of an answer built from the fields above
        // (which are ignored); the connection is closed after them.
        std::optional<std::string> raw;
        // Seconds between the bytes of the answer, sent one at a time (a slow server).
        double dripInterval = 0;
        // With `raw` (its first bytes): the rest of the answer, made as it is sent. Each call fills
        // `next` with the next bytes; false when there are no more. Sending stops as soon as the
        // client goes away, so an answer of any size (or without end) costs only what is read.
        std::function<bool(std::string& next)> more;

        static Reply text(std::string body, int status = 200) {
            Reply r;
            r.status = status;
            r.body = std::move(body);
            return r;
        }
        static Reply closing(double delay = 0) {
            Reply r;
            r.closeWithoutAnswer = true;
            r.delay = delay;
            return r;
        }
        static Reply resetting(double delay = 0) {
            Reply r = closing(delay);
            r.resetConnection = true;
            return r;
        }
        static Reply rawBytes(std::string bytes) {
            Reply r;
            r.raw = std::move(bytes);
            return r;
        }
        static Reply streamed(std::string head, std::function<bool(std::string& next)> more) {
            Reply r = rawBytes(std::move(head));
            r.more = std::move(more);
            return r;
        }
        Reply& dripping(double secondsPerByte) {
            dripInterval = secondsPerByte;
            return *this;
        }
        Reply& header(std::string name, std::string value) {
            headers.emplace_back(std::move(name), std::move(value));
            return *this;
        }
        Reply& after(double seconds) {
            delay = seconds;
            return *this;
        }
    };

    struct Part {
        std::string name;
        std::optional<std::string> fileName;
        std::optional<std::string> contentType;
        Fields headers;
        std::string data;
    };

    struct Request {
        std::string method;
        std::string target;       // as sent: path and query
        std::string path;         // without the query, as sent (escapes kept)
        std::string rawQuery;     // without "?", as sent
        Fields query;             // the query's pairs in order, percent-escapes decoded
        Fields headers;           // in order
        Fields cookies;           // from the Cookie header fields, in order
        std::string body;         // decoded from chunks when chunked
        std::vector<Part> parts;  // for multipart/form-data bodies, in order

        std::optional<std::string> header(std::string_view name) const;
        std::optional<std::string> cookie(std::string_view name) const;
        std::optional<std::string> queryValue(std::string_view name) const;
        std::vector<Part> partsNamed(std::string_view name) const;
    };

    using Handler = std::function<Reply(const Request&)>;

    TestServer();
    ~TestServer();
    TestServer(const TestServer&) = delete;
    TestServer& operator=(const TestServer&) = delete;

    int port() const { return port_; }
    // "http://127.0.0.1:<port>"
    std::string baseURL() const;
    // baseURL() followed by a path (and query) starting with "/".
    std::string url(const std::string& pathAndQuery) const;

    // What to answer for a path (exact, without the query); replaces an earlier setting.
    void on(const std::string& path, Reply reply);
    void on(const std::string& path, Handler handler);
    // The answer for paths without one of their own (404 "not found" unless set).
    void setDefaultReply(Reply reply);

    // Each request received wakes the main run loop, so a test may wait for a count with
    // yv::RunLoop::main().runUntil(...) as for any answer.
    std::vector<Request> requests() const;
    std::vector<Request> requestsTo(const std::string& path) const;
    size_t requestCount() const;
    size_t requestCountTo(const std::string& path) const;
    // The last request received, or an empty one.
    Request lastRequest() const;
    void clearRequests();
    // Blocks the calling thread (without pumping the main run loop) until at least `count`
    // requests have arrived; false after `wallTimeout` seconds.
    bool waitForRequests(size_t count, double wallTimeout = 10) const;
    // Connections accepted so far.
    size_t connectionCount() const { return connections_.load(); }

    // Stops accepting, ends every connection and every wait, and joins the threads.
    void stop();

private:
    struct Connection {
        int fd = -1;
        std::thread thread;
        std::atomic<bool> done{false};
    };
    void acceptLoop();
    void serve(Connection* c);
    Reply replyFor(const Request& r);
    void reapFinishedLocked();

    int listenFd_ = -1;
    int wakePipe_[2] = {-1, -1};
    int port_ = 0;
    std::thread acceptThread_;
    std::atomic<bool> stopping_{false};
    std::atomic<size_t> connections_{0};

    mutable std::mutex mu_;
    mutable std::condition_variable cv_;
    std::map<std::string, Handler> handlers_;
    Reply defaultReply_;
    std::vector<Request> requests_;
    std::list<std::unique_ptr<Connection>> conns_;
};

}  // namespace testenv
