#pragma once
// The demo service's HTTP server: cpp-httplib parses and routes each request, this class owns
// the connections. One thread accepts connections and reads each request's line, headers and
// declared body without blocking, within the limits of HttpLimits; only a whole request goes to
// a worker, and a kept-alive connection waits for its next request without holding a worker.
// So slow or idle clients cannot shut others out, and an over-long or over-size request is
// answered (414, 431, 413) and closed without being kept in memory.
//
//   HttpServer server(limits, log);
//   server.Get(...);                              // routes and handlers as with httplib::Server
//   int port = server.startServing("127.0.0.1", 0);
//   ...
//   server.stopServing();
#include <httplib.h>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "service/src/HttpLimits.h"

namespace demo {

class HttpServer : public httplib::Server {
public:
    // `log` receives one line per request refused before it reached a handler; may be empty.
    HttpServer(HttpLimits limits, std::function<void(const std::string&)> log);
    ~HttpServer() override;
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Resolves `host` and listens on the first of its addresses when every one is a loopback
    // address (127.0.0.0/8, ::1); port 0 picks a free port. Returns the port, or -1 when the host
    // does not resolve, resolves to any other address, or cannot be listened on. Connections are
    // accepted as soon as it returns. Routes must be set before.
    int startServing(const std::string& host, int port);
    // Closes the listening socket and every connection, and waits for the workers; safe to call
    // twice and when never started.
    void stopServing();
    // The address listened on ("127.0.0.1", "::1"); empty when not serving.
    const std::string& address() const { return address_; }

    // An answer the accepting thread sends itself, without a worker and without the library,
    // for a request no handler needs to see (an answer kept for an unchanged state). Asked for
    // every whole "GET <target> HTTP/1.1" without a body, Range, Accept-Encoding, Upgrade or
    // Expect header; nothing sends the request on to a worker as usual. It must be quick and
    // must not block. The answer is written as the library writes a 200 answer (Connection or
    // Keep-Alive, Content-Length and Content-Type added, fields in the order of their names),
    // without blocking: what the socket does not take at once is sent as it makes room, within
    // the request time-out.
    struct QuickAnswer {
        std::string contentType;
        std::vector<std::pair<std::string, std::string>> headers;
        std::string body;
    };
    using HeaderLookup = std::function<std::optional<std::string_view>(std::string_view name)>;
    using QuickAnswerer = std::function<std::optional<QuickAnswer>(std::string_view target, const HeaderLookup&)>;
    // Set before startServing.
    void setQuickAnswerer(QuickAnswerer answerer);

    struct Connection;

private:
    void acceptLoop();
    void acceptAll();
    void readFrom(Connection& c);
    // Looks at what a waiting connection holds: hands a whole request to a worker, answers one
    // that breaks a limit, or keeps waiting.
    void examine(std::unique_ptr<Connection> c);
    void dispatch(std::unique_ptr<Connection> c);
    void serve(Connection* c);
    // Answers a refused request and closes the connection after a short linger.
    void refuse(std::unique_ptr<Connection> c, int status, const std::string& why);
    void wait(std::unique_ptr<Connection> c);
    std::optional<QuickAnswer> askQuick(const std::string& in, std::size_t headEnd) const;
    // Writes a quick answer for the request that ends at `headEnd`, then goes on with the
    // connection as with any answer.
    void answerQuick(std::unique_ptr<Connection> c, const QuickAnswer& answer, std::size_t headEnd);
    // Sends what is left of a quick answer; waits for room when the socket is full.
    void sendQuick(std::unique_ptr<Connection> c);
    // Arms the connection's socket for its next event (one-shot); false when it cannot be.
    bool arm(Connection& c);
    // Takes in the kept-alive connections the workers handed back; false when stopping.
    bool takeBack();
    void closeSocket(Connection& c);
    void finishBusy(Connection* c, bool keep);
    void wake();

    const HttpLimits limits_;
    const std::function<void(const std::string&)> log_;
    QuickAnswerer quick_;
    int listenFd_ = -1;
    int epollFd_ = -1;
    int wakeFd_ = -1;
    int port_ = -1;
    std::string address_;
    std::thread acceptor_;
    std::unique_ptr<httplib::ThreadPool> workers_;

    // Connections waiting for (the rest of) a request, by socket; the accepting thread's own.
    std::map<int, std::unique_ptr<Connection>> waiting_;
    std::multimap<std::chrono::steady_clock::time_point, int> deadlines_;
    std::size_t buffered_ = 0;  // declared body bytes of requests being read or served

    // Shared with the workers.
    std::mutex mu_;
    bool stopping_ = false;
    std::set<int> busy_;                             // sockets a worker is serving
    std::vector<std::unique_ptr<Connection>> back_;  // kept-alive connections handed back
    std::size_t releasedBody_ = 0;                   // body bytes of finished requests
};

}  // namespace demo
