#pragma once
// What the demo service's HTTP front end allows one client and all of them together. The
// defaults suit the demo run and the load it is measured with; tests shorten the time-outs.
#include <chrono>
#include <cstddef>

namespace demo {

struct HttpLimits {
    // A new connection, or the first byte of a request on it, must bring the whole request line
    // and headers within this; else 408 (when something came) and the connection is closed.
    std::chrono::milliseconds headTimeout{10000};
    // A kept-alive connection that starts no new request within this is closed.
    std::chrono::milliseconds idleTimeout{5000};
    // Reading a body and writing an answer: no progress for this long ends the connection...
    std::chrono::milliseconds ioTimeout{10000};
    // ...and the whole body arrives, and the whole answer leaves, within this.
    std::chrono::milliseconds requestTimeout{30000};

    std::size_t maxRequestLine = 8 * 1024;  // longer: 414
    std::size_t maxHead = 32 * 1024;        // request line and headers together; more: 431
    // One header line with its line end; more: 431. cpp-httplib refuses longer lines with a
    // plain 400, so a larger value counts as its limit.
    std::size_t maxHeaderLine = 8 * 1024;
    std::size_t maxHeaders = 100;            // header lines; more: 431
    std::size_t maxBody = 12 * 1024 * 1024;  // a larger declared body: 413, without reading it
    // Bodies read ahead for all connections together; a request over it is answered 503.
    std::size_t maxBufferedBodies = 256 * 1024 * 1024;
    std::size_t maxRequestsPerConnection = 1000;
    std::size_t maxConnections = 4096;  // more are answered 503 and closed
    int backlog = 1024;
    // Event loops, each reading and answering its share of the connections; 0 is one per
    // processor (at most 64).
    int loops = 0;
    // Threads that run handlers; 0 is one per processor, at least 4 and at most 16.
    int workers = 0;
};

}  // namespace demo
