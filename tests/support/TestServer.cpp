/*
 * Serves HTTP to the tests over loopback sockets, with one thread accepting connections and one
 * more for each connection. A connection thread reads a request, parses it, records it, wakes
 * whoever waits for it, then chooses and sends the answer, and goes round again while the
 * connection stays open. mu_ guards the handlers, the default reply, the recorded requests and the
 * connection list, while the atomic stopping_ ends the loops. cv_ serves both the waits for
 * requests and the timed waits of slow answers, so notifying it on stop ends them all.
 */
#include "tests/support/TestServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>
#include <stdexcept>

#include "platform/foundation/RunLoop.h"

namespace {
// Tested before each further read, so the buffer can pass 1 MiB by up to one read.
constexpr size_t kMaxHeaderBytes = 1 << 20;
// 256 MiB, for a declared Content-Length as well as for the sum of the chunks. A larger body ends
// the connection with the request neither recorded nor answered.
constexpr size_t kMaxBodyBytes = size_t(256) << 20;

// The size test comes first because this form of std::equal would read past a shorter `b`. The
// casts matter too: tolower is undefined for negative char values.
bool namesEqual(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// The first match wins; later fields of the same name are seen only by walking the list.
std::optional<std::string> fieldValue(const testenv::TestServer::Fields& fields, std::string_view name) {
    for (const auto& [k, v] : fields)
        if (namesEqual(k, name)) return v;
    return std::nullopt;
}

// Returns a copy, so the result does not depend on the viewed buffer.
std::string trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return std::string(s);
}

std::string lower(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// %XX escapes only; "+" stays "+" so that tests see exactly what the client escaped.
std::string percentDecode(std::string_view s) {
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        // Both digits must be there and be hex, otherwise the "%" is copied as it stands: "%4" and
        // "%zz" come out unchanged. "%2F" gives 2 * 16 + 15 = 47, which is "/".
        if (s[i] == '%' && i + 2 < s.size() && hex(s[i + 1]) >= 0 && hex(s[i + 2]) >= 0) {
            out.push_back(static_cast<char>(hex(s[i + 1]) * 16 + hex(s[i + 2])));
            i += 2;
        } else {
            out.push_back(s[i]);
        }
    }
    return out;
}

// Parameters of a header value: `form-data; name="a"; filename="b"` -> {name: a, filename: b}.
std::map<std::string, std::string> headerParameters(std::string_view value) {
    std::map<std::string, std::string> out;
    // Text before the first ";" is the main value and is skipped. Without a ";" the loop does not
    // run and the map is empty.
    size_t i = value.find(';');
    while (i != std::string_view::npos && i < value.size()) {
        ++i;
        while (i < value.size() && (value[i] == ' ' || value[i] == '\t')) ++i;
        size_t eq = value.find('=', i);
        size_t semi = value.find(';', i);
        // No "=" before the next ";" means a piece without a value, which is skipped. If no ";"
        // follows, `i` becomes npos and the loop ends.
        if (eq == std::string_view::npos || (semi != std::string_view::npos && semi < eq)) {
            i = semi;
            continue;
        }
        std::string key = lower(trim(value.substr(i, eq - i)));
        size_t j = eq + 1;
        std::string val;
        if (j < value.size() && value[j] == '"') {
            ++j;
            while (j < value.size() && value[j] != '"') {
                // A backslash is dropped and the character after it taken literally, so an escaped
                // quote does not end the value.
                if (value[j] == '\\' && j + 1 < value.size()) ++j;
                val.push_back(value[j++]);
            }
            if (j < value.size()) ++j;  // closing quote
            // The search resumes after the closing quote, so a ";" inside the quotes does not
            // split the value.
            i = value.find(';', j);
        } else {
            size_t end = value.find(';', j);
            val = trim(value.substr(j, end == std::string_view::npos ? std::string_view::npos : end - j));
            i = end;
        }
        // Keys are in lower case, so callers look them up that way; a repeated key keeps its last
        // value.
        out[key] = val;
    }
    return out;
}

std::vector<testenv::TestServer::Part> parseMultipart(const std::string& body, const std::string& boundary) {
    std::vector<testenv::TestServer::Part> parts;
    const std::string delim = "--" + boundary;
    // Anything before the first delimiter is ignored. From here on, `pos` stands just after a
    // delimiter at the top of each round.
    size_t pos = body.find(delim);
    if (pos == std::string::npos) return parts;
    pos += delim.size();
    for (;;) {
        // "--" right after a delimiter marks the end of the body. Anything else but a line break
        // is malformed, and the parts read so far are returned.
        if (body.compare(pos, 2, "--") == 0) break;
        if (body.compare(pos, 2, "\r\n") != 0) break;
        pos += 2;
        size_t headEnd = body.find("\r\n\r\n", pos);
        if (headEnd == std::string::npos) break;
        testenv::TestServer::Part part;
        size_t line = pos;
        while (line < headEnd) {
            size_t eol = body.find("\r\n", line);
            // The last header line ends where the blank line begins, so `eol` equals headEnd there
            // and the step past it ends the loop.
            if (eol == std::string::npos || eol > headEnd) eol = headEnd;
            std::string_view l(body.data() + line, eol - line);
            if (auto colon = l.find(':'); colon != std::string_view::npos)
                part.headers.emplace_back(trim(l.substr(0, colon)), trim(l.substr(colon + 1)));
            line = eol + 2;
        }
        size_t dataStart = headEnd + 4;
        // The line break before a delimiter belongs to the delimiter, so it is left out of the
        // data, while line breaks within the data are kept.
        size_t next = body.find("\r\n" + delim, dataStart);
        // A part with no delimiter after it is incomplete and is dropped.
        if (next == std::string::npos) break;
        part.data = body.substr(dataStart, next - dataStart);
        if (auto cd = fieldValue(part.headers, "Content-Disposition")) {
            auto params = headerParameters(*cd);
            if (params.count("name")) part.name = params["name"];
            if (params.count("filename")) part.fileName = params["filename"];
        }
        part.contentType = fieldValue(part.headers, "Content-Type");
        parts.push_back(std::move(part));
        // Skips the line break and the delimiter. With boundary "X" the delimiter is 3 bytes, so a
        // match at 40 moves `pos` to 45.
        pos = next + 2 + delim.size();
    }
    return parts;
}

bool sendAll(int fd, std::string_view data) {
    while (!data.empty()) {
        // send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a write to a
        // closed connection into an error return; otherwise SIGPIPE could end the whole test
        // process.
        ssize_t n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
        if (n <= 0) {
            if (n < 0 && errno == EINTR) continue;
            return false;
        }
        data.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

// Reads more bytes into `buf`; false at the end of the connection.
bool readMore(int fd, std::string& buf) {
    char chunk[65536];
    for (;;) {
        // Returns as soon as some bytes are there, so callers loop until they have enough. An
        // error also gives false, as does the shutdown that stop() performs on the socket.
        ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        buf.append(chunk, static_cast<size_t>(n));
        return true;
    }
}

std::string reasonPhrase(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 201:
            return "Created";
        case 204:
            return "No Content";
        case 301:
            return "Moved Permanently";
        case 302:
            return "Found";
        case 303:
            return "See Other";
        case 304:
            return "Not Modified";
        case 307:
            return "Temporary Redirect";
        case 400:
            return "Bad Request";
        case 403:
            return "Forbidden";
        case 404:
            return "Not Found";
        case 500:
            return "Internal Server Error";
        case 502:
            return "Bad Gateway";
        case 503:
            return "Service Unavailable";
        // Other codes are still sent with their own number; only the phrase is generic.
        default:
            return "Status";
    }
}
}  // namespace

std::optional<std::string> testenv::TestServer::Request::header(std::string_view name) const {
    return fieldValue(headers, name);
}
// Cookie and query names must match exactly, case included, unlike header names.
std::optional<std::string> testenv::TestServer::Request::cookie(std::string_view name) const {
    for (const auto& [k, v] : cookies)
        if (k == name) return v;
    return std::nullopt;
}
// A name sent without "=" gives an empty string, not nullopt, so a test can tell it from an absent
// one.
std::optional<std::string> testenv::TestServer::Request::queryValue(std::string_view name) const {
    for (const auto& [k, v] : query)
        if (k == name) return v;
    return std::nullopt;
}
// Copies the matches in body order; the result is empty when there are none.
std::vector<testenv::TestServer::Part> testenv::TestServer::Request::partsNamed(std::string_view name) const {
    std::vector<Part> out;
    for (const auto& p : parts)
        if (p.name == name) out.push_back(p);
    return out;
}

testenv::TestServer::TestServer() {
    defaultReply_ = Reply::text("not found", 404);
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listenFd_ < 0) throw std::runtime_error("test server: socket failed");
    int one = 1;
    ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose a free port, which getsockname reads back below. Servers in
    // several test processes therefore do not compete for a number.
    addr.sin_port = 0;
    // A constructor that throws gets no destructor call, so stop() would not run; each failure
    // from here on closes the socket itself.
    if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listenFd_, 1024) != 0) {
        ::close(listenFd_);
        throw std::runtime_error("test server: cannot listen on 127.0.0.1");
    }
    socklen_t len = sizeof addr;
    ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    if (::pipe2(wakePipe_, O_CLOEXEC) != 0) {
        ::close(listenFd_);
        throw std::runtime_error("test server: pipe failed");
    }
    // Started last, because the loop uses the socket and the pipe at once.
    acceptThread_ = std::thread([this] { acceptLoop(); });
}

