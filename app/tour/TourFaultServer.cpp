/*
 * Answers HTTP requests on a loopback port in one chosen broken way, either with an answer made
 * here or with the upstream service's answer, altered. An accept thread gives each connection a
 * thread of its own, which reads one request, gets the answer for the server's fault, sends it and
 * closes. Altered answers take one path: faultPassOn fetches the upstream answer, undoes chunking,
 * lets a FaultChange edit head and body and then counts a new Content-Length. The threads share
 * the locked connection list, the stop and kill flags and a wake pipe whose byte is not read back,
 * so one write wakes all present and later waits. start comes first, kill may follow, and stop,
 * which the destructor also calls, joins the threads before it closes what they wait on.
 */
#include "app/tour/TourFaultServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <utility>

#include "platform/foundation/Threads.h"
#include "platform/graphics/UIImage.h"

namespace yv::tour {
namespace {
// A request head larger than this ends the connection without an answer.
constexpr size_t kFaultMaxHead = 1 << 20;
// Wall milliseconds a connection waits for the next bytes of a request or of the working
// service's answer before it gives up (the tests' and the tour's requests time out sooner).
constexpr int kFaultWaitMs = 60'000;

// One row ties a fault to the name used for it outside, for look-ups in both directions.
struct FaultKindName {
    ServiceFault fault;
    const char* name;
};
// The order here is the order of allServiceFaults. A fault without a row gets the name "?", cannot
// be found by name and is left out of that list.
constexpr FaultKindName kFaultKindNames[] = {
    {ServiceFault::Refuse, "refuse"},
    {ServiceFault::Garbage, "garbage"},
    {ServiceFault::HalfXML, "half-xml"},
    {ServiceFault::HTML500, "html-500"},
    {ServiceFault::Silent, "silent"},
    {ServiceFault::Killed, "killed"},
    {ServiceFault::FoldedHead, "folded-head"},
    {ServiceFault::DeepPage, "deep-page"},
    {ServiceFault::UnclosedPage, "unclosed-page"},
    {ServiceFault::BadStyle, "bad-css"},
    {ServiceFault::SelfImportingStyle, "self-css"},
    {ServiceFault::WideCell, "wide-cell"},
    {ServiceFault::WideRows, "wide-rows"},
    {ServiceFault::LongWord, "long-word"},
    {ServiceFault::NthRules, "nth-rules"},
    {ServiceFault::ManySheets, "many-sheets"},
    {ServiceFault::HugeSheets, "huge-sheets"},
    {ServiceFault::SlowSheet, "slow-sheet"},
    {ServiceFault::Article, "article"},
};

// Header names compare without regard to case. The sizes are compared first so that std::equal
// cannot run past the end of b, and the casts are needed because tolower is undefined for negative
// char values.
bool faultNamesEqual(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// The value of a header field of `head` (the request or status line first), or nothing.
std::optional<std::string> faultHeaderValue(std::string_view head, std::string_view name) {
    // The search starts at the first line end, so the request or status line is never taken for a
    // field.
    size_t at = head.find("\r\n");
    // `at` is the line end before the field to look at. For "GET / HTTP/1.1\r\nHost: a\r\n\r\n"
    // (27 bytes) it goes 14, 23, 25; at 25 nothing follows the line end, 27 < 27 fails and the
    // loop ends.
    while (at != std::string_view::npos && at + 2 < head.size()) {
        const size_t start = at + 2;
        size_t end = head.find("\r\n", start);
        std::string_view line = head.substr(start, end == std::string_view::npos ? end : end - start);
        const size_t colon = line.find(':');
        if (colon != std::string_view::npos && faultNamesEqual(line.substr(0, colon), name)) {
            // The first field of that name wins. Its value is copied out after trimming, so it
            // stays valid when the caller's buffer later grows.
            std::string_view value = line.substr(colon + 1);
            while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
            while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
            return std::string(value);
        }
        at = end;
    }
    return std::nullopt;
}

// Looks for the word anywhere in the value, in any case, so a list such as "gzip, Chunked" counts
// as well.
bool faultIsChunked(std::string_view head) {
    auto te = faultHeaderValue(head, "Transfer-Encoding");
    if (!te) return false;
    std::string lower(*te);
    for (auto& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return lower.find("chunked") != std::string::npos;
}

// Reads a chunked body from `from`: its end offset in `bytes` and, when `decoded` is given, its
// data; npos while it is incomplete.
size_t faultChunkedEnd(std::string_view bytes, size_t from, std::string* decoded) {
    // For "4\r\nWiki\r\n0\r\n\r\n" from 0: the size line ends at 1, the data starts at 3 and the
    // next size line at 3 + 4 + 2 = 9; the zero size is read there, the empty line is found at 12
    // and the result is 14.
    size_t at = from;
    for (;;) {
        const size_t lineEnd = bytes.find("\r\n", at);
        if (lineEnd == std::string_view::npos) return std::string_view::npos;
        // The size is hexadecimal. strtoull stops at the first character that is no digit, so a
        // chunk extension after ";" is ignored.
        const size_t size = std::strtoull(std::string(bytes.substr(at, lineEnd - at)).c_str(), nullptr, 16);
        at = lineEnd + 2;
        if (size == 0) {
            // Trailer fields, then an empty line.
            for (;;) {
                const size_t end = bytes.find("\r\n", at);
                if (end == std::string_view::npos) return std::string_view::npos;
                if (end == at) return end + 2;
                at = end + 2;
            }
        }
        // The chunk's data and its closing line end must both be there before any of it is taken.
        if (bytes.size() < at + size + 2) return std::string_view::npos;
        if (decoded) decoded->append(bytes.substr(at, size));
        at += size + 2;
    }
}

// Waits until `fd` is readable (or writable); false when `wakeFd` became readable, on time-out
// or on an error.
bool faultWaitFor(int fd, int wakeFd, short events, int timeoutMs = kFaultWaitMs) {
    // Without a wake descriptor one entry is polled, and the second keeps its revents of 0, so the
    // wake test below stays false.
    pollfd fds[2] = {{fd, events, 0}, {wakeFd, POLLIN, 0}};
    for (;;) {
        const int n = ::poll(fds, wakeFd >= 0 ? 2 : 1, timeoutMs);
        if (n < 0 && errno == EINTR) continue;
        // The wake-up is tested before the descriptor itself: a server being stopped gives up even
        // when bytes are waiting.
        if (n <= 0 || (fds[1].revents & POLLIN)) return false;
        // A hang-up or an error counts as ready, so that the recv that follows reports it.
        return (fds[0].revents & (events | POLLHUP | POLLERR)) != 0;
    }
}

// Appends what `fd` has to `buffer`: false at the end of the stream, on an error or a wake-up.
bool faultReadSome(int fd, int wakeFd, std::string& buffer) {
    // The time-out applies to each wait and not to the whole request, so a slow sender that keeps
    // sending is not cut off.
    if (!faultWaitFor(fd, wakeFd, POLLIN)) return false;
    char chunk[16384];
    for (;;) {
        const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n < 0 && errno == EINTR) continue;
        // A result of 0 is the peer's orderly close. It ends the stream for the callers in the
        // same way as an error.
        if (n <= 0) return false;
        buffer.append(chunk, static_cast<size_t>(n));
        return true;
    }
}

// Repeats the send because the kernel may take a part of the bytes. MSG_NOSIGNAL turns a closed
// peer into a false result; without it SIGPIPE would end the process. The wake pipe is not watched
// here: a send blocked on a client is released by the shutdown in kill or stop.
bool faultSendAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

// One complete request from the front of `buffer` (head and body as they came), taken out of
// it; nothing when the connection ended first.
std::optional<std::string> faultReadRequest(int fd, int wakeFd, std::string& buffer) {
    size_t headEnd;
    while ((headEnd = buffer.find("\r\n\r\n")) == std::string::npos) {
        // The limit is tested each time the head is still incomplete and before more is read; a
        // body is not counted against it.
        if (buffer.size() > kFaultMaxHead || !faultReadSome(fd, wakeFd, buffer)) return std::nullopt;
    }
    headEnd += 4;
    // This view looks into `buffer`, which may move when a read appends to it. Whatever is needed
    // from the head is therefore taken out before the reading loops below.
    const std::string_view head(buffer.data(), headEnd);
    size_t end;
    // The chunked form is tested first, so it wins over a Content-Length. Each pass scans the body
    // again from its start, which is why no output string is given: the data would be appended
    // once per pass.
    if (faultIsChunked(head)) {
        while ((end = faultChunkedEnd(buffer, headEnd, nullptr)) == std::string::npos)
            if (!faultReadSome(fd, wakeFd, buffer)) return std::nullopt;
    } else {
        const auto length = faultHeaderValue(head, "Content-Length");
        // A request without a length has no body, as with a plain GET, and ends with its head.
        end = headEnd + (length ? std::strtoull(length->c_str(), nullptr, 10) : 0);
        while (buffer.size() < end)
            if (!faultReadSome(fd, wakeFd, buffer)) return std::nullopt;
    }
    std::string request = buffer.substr(0, end);
    buffer.erase(0, end);
    return request;
}

// The request as sent to the working service: the same, asking for a plain (not compressed)
// answer and for the connection to close after it.
std::string faultUpstreamRequest(const std::string& request) {
    // Expects a complete request, as faultReadRequest returns it. Closing after the answer lets
    // faultPassOn take the end of the stream as the end of the answer, and a plain body is what
    // the page changes can search and insert into.
    const size_t headEnd = request.find("\r\n\r\n");
    std::string out;
    size_t at = 0;
    while (at < headEnd) {
        size_t end = request.find("\r\n", at);
        std::string_view line(request.data() + at, end - at);
        const size_t colon = line.find(':');
        // The request line is kept whatever it holds, even a colon within its address. A
        // Transfer-Encoding field is kept as well, because the body is sent on in the form it came
        // in.
        if (at == 0 || colon == std::string_view::npos ||
            (!faultNamesEqual(line.substr(0, colon), "Connection") &&
             !faultNamesEqual(line.substr(0, colon), "Accept-Encoding")))
            out.append(line).append("\r\n");
        at = end + 2;
    }
    out += "Connection: close\r\n\r\n";
    // The body follows untouched, still chunked if it came so.
    out.append(request, headEnd + 4, std::string::npos);
    return out;
}

// Returns a connected blocking socket that the caller must close, or -1. SOCK_CLOEXEC keeps it out
// of programs the process may start.
int faultConnectLoopback(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(port));
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        // The socket is closed before returning, so a failed connection leaves no descriptor
        // behind.
        return -1;
    }
    return fd;
}

// Takes the number after the last colon; atoi stops at the first character that is no digit, so
// ":8080/x" gives 8080. The address must name its port, and its host plays no part, since the
// connection goes to loopback.
int faultPortOf(const std::string& url) {
    const size_t colon = url.rfind(':');
    return colon == std::string::npos ? -1 : std::atoi(url.c_str() + colon + 1);
}

// What a hostile kind does to an answer passed on: its head's lines (status line first, without
// line ends) and its body.
using FaultChange = void (*)(std::vector<std::string>& head, std::string& body);

// The working service's answer to `request`, cut to half its body when `half` and changed by
// `change`, as one answer that closes the connection; nothing when the service could not answer.
std::optional<std::string> faultPassOn(const std::string& upstream, const std::string& request, bool half, int wakeFd,
                                       FaultChange change = nullptr) {
    const int fd = faultConnectLoopback(faultPortOf(upstream));
    if (fd < 0) return std::nullopt;
    std::string answer;
    const bool sent = faultSendAll(fd, faultUpstreamRequest(request));
    // Reads until the service closes. A time-out or a wake-up ends the loop too, and what has come
    // by then is used if its head is complete.
    while (sent && faultReadSome(fd, wakeFd, answer)) {
    }
    ::close(fd);
    const size_t headEnd = answer.find("\r\n\r\n");
    // Without a full head there is no answer to alter; the empty result makes serve close the
    // connection without sending anything.
    if (!sent || headEnd == std::string::npos) return std::nullopt;
    const std::string_view head(answer.data(), headEnd + 4);
    std::string body;
    if (faultIsChunked(head)) {
        // A chunked body must have arrived whole, as a partly decoded one is discarded here.
        if (faultChunkedEnd(answer, headEnd + 4, &body) == std::string::npos) return std::nullopt;
    } else {
        body = answer.substr(headEnd + 4);
    }
    // Cut after unchunking and before the length is counted: 101 bytes become 50 and are announced
    // as 50. The client so sees a complete transfer of a document that breaks off, not a broken
    // transfer.
    if (half) body.resize(body.size() / 2);
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < headEnd) {
        size_t end = answer.find("\r\n", at);
        if (end > headEnd) end = headEnd;
        std::string_view line(answer.data() + at, end - at);
        const size_t colon = line.find(':');
        // These fields described the transfer from the service and no longer fit the unchunked,
        // altered body. Passed on, they would contradict the pair written at the end.
        const bool dropped = at != 0 && colon != std::string_view::npos &&
                             (faultNamesEqual(line.substr(0, colon), "Content-Length") ||
                              faultNamesEqual(line.substr(0, colon), "Transfer-Encoding") ||
                              faultNamesEqual(line.substr(0, colon), "Connection"));
        if (!dropped) lines.emplace_back(line);
        at = end + 2;
    }
    // Must come before the length is counted, so that whatever a change inserts is framed
    // correctly and reaches the client's parser whole.
    if (change) change(lines, body);
    std::string out;
    for (const auto& line : lines) out.append(line).append("\r\n");
    out += "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    return out;
}

