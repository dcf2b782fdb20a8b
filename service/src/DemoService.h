#pragma once
// The demo service: a local HTTP server that answers every request of the application the way
// the service's API server does (XML answers under "/front/" and "/test/front/"), serves the
// pictures and web pages the application opens, and keeps what the application posts in a
// data folder. It listens on loopback only, and holds its own against slow, over-size and many
// clients (see HttpLimits).
//
// POST /demo/fresh-copy gives a run that must find the data as first seeded (the tour) a copy of
// its own while the service's own data stays as its users left it: it starts another service in
// this process, on a free loopback port, on fresh data in "<data>/fresh-copies/", and answers its
// address ("http://127.0.0.1:<port>") as text. The copy runs with the service's options, and offers
// an update when asked with "?offerUpdate=1" (the tour, whose first stop is the update alert). The
// two newest copies keep running; an older one stops when a third is made, and every copy stops
// with the service.
//
//   DemoService svc(dataDir);
//   int port = svc.start();          // 0 picks a free port; -1 when it could not listen
//   ... requests to svc.baseURL() ...
//   svc.stop();
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "service/src/HttpLimits.h"

struct DemoServiceOptions {
    std::string dataDir;
    // Pictures shipped with the service; empty means resources/demo of the bundled resources.
    std::string resourcesDir;
    // The service's present; the system clock unless a test fixes it.
    std::function<std::chrono::system_clock::time_point()> clock;
    // Receives one line per request (method, path, status, bytes, milliseconds), per refused
    // connection, and per repair of the data folder. Called from several threads; control
    // characters in a line are escaped, credentials hidden.
    std::function<void(const std::string&)> log;
    // The constant the riddle score links are checked with (shared with the application).
    std::string riddleScoreKey;
    // The version check ("checkupdate") and the download page name a release newer than the
    // application's own, so that the application offers an update (the tour shows its alert).
    // Off, they name the application's own release and a first launch opens on no alert.
    bool offerUpdate = false;
    // How long a ticket of the "login" exchange stays valid after it was given.
    std::chrono::seconds ticketLifetime{std::chrono::hours(24 * 3)};
    demo::HttpLimits limits;
};

class DemoService {
public:
    explicit DemoService(std::string dataDir);
    explicit DemoService(DemoServiceOptions options);
    ~DemoService();
    DemoService(const DemoService&) = delete;
    DemoService& operator=(const DemoService&) = delete;

    // Starts listening on 127.0.0.1, or on `host` when every address it resolves to is a
    // loopback address, and returns the port, or -1. Requests are accepted as soon as it returns.
    int start(int port = 0, const std::string& host = "127.0.0.1");
    // Stops listening and waits for the server thread; safe to call twice.
    void stop();

    int port() const;
    // "http://<address listened on>:<port>", e.g. "http://127.0.0.1:18080".
    std::string serverURL() const;
    // The API base, serverURL() + "/front/".
    std::string baseURL() const;
    // Answers sent again as rendered before, for an unchanged state (read-only routes only).
    uint64_t answersFromCache() const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};
