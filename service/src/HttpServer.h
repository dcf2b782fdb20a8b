#pragma once
// The demo service's HTTP server: cpp-httplib parses and routes each request a handler answers,
// this class owns the connections. One event loop per processor (HttpLimits::loops), each with
// a listening socket of its own on the same port (SO_REUSEPORT: the kernel spreads new
// connections over them), reads request lines, headers and declared bodies without blocking,
// within the limits of HttpLimits. A loop sends an answer prepared before itself (the quick
// answerer's, for a request no handler needs to see) and hands every other whole request to a
// worker; a kept-alive connection waits for its next request in its loop, without holding a
// worker. So slow or idle clients cannot shut others out, an over-long or over-size request is
// answered (414, 431, 413) and closed without being kept in memory, and a request whose framing
// is unsound (a line ending in a bare LF or CR, a blank or folded header name, a transfer coding
// other than chunked) is answered 400 or 501 and closed at once.
//
//   HttpServer server(limits, log);
//   server.Get(...);                              // routes and handlers as with httplib::Server
//   int port = server.startServing("127.0.0.1", 0);
//   ...
//   server.stopServing();
#include <httplib.h>

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/foundation/Locked.h"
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
    // Closes the listening sockets and every connection, and waits for the loops and the
    // workers; safe to call twice and when never started.
    void stopServing();
    // The address listened on ("127.0.0.1", "::1"); empty when not serving.
    const std::string& address() const { return address_; }
    // The event loops, numbered 0 to loopCount() - 1; fixed when the server is made.
    int loopCount() const { return loopCount_; }

    // An answer written once and sent again as it stands: a 200 answer's head as the library
    // writes one (status line, header fields in the order of their names, any letter case), once
    // for a connection kept alive and once for one that closes after it, and the body.
    struct PreparedAnswer {
        std::string keepAliveHead, closeHead, body;
    };
    // Adds Content-Length, Content-Type and Keep-Alive (this server's time-out and request
    // count) or Connection: close to `headers`.
    std::shared_ptr<const PreparedAnswer> prepareAnswer(std::string_view contentType,
                                                        std::vector<std::pair<std::string, std::string>> headers,
                                                        std::string body) const;

    // A request a loop may answer itself: a whole "GET <target> HTTP/1.1" whose target is
    // printable ASCII, without a body, Range, Accept-Encoding, Upgrade or Expect header.
    struct QuickRequest {
        std::string_view target;
        std::optional<std::string_view> host;  // the first Host field's value
        bool cookie = false;                   // a Cookie field came
    };
    // Asked on loop `loop`'s own thread for every such request; null sends the request on to a
    // worker as usual. The answer it points to must stay held by the answerer until it is next
    // asked on the same loop (the loop takes a share of it only when the socket does not take it
    // at once: what is left is sent as the socket makes room, within the request time-out). It
    // must be quick and must not block. Set before startServing.
    using QuickAnswerer = std::function<const std::shared_ptr<const PreparedAnswer>*(int loop, const QuickRequest&)>;
    void setQuickAnswerer(QuickAnswerer answerer);

    struct Connection;
    struct Loop;

private:
    void runLoop(Loop& loop);
    void acceptAll(Loop& loop);
    void readFrom(Connection& c);
    // Goes on with a connection of the loop: answers what it can, hands a whole request to a
    // worker, refuses one that breaks a limit, or waits for more.
    void examine(Loop& loop, std::unique_ptr<Connection> c);
    void dispatch(Loop& loop, std::unique_ptr<Connection> c);
    void serve(Connection* c);
    void finishBusy(Connection* c, bool keep);
    // Answers a refused request and closes the connection after a short linger.
    void refuse(Loop& loop, std::unique_ptr<Connection> c, int status, const std::string& why);
    // Ends a connection after its last answer. What the client sent beyond that answer must not
    // make the connection reset before the client has read it (RFC 9112 9.6): a connection with
    // more to read is shut for writing and drained for a moment, one without closes at once.
    void closeAfterAnswer(Loop& loop, std::unique_ptr<Connection> c);
    static bool hasUnread(const Connection& c);
    // Shuts the connection for writing and reads and drops what still comes, for at most a
    // moment and 1 MiB, before it is closed.
    void drain(Loop& loop, std::unique_ptr<Connection> c);
    // Keeps the connection in its loop until its next event or its deadline.
    void wait(Loop& loop, std::unique_ptr<Connection> c);
    // Sends what the socket takes of the prepared answer from c.outSent on.
    enum class Sent { kAll, kPart, kBroken };
    static Sent sendPrepared(Connection& c, const PreparedAnswer& answer);
    // Goes on after a prepared answer went out whole.
    void afterPrepared(Loop& loop, std::unique_ptr<Connection> c);
    void takeBack(Loop& loop);
    void closeConnection(Loop& loop, Connection& c);
    void releaseBody(Connection& c);
    bool reserveBody(std::size_t bytes);

    const HttpLimits limits_;
    const std::function<void(const std::string&)> log_;
    const int loopCount_;
    QuickAnswerer quick_;
    int port_ = -1;
    std::string address_;
    std::vector<std::unique_ptr<Loop>> loops_;
    std::unique_ptr<httplib::ThreadPool> workers_;

    // Shared by the loops and the workers.
    std::atomic<bool> stopping_{false};
    std::atomic<std::size_t> open_{0};      // connections open, in a loop or with a worker
    std::atomic<std::size_t> buffered_{0};  // declared body bytes of requests being read or served
    yv::Locked<std::set<int>> busy_;        // sockets a worker is serving
};

}  // namespace demo