// Whether the answer whose head this is brings a web page.
bool faultIsPage(const std::vector<std::string>& head) {
    // Starts at 1 to pass over the status line. The first Content-Type decides, with parameters
    // such as a charset allowed after it; answers of other types, such as pictures and XML, go
    // through the page changes untouched.
    for (size_t i = 1; i < head.size(); ++i) {
        const size_t colon = head[i].find(':');
        if (colon == std::string::npos || !faultNamesEqual(std::string_view(head[i]).substr(0, colon), "Content-Type"))
            continue;
        std::string value = head[i].substr(colon + 1);
        for (auto& ch : value) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        return value.find("text/html") != std::string::npos;
    }
    return false;
}

// `markup` put into a page right after the start tag of `element` (its opening "<element"), or
// at its start when there is none.
void faultInsertAfter(std::string& page, const char* element, const std::string& markup) {
    // The search runs on a lower-case copy of the same length, so a position found there holds in
    // `page`. In "<html><body class=a>x" the tag starts at 6 and its ">" is at 19, so the markup
    // goes in at 20, before the x.
    std::string lower = page;
    for (auto& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    size_t at = lower.find(std::string("<") + element);
    at = at == std::string::npos ? 0 : lower.find('>', at);
    at = at == std::string::npos ? 0 : at + 1;
    page.insert(at, markup);
}

// Reserves the whole size at once, since callers ask for a megabyte and more.
std::string faultRepeated(const std::string& unit, size_t times) {
    std::string out;
    out.reserve(unit.size() * times);
    for (size_t i = 0; i < times; ++i) out += unit;
    return out;
}

// Adds 20,000 tiny fields and then 40,000 lines that start with a tab, which old HTTP line folding
// joins to the field before them. With line ends that is 60,000 × 4 = 240,000 bytes of head. There
// is no test for a page: each answer passed on gets them.
void faultFoldHead(std::vector<std::string>& head, std::string&) {
    for (int i = 0; i < 20000; ++i) head.emplace_back("a:");
    for (int i = 0; i < 40000; ++i) head.emplace_back("\tc");
}

// No div is closed, so each nests in the one before and the page's own content ends up 100,000
// levels deep.
void faultDeepenPage(std::vector<std::string>& head, std::string& body) {
    if (faultIsPage(head)) faultInsertAfter(body, "body", faultRepeated("<div class=x>", 100000));
}

// One unit is 14 bytes and opens three elements: 477,184 / 14 gives 34,084 units, or 102,252
// elements left open.
void faultLeavePageOpen(std::vector<std::string>& head, std::string& body) {
    if (faultIsPage(head)) faultInsertAfter(body, "body", faultRepeated("<div><span><b>", 466 * 1024 / 14));
}

// The stray comma spoils the media condition while the block after it is well formed, so the
// client's style parser has to recover from the one and still find the end of the other.
void faultBreakPageStyle(std::vector<std::string>& head, std::string& body) {
    if (faultIsPage(head)) faultInsertAfter(body, "head", "<style>@media (,max-width:200px){p{margin:0}}</style>");
}

// The style sheet that imports itself, at an address of the fault server's own.
constexpr const char* kFaultSelfSheetPath = "/yv-fault/self.css";

// The link has no host, so the client resolves it against the page's address and the request comes
// back to this server, where serve answers it itself.
void faultLinkSelfImportingSheet(std::vector<std::string>& head, std::string& body) {
    if (faultIsPage(head))
        faultInsertAfter(body, "head", std::string("<link rel=\"stylesheet\" href=\"") + kFaultSelfSheetPath + "\">");
}

// A client that follows the import without noticing the repeat would ask for this same address for
// ever. The import stands first because CSS ignores one that comes after other rules.
std::string faultSelfImportingSheetAnswer() {
    const std::string body = std::string("@import url(") + kFaultSelfSheetPath + ");\np{color:#333}\n";
    return "HTTP/1.1 200 OK\r\nContent-Type: text/css\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
}

// The span is the largest signed 32-bit integer, so a client that adds even one column to it in
// that type overflows.
void faultWidenCell(std::vector<std::string>& head, std::string& body) {
    if (faultIsPage(head)) faultInsertAfter(body, "body", "<table><tr><td colspan=2147483647>格</td></tr></table>");
}

// Each row is a single cell claiming 65,534 columns; a client that keeps a slot per column and row
// would need 50 × 65,534 = 3,276,700 of them.
void faultWidenRows(std::vector<std::string>& head, std::string& body) {
    if (faultIsPage(head))
        faultInsertAfter(body, "body",
                         "<table>" + faultRepeated("<tr><td colspan=65534>格</td></tr>", 50) + "</table>");
}

// One word of 7.5 million letters without a space gives line breaking no place to break and text
// measuring one huge run.
void faultLengthenWord(std::vector<std::string>& head, std::string& body) {
    if (faultIsPage(head)) faultInsertAfter(body, "body", "<p>" + std::string(7500000, 'a') + "</p>");
}

// Tried one by one, 3,000 rules on 3,000 spans make nine million matches, many of them needing a
// div's place among thousands of siblings.
void faultFloodNthRules(std::vector<std::string>& head, std::string& body) {
    if (!faultIsPage(head)) return;
    std::string rules = "<style>";
    // The step is the loop's number: 0n+1 picks the first child, 1n+1 all children, 2n+1 the odd
    // ones.
    for (int i = 0; i < 3000; ++i)
        rules += "div:nth-child(" + std::to_string(i) + "n+1) p:not(.a):not(.b) span{color:#333}";
    faultInsertAfter(body, "body", rules + "</style>" + faultRepeated("<div><p><span>字</span></p></div>", 3000));
}

// The style sheets and pictures the server answers itself, at addresses of its own.
constexpr const char* kFaultSheetPrefix = "/yv-fault/sheet/";
// Each prefix is matched by faultAsksFor against the request line, so the addresses put into pages
// and those answered in serve come from the same constant.
constexpr const char* kFaultHugeSheetPrefix = "/yv-fault/huge/";
constexpr const char* kFaultSlowSheetPath = "/yv-fault/slow.css";
// The article adds a number and ".png" to this, from 0.png to 19.png.
constexpr const char* kFaultArticlePicturePrefix = "/yv-fault/article/";

// The numbers make each address different, so the client cannot serve one sheet from its cache for
// another: a count of 2 links 0.css and 1.css under the prefix.
std::string faultSheetLinks(const char* prefix, int count) {
    std::string links;
    for (int i = 0; i < count; ++i)
        links += std::string("<link rel=\"stylesheet\" href=\"") + prefix + std::to_string(i) + ".css\">";
    return links;
}

// Here the load is the number of requests: each of the 10,000 sheets is a single short rule.
void faultLinkManySheets(std::vector<std::string>& head, std::string& body) {
    if (faultIsPage(head)) faultInsertAfter(body, "head", faultSheetLinks(kFaultSheetPrefix, 10000));
}

// Here the load is size: 300 sheets of 7,900,000 bytes each come to 2.37 GB if the client fetches
// and keeps them all.
void faultLinkHugeSheets(std::vector<std::string>& head, std::string& body) {
    if (faultIsPage(head)) faultInsertAfter(body, "head", faultSheetLinks(kFaultHugeSheetPrefix, 300));
}

// The page itself arrives at normal speed; what is slow is a sheet that a client may wait for
// before it draws.
void faultLinkSlowSheet(std::vector<std::string>& head, std::string& body) {
    if (faultIsPage(head))
        faultInsertAfter(body, "head", std::string("<link rel=\"stylesheet\" href=\"") + kFaultSlowSheetPath + "\">");
}

void faultPutArticle(std::vector<std::string>& head, std::string& body) {
    if (faultIsPage(head)) faultInsertAfter(body, "body", encyclopediaArticle(kFaultArticlePicturePrefix));
}

// Frames a whole answer for bodies made here. The length is in bytes, which is what size() gives
// for UTF-8 text and for pictures alike.
std::string faultAnswer(const std::string& contentType, const std::string& body) {
    return "HTTP/1.1 200 OK\r\nContent-Type: " + contentType + "\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
}

// A style sheet of `bytes` bytes: rules for classes no page uses.
std::string faultSheet(size_t bytes) {
    // Whole rules are added until the size is reached, then the text is cut to exactly `bytes`,
    // maybe within a rule. The 64 spare bytes hold the overshoot of the last rule without a new
    // allocation.
    std::string css;
    css.reserve(bytes + 64);
    for (size_t i = 0; css.size() < bytes; ++i) css += ".yv-fault-" + std::to_string(i) + "{color:#333}\n";
    css.resize(bytes);
    return css;
}

// A picture of 220 × 160 in one colour, as a PNG.
std::string faultPicture() {
    // Made on first use and kept. Initialising a local static is thread-safe, which matters
    // because connection threads may ask for pictures at the same time. If no image can be made
    // the string is empty and the answer has length 0.
    static const std::string png = [] {
        const auto image = UIImage::imageWithPixels(220, 160, std::vector<uint32_t>(220 * 160, 0xFF6A8CAFu), 1);
        const std::vector<uint8_t> bytes = image ? image->pngData() : std::vector<uint8_t>();
        return std::string(bytes.begin(), bytes.end());
    }();
    return png;
}

// Whether the request asks for a path starting with `prefix`.
bool faultAsksFor(const std::string& request, const char* prefix) {
    // The space before the path is the one after the method, and the match must lie before the
    // first line end, so a later field that mentions the same path does not count.
    return request.find(std::string(" ") + prefix) != std::string::npos &&
           request.find(std::string(" ") + prefix) < request.find("\r\n");
}

std::string faultGarbageAnswer(uint64_t seed) {
    // splitmix64: the same bytes for the same seed.
    auto next = [&seed] {
        uint64_t z = (seed += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    };
    // The first number drawn sets the length, from 32 to 2,079 bytes, and each byte then takes the
    // low eight bits of a further one. The head is correct and promises XML, so the noise gets as
    // far as the client's parser.
    std::string body(32 + next() % 2048, '\0');
    for (auto& ch : body) ch = static_cast<char>(next() & 0xff);
    return "HTTP/1.1 200 OK\r\nContent-Type: text/xml; charset=utf-8\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

// A well-formed error page, for clients that expect another format and must go by the status or
// the type.
std::string faultHTML500Answer() {
    const std::string body =
        "<!DOCTYPE html>\n<html><head><title>500 Internal Server Error</title></head>\n"
        "<body><h1>Internal Server Error</h1><p>The server encountered an internal error and was unable to "
        "complete your request.</p><hr><address>nginx</address></body></html>\n";
    return "HTTP/1.1 500 Internal Server Error\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}
}  // namespace

// The result points to a literal in the table and stays valid for the whole run.
const char* serviceFaultName(ServiceFault fault) {
    for (auto& k : kFaultKindNames)
        if (k.fault == fault) return k.name;
    return "?";
}

// Compares exactly, case included; an unknown name gives nothing rather than a default.
std::optional<ServiceFault> serviceFaultNamed(std::string_view name) {
    for (auto& k : kFaultKindNames)
        if (name == k.name) return k.fault;
    return std::nullopt;
}

// True for the faults whose change first asks faultIsPage, so that other upstream answers keep
// their content. FoldedHead is not among them because it alters the head of each answer. A new
// page fault must be added here, or the default reports false for it.
bool changesOnlyPages(ServiceFault fault) {
    switch (fault) {
        case ServiceFault::DeepPage:
        case ServiceFault::UnclosedPage:
        case ServiceFault::BadStyle:
        case ServiceFault::SelfImportingStyle:
        case ServiceFault::WideCell:
        case ServiceFault::WideRows:
        case ServiceFault::LongWord:
        case ServiceFault::NthRules:
        case ServiceFault::ManySheets:
        case ServiceFault::HugeSheets:
        case ServiceFault::SlowSheet:
        case ServiceFault::Article:
            return true;
        default:
            return false;
    }
}

// Builds the same text for the same prefix, with no chance or clock in it, so two runs get equal
// pages. Counters pick the words and number the links, and the prefix alone decides where the
// pictures are fetched from.
std::string encyclopediaArticle(const std::string& picturePrefix) {
    // Words and phrases the paragraphs are made of, taken in turn so that no two neighbours match.
    static const char* const kTopics[] = {"Harbour", "Canal",  "Granary", "Observatory", "Library", "Bridge",
                                          "Temple",  "Market", "Academy", "Fortress",    "Garden",  "Mint"};
    static const char* const kChinese[] = {"该城始建于公元前三世纪，",   "此后历经多次扩建，",
                                           "十九世纪人口达到顶峰，",     "城内的水道连接着各个街区，",
                                           "学者们在这里编修了地方志，", "战争期间城墙曾被部分拆除，"};
    static const char* const kEnglish[] = {"grew into a regional centre of trade along the river",
                                           "was rebuilt in stone after the great fire of the old quarter",
                                           "kept its records in the archive beside the east gate",
                                           "drew merchants and scholars from the neighbouring provinces"};
    std::string page;
    // Reserved in advance because the page grows by many small appends.
    page.reserve(640 * 1024);
    page += "<div class=\"mw-content\"><h1 id=\"firstHeading\" class=\"firstHeading\">古城 Old Town</h1>";
    page += "<table class=\"infobox\" style=\"float:right;width:220px;border:1px solid #a2a9b1\">";
    for (int row = 0; row < 12; ++row)
        page += "<tr><th scope=\"row\" class=\"infobox-label\">项目 " + std::to_string(row) +
                "</th><td class=\"infobox-data\">" + kTopics[row % 12] + " " + std::to_string(1200 + row * 37) +
                "</td></tr>";
    page += "</table>";
    // These run on across sections, which keeps the ids and captions made from them unique in the
    // page.
    int paragraph = 0, picture = 0, table = 0;
    for (int section = 0; section < 40; ++section) {
        const std::string n = std::to_string(section + 1);
        // Sections 4, 8, 12 and so on get a smaller heading. The same test picks the opening and
        // the closing tag, so the two must change together.
        page += (section % 4 == 3 ? "<h3 id=\"s" : "<h2 id=\"s") + n + "\"><span class=\"mw-headline\">第" + n +
                "节 Section " + n + "</span><span class=\"mw-editsection\">[<a href=\"/w/edit?section=" + n +
                "\" title=\"编辑章节\">编辑</a>]</span>" + (section % 4 == 3 ? "</h3>" : "</h2>");
        // Even indices from 0 to 38 give 20 pictures, exactly the limit. File numbers start at 0
        // and captions at 1.
        if (section % 2 == 0 && picture < 20) {
            page +=
                "<div class=\"thumb tright\"><div class=\"thumbinner\" style=\"width:222px\"><a href=\"/wiki/File:" +
                std::to_string(picture) + "\" class=\"image\"><img alt=\"\" src=\"" + picturePrefix +
                std::to_string(picture) +
                ".png\" width=\"220\" height=\"160\" class=\"thumbimage\"></a><div class=\"thumbcaption\">图 " +
                std::to_string(picture + 1) + "：城区一景 A view of the town</div></div></div>";
            ++picture;
        }
        // 40 sections of 30 make 1,200 paragraphs. The word lists have 12, 6 and 4 entries, so
        // wording repeats after 12 paragraphs, while the number in the links and ids keeps
        // growing; years run from 1700 to 1999 and start again.
        for (int i = 0; i < 30; ++i, ++paragraph) {
            const std::string p = std::to_string(paragraph + 1);
            const char* topic = kTopics[paragraph % 12];
            page += "<p>";
            page += kChinese[paragraph % 6];
            page += "<a href=\"/wiki/";
            page += topic;
            page += "_" + p + "\" title=\"" + topic + " " + p + "\">" + topic + "</a> ";
            page += kEnglish[paragraph % 4];
            page += ", <a href=\"/wiki/Year_" + std::to_string(1700 + paragraph % 300) + "\" title=\"Year\">" +
                    std::to_string(1700 + paragraph % 300) + "</a>。<sup id=\"cite-ref-" + p +
                    "\" class=\"reference\"><a href=\"#cite-note-" + p + "\">[" + p +
                    "]</a></sup> 参见<a href=\"/wiki/Index_" + p + "\" title=\"索引\" class=\"mw-redirect\">第" + p +
                    "条</a><span class=\"noprint mw-cite-backlink\" data-mw=\"{&quot;name&quot;:&quot;ref-" + p +
                    "&quot;}\">（见附注）</span>";
            // 1199 is the index of the last paragraph, 40 × 30 - 1, and puts an end mark there.
            // Changing either count means changing this number too.
            if (paragraph == 1199) page += "。全文完";
            page += "</p>";
        }
        // Indices 1, 5 and so on up to 37 give ten tables, again exactly the limit. The counter is
        // raised inside the caption, so the first table is number 1.
        if (section % 4 == 1 && table < 10) {
            page += "<table class=\"wikitable sortable\" style=\"margin:1em 0;border-collapse:collapse\"><caption>表 " +
                    std::to_string(++table) +
                    "：历年人口 Population</caption><tr><th>年份</th><th>人口</th><th>备注</th></tr>";
            for (int row = 0; row < 12; ++row)
                page += "<tr><td>" + std::to_string(1800 + row * 10) + "</td><td style=\"text-align:right\">" +
                        std::to_string(12000 + row * 1733) + "</td><td>" + kTopics[row % 12] + "</td></tr>";
            page += "</table>";
        }
    }
    page += "<div class=\"references\"><ol>";
    // Each note links back to the paragraph mark of the same number, so both sides must build
    // their ids in the same way.
    for (int i = 0; i < 300; ++i)
        page += "<li id=\"cite-note-" + std::to_string(i + 1) + "\"><a href=\"#cite-ref-" + std::to_string(i + 1) +
                "\">^</a> 地方志，卷" + std::to_string(i % 40 + 1) + "。</li>";
    return page + "</ol></div></div>";
}

// Built once from the name table, so the returned reference stays valid and the list cannot differ
// from the names.
const std::vector<ServiceFault>& allServiceFaults() {
    static const std::vector<ServiceFault> all = [] {
        std::vector<ServiceFault> v;
        for (auto& k : kFaultKindNames) v.push_back(k.fault);
        return v;
    }();
    return all;
}

// Opens nothing yet. The upstream address matters to the faults that pass requests on, and there
// its port must be given.
FaultServer::FaultServer(ServiceFault fault, std::string upstream) : fault_(fault), upstream_(std::move(upstream)) {}

FaultServer::~FaultServer() { stop(); }

int FaultServer::start() {
    // A server already listening refuses a second start. The pipe is made first because the accept
    // thread polls it from its first round.
    if (listenFd_ >= 0 || ::pipe2(wakePipe_, O_CLOEXEC) != 0) return -1;
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listenFd_ < 0) return -1;
    // The port is left 0, which asks the system for a free one; getsockname then reads back which
    // it chose.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    // A port that is bound but not listened on refuses every connection, and no other server
    // can take it meanwhile.
    if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        (fault_ != ServiceFault::Refuse && ::listen(listenFd_, 128) != 0) ||
        ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        ::close(listenFd_);
        listenFd_ = -1;
        return -1;
    }
    // Stored before the thread starts and kept after kill, so serverURL goes on naming the port
    // that now refuses.
    port_ = ntohs(addr.sin_port);
    if (fault_ != ServiceFault::Refuse) acceptThread_ = startThread("yv-fault-accept", [this] { acceptLoop(); });
    return port_;
}

// Meaningful once start has returned a port.
std::string FaultServer::serverURL() const { return "http://127.0.0.1:" + std::to_string(port_); }

void FaultServer::acceptLoop() {
    for (;;) {
        pollfd fds[2] = {{listenFd_, POLLIN, 0}, {wakePipe_[0], POLLIN, 0}};
        // The time-out of a second is there for reapFinished: threads of ended connections are
        // joined even when no new client comes.
        const int n = ::poll(fds, 2, 1000);
        // kill and stop set their flag before they write to the pipe, so a loop woken by the byte
        // finds it set and leaves before accepting again.
        if (stopping_ || killed_) return;
        if (n < 0 && errno == EINTR) continue;
        reapFinished();
        if (n <= 0 || !(fds[0].revents & POLLIN)) continue;
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        auto c = std::make_unique<Connection>();
        c->fd = fd;
        // `c` is moved into the list below. The Connection stays where it is on the heap, so the
        // plain pointer remains good for its thread.
        Connection* raw = c.get();
        // The thread is started and stored under the lock. serve marks itself done under the same
        // lock, so even a connection that ends at once cannot be reaped before its thread member
        // is set.
        conns_.withLocked([&](Connections& conns) {
            conns.push_back(std::move(c));
            raw->thread = startThread("yv-fault-conn", [this, raw] { serve(*raw); });
        });
    }
}

void FaultServer::serve(Connection& c) {
    std::string buffer;
    // One request per connection: every answer closes it.
    if (auto request = faultReadRequest(c.fd, wakePipe_[0], buffer)) {
        // Counts complete requests; a client that connects and leaves is not counted.
        ++requests_;
        // Left empty when a case sends its bytes itself or has nothing to say; the connection then
        // just closes.
        std::optional<std::string> answer;
        switch (fault_) {
            case ServiceFault::Garbage:
                // Each answer takes the next seed, so answers differ from one another.
                answer = faultGarbageAnswer(garbageSeed_.fetch_add(1));
                break;
            case ServiceFault::HTML500:
                answer = faultHTML500Answer();
                break;
            case ServiceFault::HalfXML:
            case ServiceFault::Killed:
                // Killed passes answers on unaltered until kill is called; HalfXML differs from it
                // just in the cut.
                answer = faultPassOn(upstream_, *request, fault_ == ServiceFault::HalfXML, wakePipe_[0]);
                break;
            case ServiceFault::FoldedHead:
                answer = faultPassOn(upstream_, *request, false, wakePipe_[0], &faultFoldHead);
                break;
            case ServiceFault::DeepPage:
                answer = faultPassOn(upstream_, *request, false, wakePipe_[0], &faultDeepenPage);
                break;
            case ServiceFault::UnclosedPage:
                answer = faultPassOn(upstream_, *request, false, wakePipe_[0], &faultLeavePageOpen);
                break;
            case ServiceFault::BadStyle:
                answer = faultPassOn(upstream_, *request, false, wakePipe_[0], &faultBreakPageStyle);
                break;
            case ServiceFault::SelfImportingStyle:
                // The space after the path makes this an exact match and not a prefix. Other
                // requests go upstream and get the link.
                answer = request->find(std::string(" ") + kFaultSelfSheetPath + " ") != std::string::npos
                             ? faultSelfImportingSheetAnswer()
                             : faultPassOn(upstream_, *request, false, wakePipe_[0], &faultLinkSelfImportingSheet);
                break;
            case ServiceFault::WideCell:
                answer = faultPassOn(upstream_, *request, false, wakePipe_[0], &faultWidenCell);
                break;
            case ServiceFault::WideRows:
                answer = faultPassOn(upstream_, *request, false, wakePipe_[0], &faultWidenRows);
                break;
            case ServiceFault::LongWord:
                answer = faultPassOn(upstream_, *request, false, wakePipe_[0], &faultLengthenWord);
                break;
            case ServiceFault::NthRules:
                answer = faultPassOn(upstream_, *request, false, wakePipe_[0], &faultFloodNthRules);
                break;
            case ServiceFault::ManySheets:
                answer = faultAsksFor(*request, kFaultSheetPrefix)
                             ? faultAnswer("text/css", "p{color:#333}\n")
                             : faultPassOn(upstream_, *request, false, wakePipe_[0], &faultLinkManySheets);
                break;
            case ServiceFault::HugeSheets:
                if (faultAsksFor(*request, kFaultHugeSheetPrefix)) {
                    // Made as it is sent, so that the server holds one piece of it at a time.
                    constexpr size_t kBytes = 7900 * 1000;
                    // The 65,536-byte piece is sent again and again: 120 whole ones and a last one
                    // of 35,680 bytes make up the 7,900,000 announced.
                    const std::string piece = faultSheet(64 * 1024);
                    const std::string head =
                        "HTTP/1.1 200 OK\r\nContent-Type: text/css\r\nContent-Length: " + std::to_string(kBytes) +
                        "\r\nConnection: close\r\n\r\n";
                    bool sent = faultSendAll(c.fd, head);
                    // The flags are read between pieces because faultSendAll does not watch the
                    // wake pipe.
                    for (size_t at = 0; sent && at < kBytes && !killed_ && !stopping_; at += piece.size())
                        sent =
                            faultSendAll(c.fd, std::string_view(piece).substr(0, std::min(piece.size(), kBytes - at)));
                } else {
                    answer = faultPassOn(upstream_, *request, false, wakePipe_[0], &faultLinkHugeSheets);
                }
                break;
            case ServiceFault::SlowSheet:
                if (faultAsksFor(*request, kFaultSlowSheetPath)) {
                    // A byte a second, until the client gives up or the server stops.
                    const std::string slow = faultAnswer("text/css", faultSheet(600));
                    // The head goes out at this pace as well: 83 bytes of head and 600 of body
                    // take more than eleven minutes in all.
                    for (char byte : slow) {
                        if (killed_ || !faultSendAll(c.fd, std::string_view(&byte, 1))) break;
                        pollfd wake{wakePipe_[0], POLLIN, 0};
                        // This poll is the pause between bytes. It returns 0 when the second has
                        // passed; anything else is a wake-up or an error and ends the sending.
                        if (::poll(&wake, 1, 1000) != 0) break;
                    }
                } else {
                    answer = faultPassOn(upstream_, *request, false, wakePipe_[0], &faultLinkSlowSheet);
                }
                break;
            case ServiceFault::Article:
                answer = faultAsksFor(*request, kFaultArticlePicturePrefix)
                             ? faultAnswer("image/png", faultPicture())
                             : faultPassOn(upstream_, *request, false, wakePipe_[0], &faultPutArticle);
                break;
            // A client that stays connected but sends nothing more is let go after kFaultWaitMs,
            // because the read then times out.
            case ServiceFault::Silent:
                // Reads on (and throws away) until the client gives up or the server stops.
                while (faultReadSome(c.fd, wakePipe_[0], buffer)) buffer.clear();
                break;
            // Nothing is accepted for this fault; the case is there to complete the switch.
            case ServiceFault::Refuse:
                break;
        }
        // Asked again because fetching from the service takes time, and kill may have come
        // meanwhile: a dead server must not answer.
        if (answer && !killed_) faultSendAll(c.fd, *answer);
    }
    // Closing and clearing the descriptor are one step under the lock. Otherwise kill or stop
    // could shut down a number that the system has already given to another socket.
    conns_.withLocked([&](Connections&) {
        ::close(c.fd);
        c.fd = -1;
        c.done = true;
    });
}

// Runs on the accept thread, which stop joins before it joins connections itself, so no thread is
// joined from two sides.
void FaultServer::reapFinished() {
    Connections over;
    conns_.withLocked([&](Connections& conns) {
        for (auto it = conns.begin(); it != conns.end();) {
            // Taken before the splice, which moves `it` into the other list, where its successor
            // would be the wrong one.
            auto next = std::next(it);
            if ((*it)->done) over.splice(over.end(), conns, it);
            it = next;
        }
    });
    // Each has closed its socket, its last step: the join ends at once.
    for (auto& c : over)
        if (c->thread.joinable()) c->thread.join();
}

void FaultServer::kill() {
    // A second call, or one after stop, does nothing.
    if (killed_.exchange(true) || stopping_) return;
    if (wakePipe_[1] >= 0) {
        char x = 1;
        [[maybe_unused]] auto n = ::write(wakePipe_[1], &x, 1);
    }
    // Joined before the listening socket is closed, so the loop cannot poll or accept on a closed
    // or reused descriptor.
    if (acceptThread_.joinable()) acceptThread_.join();
    // Nothing listens from now: the port refuses connections.
    if (listenFd_ >= 0) ::close(listenFd_);
    listenFd_ = -1;
    // Open connections are reset, as when the server's process dies.
    conns_.withLocked([](Connections& conns) {
        for (auto& c : conns) {
            // Connections that have ended but are not yet reaped hold -1.
            if (c->fd < 0) continue;
            // Lingering for 0 seconds makes the later close drop unsent data and reset the
            // connection. That close is left to serve, which the shutdown frees from a blocked
            // send; the threads are joined in stop.
            linger abort{1, 0};
            ::setsockopt(c->fd, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
            ::shutdown(c->fd, SHUT_RDWR);
        }
    });
}

void FaultServer::stop() {
    // Makes the call repeatable, so the destructor may follow an explicit stop. After kill the
    // accept thread is no longer joinable and the listening descriptor is -1, and those steps are
    // passed over.
    if (stopping_.exchange(true)) return;
    if (wakePipe_[1] >= 0) {
        char x = 1;
        [[maybe_unused]] auto n = ::write(wakePipe_[1], &x, 1);
    }
    if (acceptThread_.joinable()) acceptThread_.join();
    // The list is taken out under the lock and joined without it: serve needs the same lock for
    // its last step, so joining while holding it would never end. The moved list keeps the
    // Connection objects alive until their threads are over.
    Connections conns = conns_.withLocked([](Connections& all) {
        for (auto& c : all)
            if (c->fd >= 0) ::shutdown(c->fd, SHUT_RDWR);
        return std::exchange(all, {});
    });
    for (auto& c : conns)
        if (c->thread.joinable()) c->thread.join();
    // Closed last, when no thread is left that could be waiting on the socket or the pipe.
    if (listenFd_ >= 0) ::close(listenFd_);
    listenFd_ = -1;
    for (int& fd : wakePipe_)
        if (fd >= 0) ::close(fd), fd = -1;
}

}  // namespace yv::tour
