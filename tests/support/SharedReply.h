#pragma once
// A fixed reply that a test case sets on the main thread while the test server's thread reads it
// in a route handler (the socket between them is no ordering the race detector can see).
#include <mutex>
#include <optional>
#include <utility>

#include "tests/support/TestServer.h"

namespace testenv {

class SharedReply {
public:
    SharedReply& operator=(TestServer::Reply fixed) {
        std::lock_guard lock(mutex_);
        reply_ = std::move(fixed);
        return *this;
    }
    void reset() {
        std::lock_guard lock(mutex_);
        reply_.reset();
    }
    // A copy of the reply set, if any.
    std::optional<TestServer::Reply> get() const {
        std::lock_guard lock(mutex_);
        return reply_;
    }

private:
    mutable std::mutex mutex_;
    std::optional<TestServer::Reply> reply_;
};

}  // namespace testenv