// Harmless after an explicit stop(), which leaves nothing for a second call to do.
testenv::TestServer::~TestServer() { stop(); }

std::string testenv::TestServer::baseURL() const { return "http://127.0.0.1:" + std::to_string(port_); }
std::string testenv::TestServer::url(const std::string& pathAndQuery) const { return baseURL() + pathAndQuery; }

void testenv::TestServer::on(const std::string& path, Reply reply) {
    // Each request gets its own copy of the reply, including `more` and any state it holds by
    // value, so such a streamed answer starts afresh each time.
    on(path, Handler([reply](const Request&) { return reply; }));
}

void testenv::TestServer::on(const std::string& path, Handler handler) {
    std::lock_guard lk(mu_);
    handlers_[path] = std::move(handler);
}

void testenv::TestServer::setDefaultReply(Reply reply) {
    std::lock_guard lk(mu_);
    defaultReply_ = std::move(reply);
}

// Returns a copy, which stays valid while connection threads go on recording.
std::vector<testenv::TestServer::Request> testenv::TestServer::requests() const {
    std::lock_guard lk(mu_);
    return requests_;
}

std::vector<testenv::TestServer::Request> testenv::TestServer::requestsTo(const std::string& path) const {
    std::lock_guard lk(mu_);
    std::vector<Request> out;
    for (const auto& r : requests_)
        if (r.path == path) out.push_back(r);
    return out;
}

