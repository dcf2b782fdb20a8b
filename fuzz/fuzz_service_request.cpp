// Fuzzes the demo service's front end with whole requests: the input's bytes go to the service's
// HTTP server (its own reading of request lines, headers and declared bodies within its limits,
// then the HTTP library's parsing) over a loopback connection, which then closes its sending
// side. Targets under "/kept/" are answered by the loops themselves with a prepared answer, as
// the service answers what it keeps; every other request that reaches a handler has its form
// read as the service reads it: the query, then a url-encoded or a multipart body. Beyond "no
// crash, no sanitizer report":
// - the server answers with HTTP and closes the connection soon after the client's end (no
//   request keeps it waiting);
// - it still answers a plain request afterwards, and a kept one.
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "fuzz/FuzzSupport.h"
#include "service/src/Form.h"
#include "service/src/HttpServer.h"

namespace {
constexpr const char* kFormTypeHeader = "X-Yovena-Form-Type";

std::unique_ptr<demo::HttpServer>& server() {
    static std::unique_ptr<demo::HttpServer> s;
    return s;
}
int& port() {
    static int p = 0;
    return p;
}

// The service's reading of a form (the query, then the body by its content type).
void readForm(const httplib::Request& req, const httplib::ContentReader* reader, httplib::Response& res) {
    demo::Form form;
    const auto q = req.target.find('?');
    if (q != std::string::npos) demo::parseURLEncoded(req.target.substr(q + 1), form);
    std::string body;
    if (reader) {
        const bool ok = (*reader)([&](const char* data, size_t n) {
            if (body.size() + n > 1024 * 1024) return false;
            body.append(data, n);
            return true;
        });
        if (!ok) {
            res.status = 400;
            return;
        }
    }
    const std::string multipart = req.get_header_value(kFormTypeHeader);
    if (!multipart.empty()) {
        if (demo::parseMultipart(multipart, body, form)) res.status = 400;
    } else if (req.get_header_value("Content-Type").rfind("application/x-www-form-urlencoded", 0) == 0) {
        demo::parseURLEncoded(body, form);
    }
    res.set_content(std::to_string(form.fields.size()) + " fields, " + std::to_string(form.files.size()) + " files",
                    "text/plain");
}

// Sends the bytes on a new connection, closes the sending side and reads the answer up to the
// server's close. False when the server did not close within `wait`.
bool exchange(const std::string& bytes, std::string& answer, std::chrono::milliseconds wait) {
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(port()));
    int fd = -1;
    // A signal (libFuzzer's timer) or a moment without a free local port is tried again.
    for (int attempt = 0; fd < 0; ++attempt) {
        fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) break;
        const int error = errno;
        ::close(fd);
        fd = -1;
        if ((error != EINTR && error != EADDRNOTAVAIL && error != EAGAIN) || attempt == 100)
            yvfuzz::fail("cannot connect to the server", std::strerror(error));
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    for (size_t off = 0; off < bytes.size();) {
        const ssize_t n = ::send(fd, bytes.data() + off, bytes.size() - off, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;  // libFuzzer's timer signal
        if (n <= 0) break;                      // the server may close early (an over-long request)
        off += static_cast<size_t>(n);
    }
    ::shutdown(fd, SHUT_WR);
    const auto deadline = std::chrono::steady_clock::now() + wait;
    char buf[16384];
    bool closed = false;
    while (!closed) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0) break;
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) break;
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0)
            closed = true;
        else
            answer.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    return closed;
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    yvfuzz::setUpProcess();
    demo::HttpLimits limits;
    limits.headTimeout = std::chrono::milliseconds(2000);
    limits.idleTimeout = std::chrono::milliseconds(2000);
    limits.ioTimeout = std::chrono::milliseconds(2000);
    limits.requestTimeout = std::chrono::milliseconds(4000);
    limits.workers = 2;
    limits.loops = 2;
    server() = std::make_unique<demo::HttpServer>(limits, nullptr);
    auto& s = *server();
    // What the service keeps, sent by the loops: a prepared answer per target under "/kept/"
    // (a small one, and one larger than a socket takes at once), for requests without cookies.
    static const auto small = s.prepareAnswer("text/plain", {{"X-Kept", "1"}}, "kept");
    static const auto large = s.prepareAnswer("text/plain", {}, std::string(4 << 20, 'k'));
    s.setQuickAnswerer([](int loop, const demo::HttpServer::QuickRequest& r) {
        if (loop < 0 || loop >= 2) yvfuzz::fail("a loop out of range", std::to_string(loop));
        if (r.cookie || !r.target.starts_with("/kept/"))
            return static_cast<const std::shared_ptr<const demo::HttpServer::PreparedAnswer>*>(nullptr);
        return r.target.starts_with("/kept/large") ? &large : &small;
    });
    const std::string any = ".*";
    s.Get(any, [](const httplib::Request& req, httplib::Response& res) { readForm(req, nullptr, res); });
    s.Delete(any, [](const httplib::Request& req, httplib::Response& res) { readForm(req, nullptr, res); });
    s.Post(any, [](const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& reader) {
        readForm(req, &reader, res);
    });
    s.Put(any, [](const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& reader) {
        readForm(req, &reader, res);
    });
    // As the service: a multipart body is read whole and parsed by the form reader.
    s.set_pre_routing_handler([](const httplib::Request& req, httplib::Response&) {
        auto& headers = const_cast<httplib::Request&>(req).headers;
        auto it = headers.find("Content-Type");
        if (it != headers.end() && it->second.rfind("multipart/form-data", 0) == 0) {
            std::string original = it->second;
            it->second = "application/octet-stream";
            headers.emplace(kFormTypeHeader, original);
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });
    port() = s.startServing("127.0.0.1", 0);
    return port() > 0 ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Nothing sent is nothing to read (and a silent connection waits for the head time-out).
    if (size == 0) return 0;
    // The server's own limits close any connection within seconds; a loaded machine may take
    // longer, so only a connection kept far beyond them counts.
    std::string answer;
    const auto start = std::chrono::steady_clock::now();
    const bool closed =
        exchange(std::string(reinterpret_cast<const char*>(data), size), answer, std::chrono::seconds(30));
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    YV_FUZZ_CHECK(closed, "the server kept the connection open for " + std::to_string(took.count()) +
                              " ms; it answered: " + answer.substr(0, 200));
    if (!answer.empty()) YV_FUZZ_CHECK(answer.rfind("HTTP/1.1 ", 0) == 0, answer.substr(0, 200));

    std::string plain;
    exchange("GET /front/check?a=1 HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n", plain, std::chrono::seconds(30));
    YV_FUZZ_CHECK(plain.rfind("HTTP/1.1 200", 0) == 0, "a plain request afterwards: " + plain.substr(0, 200));
    std::string kept;
    exchange("GET /kept/a HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n", kept, std::chrono::seconds(30));
    YV_FUZZ_CHECK(kept.rfind("HTTP/1.1 200", 0) == 0 && kept.ends_with("\r\n\r\nkept"),
                  "a kept answer afterwards: " + kept.substr(0, 200));
    return 0;
}
