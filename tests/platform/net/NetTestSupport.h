#pragma once
// Shared pieces of the network suites: a fixture with a loopback server, and a recorder of one request's outcome.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/RunLoop.h"
#include "platform/net/HTTPRequestOperation.h"
#include "platform/net/HTTPRequestOperationManager.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestServer.h"

namespace nettest {
inline std::vector<uint8_t> bytes(std::string_view s) { return std::vector<uint8_t>(s.begin(), s.end()); }
inline std::string text(const std::vector<uint8_t>& b) { return std::string(b.begin(), b.end()); }

// What one request ended with. Blocks hold it by shared pointer, so a late delivery never
// touches a finished test.
struct Outcome {
    int calls = 0;
    bool succeeded = false;
    bool onMainThread = false;
    std::vector<uint8_t> data;
    std::optional<NSError> error;
    std::shared_ptr<HTTPRequestOperation> operation;

    bool done() const { return calls > 0; }
};

inline HTTPRequestOperation::Success successInto(const std::shared_ptr<Outcome>& o) {
    return [o](const std::shared_ptr<HTTPRequestOperation>& op, const std::vector<uint8_t>& data) {
        ++o->calls;
        o->succeeded = true;
        o->onMainThread = yv::RunLoop::main().isMainThread();
        o->data = data;
        o->operation = op;
    };
}
inline HTTPRequestOperation::Failure failureInto(const std::shared_ptr<Outcome>& o) {
    return [o](const std::shared_ptr<HTTPRequestOperation>& op, const NSError& e) {
        ++o->calls;
        o->onMainThread = yv::RunLoop::main().isMainThread();
        o->error = e;
        o->operation = op;
    };
}

// Pumps the main run loop until the outcome is in (wall time limit).
inline bool waitFor(const std::shared_ptr<Outcome>& o, double wallSeconds = 10) {
    return yv::RunLoop::main().runUntil([&] { return o->done(); }, wallSeconds);
}

class NetTest : public ::testing::Test {
protected:
    void TearDown() override {
        yv::HTTPClient::cancelAllOperations();
        EXPECT_TRUE(yv::HTTPClient::waitUntilAllOperationsAreFinished(10));
    }

    // GET through a fresh manager, as the upper layer does for each request.
    std::shared_ptr<Outcome> get(const std::string& url, double timeout = 5,
                                 const HTTPRequestOperationManager::Parameters& params = {}) {
        auto o = std::make_shared<Outcome>();
        auto m = HTTPRequestOperationManager::manager();
        m->requestSerializer.timeoutInterval = timeout;
        o->operation = m->GET(url, params, successInto(o), failureInto(o));
        return o;
    }

    testenv::TestServer server;
};
}  // namespace nettest