size_t testenv::TestServer::requestCount() const {
    std::lock_guard lk(mu_);
    return requests_.size();
}

size_t testenv::TestServer::requestCountTo(const std::string& path) const {
    std::lock_guard lk(mu_);
    return static_cast<size_t>(
        std::count_if(requests_.begin(), requests_.end(), [&](const Request& r) { return r.path == path; }));
}

testenv::TestServer::Request testenv::TestServer::lastRequest() const {
    std::lock_guard lk(mu_);
    return requests_.empty() ? Request{} : requests_.back();
}

// Counts and waits start again from zero, but connectionCount() is not affected.
void testenv::TestServer::clearRequests() {
    std::lock_guard lk(mu_);
    requests_.clear();
}

bool testenv::TestServer::waitForRequests(size_t count, double wallTimeout) const {
    std::unique_lock lk(mu_);
    // stopping_ is part of the condition so that stop() releases the caller early. The count is
    // therefore tested again afterwards, still under the lock, and a wait ended by stop() returns
    // true only if enough requests had arrived.
    return cv_.wait_for(lk, std::chrono::duration<double>(wallTimeout), [&] {
        return requests_.size() >= count || stopping_.load();
    }) && requests_.size() >= count;
}

// Must not be called from a handler, because it joins the thread the handler runs on.
void testenv::TestServer::stop() {
    // Only the first caller does the work; a later call returns at once, even if the first is
    // still joining.
    if (stopping_.exchange(true)) return;
    if (wakePipe_[1] >= 0) {
        char x = 1;
        // The byte makes poll return now instead of at its timeout. Nobody reads it.
        [[maybe_unused]] auto n = ::write(wakePipe_[1], &x, 1);
    }
    // Joined before conns_ is touched: after this no connection can be added, so the swap below
    // gets them all.
    if (acceptThread_.joinable()) acceptThread_.join();
    std::list<std::unique_ptr<Connection>> conns;
    {
        std::lock_guard lk(mu_);
        // shutdown makes a blocked recv or send return, while closing the descriptor is left to
        // the thread that uses it. A connection that has finished shows -1 and is passed over.
        for (auto& c : conns_)
            if (c->fd >= 0) ::shutdown(c->fd, SHUT_RDWR);
        // Taken out of conns_ so that the joins run without mu_, which the connection threads
        // still need in order to finish.
        conns.swap(conns_);
    }
    // Ends delays, drips and waitForRequests. Since mu_ was taken after stopping_ was set, a
    // waiter has either seen the flag or is already waiting for this call.
    cv_.notify_all();
    for (auto& c : conns)
        if (c->thread.joinable()) c->thread.join();
    // Closed only now, when no thread can still be polling these descriptors.
    if (listenFd_ >= 0) ::close(listenFd_);
    for (int& fd : wakePipe_)
        if (fd >= 0) ::close(fd), fd = -1;
    listenFd_ = -1;
}

