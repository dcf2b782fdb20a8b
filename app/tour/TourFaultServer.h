#pragma once
// A failing service for the tour and the tests, on a free port of 127.0.0.1: the application is
// pointed at it instead of the service to show what every screen does when the service fails.
//
// Kinds of failure (names as on the command line):
//   refuse    nothing listens: every connection is refused
//   garbage   every request is answered 200 with random bytes
//   half-xml  every request is passed to the working service and its answer's body is cut in half
//             (the header announces the half)
//   html-500  every request is answered 500 with an HTML page
//   silent    connections are taken and requests read, but never answered
//   killed    requests are passed to the working service until kill(), which resets every
//             connection and stops listening: from then on connections are refused
// and kinds of hostile answers, each within the limits of an answer: every request is passed to
// the working service and
//   folded-head    its answer's head gets 20,000 short fields and 40,000 folded lines
//   deep-page      a web page gets 100,000 nested blocks at the start of its body
//   unclosed-page  a web page gets 466 KB of "<div><span><b>" never closed at the start of its body
//   bad-css        a web page gets a style rule the page library throws on
//   self-css       a web page links a style sheet that imports itself (which the server answers)
//   wide-cell      a web page gets one table cell with colspan=2147483647
//   wide-rows      a web page gets 50 table rows of one cell with colspan=65534
//   long-word      a web page gets one word of 7.5 MB
//   nth-rules      a web page gets 3,000 :nth-child style rules over 3,000 elements
//   many-sheets    a web page links 10,000 style sheets of distinct addresses (answered by the server)
//   huge-sheets    a web page links 300 style sheets of 7.9 MB each (answered by the server)
//   slow-sheet     a web page links a style sheet that the server sends at a byte a second
//   article        a web page gets a 600 KB encyclopedia article at the start of its body
//                  (encyclopediaArticle; its pictures answered by the server)
#include <atomic>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/foundation/Locked.h"

namespace yv::tour {

enum class ServiceFault {
    Refuse,
    Garbage,
    HalfXML,
    HTML500,
    Silent,
    Killed,
    FoldedHead,
    DeepPage,
    UnclosedPage,
    BadStyle,
    SelfImportingStyle,
    WideCell,
    WideRows,
    LongWord,
    NthRules,
    ManySheets,
    HugeSheets,
    SlowSheet,
    Article
};

const char* serviceFaultName(ServiceFault fault);
std::optional<ServiceFault> serviceFaultNamed(std::string_view name);
const std::vector<ServiceFault>& allServiceFaults();
// The kinds whose every answer is the working service's, changed only where it is a web page.
bool changesOnlyPages(ServiceFault fault);

// An encyclopedia article of some 600 KB, as an honest page of that size is made: an infobox,
// 40 sections under headings (h2, h3), 1,200 paragraphs in Chinese and English with three links
// and a reference each, 10 tables of 12 rows and 20 pictures of 220 × 160 at
// `picturePrefix`<n>.png (n from 0 to 19). Its last paragraph ends with "全文完".
std::string encyclopediaArticle(const std::string& picturePrefix);

class FaultServer {
public:
    // `upstream`: the working service ("http://127.0.0.1:<port>") that half-xml, killed and the
    // hostile kinds pass requests to; the other kinds never use it.
    FaultServer(ServiceFault fault, std::string upstream);
    ~FaultServer();
    FaultServer(const FaultServer&) = delete;
    FaultServer& operator=(const FaultServer&) = delete;

    // Takes a port (listening, except for refuse) and returns it, or -1.
    int start();
    // "http://127.0.0.1:<port>"
    std::string serverURL() const;
    ServiceFault fault() const { return fault_; }
    // The service dies: every open connection is reset and nothing listens any more. Any kind.
    void kill();
    // Ends every connection and joins the threads; safe to call twice.
    void stop();
    // Requests read so far (complete heads).
    size_t requestCount() const { return requests_.load(); }

private:
    // One connection and its thread ("yv-fault-conn"). Its fields are read and written only in
    // a call on `conns_`.
    struct Connection {
        int fd = -1;
        std::thread thread;
        bool done = false;
    };
    using Connections = std::list<std::unique_ptr<Connection>>;
    void acceptLoop();
    void serve(Connection& c);
    // Joins the threads of the connections that are over and lets them go.
    void reapFinished();

    const ServiceFault fault_;
    const std::string upstream_;
    int listenFd_ = -1;
    int wakePipe_[2] = {-1, -1};
    int port_ = -1;
    std::thread acceptThread_;  // "yv-fault-accept"
    std::atomic<bool> stopping_{false};
    std::atomic<bool> killed_{false};
    std::atomic<size_t> requests_{0};
    std::atomic<uint64_t> garbageSeed_{0x9e3779b97f4a7c15ull};
    yv::Locked<Connections> conns_;
};

}  // namespace yv::tour