// The caller holds mu_. Joining under the lock cannot deadlock, because serve sets `done` as its
// last step, after its last use of mu_.
void testenv::TestServer::reapFinishedLocked() {
    for (auto it = conns_.begin(); it != conns_.end();) {
        if ((*it)->done.load()) {
            if ((*it)->thread.joinable()) (*it)->thread.join();
            it = conns_.erase(it);
        } else {
            ++it;
        }
    }
}

void testenv::TestServer::acceptLoop() {
    for (;;) {
        pollfd fds[2] = {{listenFd_, POLLIN, 0}, {wakePipe_[0], POLLIN, 0}};
        // The one-second timeout lets finished connections be reaped even when no new ones arrive.
        int n = ::poll(fds, 2, 1000);
        if (stopping_) return;
        if (n < 0 && errno == EINTR) continue;
        // Held until the new thread is stored in its Connection, so other holders of mu_ never see
        // an entry without its thread.
        std::lock_guard lk(mu_);
        reapFinishedLocked();
        if (n <= 0 || !(fds[0].revents & POLLIN)) continue;
        int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        // TCP_NODELAY sends small writes at once, so that dripped bytes are not gathered into
        // larger packets.
        int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        ++connections_;
        auto c = std::make_unique<Connection>();
        c->fd = fd;
        // The pointer stays good for the thread's whole life: the list holds the object by
        // unique_ptr, and it is destroyed only after the thread is joined.
        Connection* raw = c.get();
        conns_.push_back(std::move(c));
        raw->thread = std::thread([this, raw] { serve(raw); });
    }
}

// The handler is copied under the lock but called without it, so it may itself use on() or
// requests() without deadlock. Exceptions become a 500 answer, since one leaving the thread's
// function would terminate the process.
testenv::TestServer::Reply testenv::TestServer::replyFor(const Request& r) {
    Handler h;
    Reply fallback;
    {
        std::lock_guard lk(mu_);
        auto it = handlers_.find(r.path);
        if (it != handlers_.end()) h = it->second;
        fallback = defaultReply_;
    }
    if (!h) return fallback;
    try {
        return h(r);
    } catch (const std::exception& e) {
        return Reply::text(std::string("handler failed: ") + e.what(), 500);
    } catch (...) {
        return Reply::text("handler failed", 500);
    }
}

void testenv::TestServer::serve(Connection* c) {
    const int fd = c->fd;
    // Bytes received but not yet consumed. What is left after one request is the start of the
    // next, so requests sent back to back without waiting are handled in turn.
    std::string buf;
    bool keepOpen = true;
    while (keepOpen && !stopping_) {
        // Head of the request.
        size_t headEnd;
        while ((headEnd = buf.find("\r\n\r\n")) == std::string::npos) {
            if (buf.size() > kMaxHeaderBytes || !readMore(fd, buf)) {
                keepOpen = false;
                break;
            }
        }
        if (!keepOpen) break;
        Request req;
        std::string head = buf.substr(0, headEnd);
        buf.erase(0, headEnd + 4);
        size_t eol = head.find("\r\n");
        std::string requestLine = head.substr(0, eol);
        {
            size_t s1 = requestLine.find(' ');
            size_t s2 = requestLine.rfind(' ');
            // The target lies between the first and the last space; with fewer than two spaces the
            // connection ends. In "GET /a?b=1 HTTP/1.1" they are at 3 and 10, so the target is the
            // 6 characters from 4.
            if (s1 == std::string::npos || s2 == s1) break;
            req.method = requestLine.substr(0, s1);
            req.target = requestLine.substr(s1 + 1, s2 - s1 - 1);
            std::string version = requestLine.substr(s2 + 1);
            // A 1.0 client gets its answer and then the connection closes, whatever its Connection
            // field says.
            if (version == "HTTP/1.0") keepOpen = false;
        }
        // Begins after the request line, or at the end of the head when no fields follow. Lines
        // without a colon are skipped and repeated fields stay separate entries.
        for (size_t pos = eol == std::string::npos ? head.size() : eol + 2; pos < head.size();) {
            size_t e = head.find("\r\n", pos);
            if (e == std::string::npos) e = head.size();
            std::string_view l(head.data() + pos, e - pos);
            if (auto colon = l.find(':'); colon != std::string_view::npos)
                req.headers.emplace_back(trim(l.substr(0, colon)), trim(l.substr(colon + 1)));
            pos = e + 2;
        }
        auto q = req.target.find('?');
        // Without a "?" this takes the whole target. Escapes are kept, so a handler set for "/a b"
        // does not answer "/a%20b".
        req.path = req.target.substr(0, q);
        if (q != std::string::npos) {
            req.rawQuery = req.target.substr(q + 1);
            size_t start = 0;
            while (start <= req.rawQuery.size()) {
                size_t amp = req.rawQuery.find('&', start);
                std::string pair =
                    req.rawQuery.substr(start, amp == std::string::npos ? std::string::npos : amp - start);
                if (!pair.empty()) {
                    // Splitting comes before decoding, so an escaped "&" or "=" stays inside its
                    // name or value. "a=1&&b" gives (a, 1) and (b, empty), the empty piece being
                    // dropped.
                    size_t eq = pair.find('=');
                    if (eq == std::string::npos)
                        req.query.emplace_back(percentDecode(pair), "");
                    else
                        req.query.emplace_back(percentDecode(pair.substr(0, eq)), percentDecode(pair.substr(eq + 1)));
                }
                if (amp == std::string::npos) break;
                start = amp + 1;
            }
        }
        for (const auto& [k, v] : req.headers) {
            if (!namesEqual(k, "Cookie")) continue;
            size_t start = 0;
            while (start < v.size()) {
                size_t semi = v.find(';', start);
                std::string item = trim(
                    std::string_view(v).substr(start, semi == std::string::npos ? std::string::npos : semi - start));
                if (!item.empty()) {
                    size_t eq = item.find('=');
                    // An item without "=" becomes a name with an empty value. Cookie values are
                    // not percent-decoded.
                    req.cookies.emplace_back(trim(item.substr(0, eq)),
                                             eq == std::string::npos ? "" : trim(item.substr(eq + 1)));
                }
                if (semi == std::string::npos) break;
                start = semi + 1;
            }
        }
        if (auto conn = req.header("Connection"); conn && lower(*conn).find("close") != std::string::npos)
            keepOpen = false;
        // The client may hold its body back until it sees this interim answer, so it has to go out
        // before the body is read.
        if (auto expect = req.header("Expect"); expect && lower(*expect) == "100-continue")
            sendAll(fd, "HTTP/1.1 100 Continue\r\n\r\n");

        // Body.
        bool bodyOk = true;
        // Chunked coding takes precedence over a Content-Length; with neither field the body is
        // empty.
        if (auto te = req.header("Transfer-Encoding"); te && lower(*te).find("chunked") != std::string::npos) {
            for (;;) {
                size_t lineEnd;
                while ((lineEnd = buf.find("\r\n")) == std::string::npos)
                    if (!readMore(fd, buf)) {
                        bodyOk = false;
                        break;
                    }
                if (!bodyOk) break;
                // The size is hexadecimal and parsing stops at the first other character, which
                // leaves out chunk extensions: "1a;x=1" gives 26.
                size_t size = std::strtoul(buf.substr(0, lineEnd).c_str(), nullptr, 16);
                buf.erase(0, lineEnd + 2);
                if (size == 0) {
                    // Trailers up to the empty line.
                    size_t end;
                    while ((end = buf.find("\r\n")) == std::string::npos)
                        if (!readMore(fd, buf)) {
                            bodyOk = false;
                            break;
                        }
                    if (!bodyOk) break;
                    // `end` is 0 only at the empty line. Each trailer line before it is removed
                    // unread, and the final line break is taken off after the loop so that `buf`
                    // starts at the next request.
                    while (end != 0) {
                        buf.erase(0, end + 2);
                        while ((end = buf.find("\r\n")) == std::string::npos)
                            if (!readMore(fd, buf)) {
                                bodyOk = false;
                                break;
                            }
                        if (!bodyOk) break;
                    }
                    if (bodyOk) buf.erase(0, 2);
                    break;
                }
                // Tested before the chunk is read, so an oversized one is not buffered first.
                if (req.body.size() + size > kMaxBodyBytes) {
                    bodyOk = false;
                    break;
                }
                // The 2 extra bytes are the line break after the chunk's data. For "5", then
                // "hello", it waits for 7 bytes, appends 5 and removes 7.
                while (buf.size() < size + 2)
                    if (!readMore(fd, buf)) {
                        bodyOk = false;
                        break;
                    }
                if (!bodyOk) break;
                req.body.append(buf, 0, size);
                buf.erase(0, size + 2);
            }
        } else if (auto cl = req.header("Content-Length")) {
            size_t length = std::strtoull(cl->c_str(), nullptr, 10);
            if (length > kMaxBodyBytes) break;
            while (buf.size() < length)
                if (!readMore(fd, buf)) {
                    bodyOk = false;
                    break;
                }
            if (bodyOk) {
                // Bytes beyond the declared length stay in `buf` for the next request.
                req.body = buf.substr(0, length);
                buf.erase(0, length);
            }
        }
        // A body cut short ends the connection; the request is neither recorded nor answered.
        if (!bodyOk) break;
        if (auto ct = req.header("Content-Type"); ct && lower(*ct).rfind("multipart/form-data", 0) == 0) {
            // Parsed from the original value, not the lowered copy, because the boundary must
            // match the body in exact case.
            auto params = headerParameters(*ct);
            if (params.count("boundary")) req.parts = parseMultipart(req.body, params["boundary"]);
        }

        {
            std::lock_guard lk(mu_);
            // Recorded before the handler runs, so a handler calling requests() finds its own
            // request there.
            requests_.push_back(req);
        }
        cv_.notify_all();
        // A test may be waiting in the main loop's runUntil for the count, and nothing is
        // posted to that loop before the answer (or ever, for a request left unanswered).
        yv::RunLoop::main().wake();
        Reply reply = replyFor(req);
        if (reply.delay > 0) {
            std::unique_lock lk(mu_);
            // Waiting releases mu_, so other connections and the test carry on during the delay.
            cv_.wait_for(lk, std::chrono::duration<double>(reply.delay), [&] { return stopping_.load(); });
        }
        if (stopping_) break;
        if (reply.closeWithoutAnswer) {
            if (reply.resetConnection) {
                // Linger switched on with a zero timeout makes the close below abort the
                // connection with a reset instead of ending it in the normal way.
                linger l{1, 0};
                ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
            }
            break;
        }

        std::string out;
        if (reply.raw) {
            out = *reply.raw;
            keepOpen = false;
        } else {
            out = "HTTP/1.1 " + std::to_string(reply.status) + " " + reasonPhrase(reply.status) + "\r\n";
            bool hasType = false;
            for (const auto& [k, v] : reply.headers) {
                // The server writes the length and connection fields itself, so that they agree
                // with what it sends; these names in a reply are dropped.
                if (namesEqual(k, "Content-Length") || namesEqual(k, "Connection") ||
                    namesEqual(k, "Transfer-Encoding"))
                    continue;
                if (namesEqual(k, "Content-Type")) hasType = true;
                out += k + ": " + v + "\r\n";
            }
            if (!hasType && !reply.body.empty()) out += "Content-Type: text/plain; charset=utf-8\r\n";
            // These answers carry no body, so both the body and its length are left out, even if
            // the reply has one.
            bool noBody = req.method == "HEAD" || reply.status == 204 || reply.status == 304;
            if (!noBody) out += "Content-Length: " + std::to_string(reply.body.size()) + "\r\n";
            out += keepOpen ? "Connection: keep-alive\r\n" : "Connection: close\r\n";
            out += "\r\n";
            if (!noBody) out += reply.body;
        }
        if (reply.dripInterval > 0) {
            bool sent = true;
            // The status line and fields are dripped as well as the body: 100 bytes at 0.01
            // seconds take about a second. The lock is held only for the wait, never while
            // sending.
            for (size_t i = 0; sent && i < out.size() && !stopping_; ++i) {
                sent = sendAll(fd, std::string_view(out).substr(i, 1));
                std::unique_lock lk(mu_);
                cv_.wait_for(lk, std::chrono::duration<double>(reply.dripInterval), [&] { return stopping_.load(); });
            }
            if (!sent || stopping_) break;
        } else if (!sendAll(fd, out)) {
            break;
        }
        // `next` is emptied between calls, so `more` may append or assign. Bytes left in it by a
        // call that returns false are not sent. `more` must not throw, as it runs outside the try
        // in replyFor.
        if (reply.raw && reply.more) {
            std::string next;
            while (!stopping_ && reply.more(next) && sendAll(fd, next)) next.clear();
        }
    }
    {
        // Cleared under mu_ before the close, so stop() cannot shut down a descriptor number that
        // the system has since given to something else.
        std::lock_guard lk(mu_);
        c->fd = -1;
    }
    ::close(fd);
    // Has to stay the last step, since it tells the accept thread that joining will not block for
    // long.
    c->done = true;
}
