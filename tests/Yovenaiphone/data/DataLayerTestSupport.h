/*
 * Gives data-layer tests a fixture that points the request layer at a loopback server, and
 * delegates that turn callbacks into plain values to assert on. A test starts a provider or
 * submitter with a recording delegate; the callback stores the answer or error in its Heard, which
 * the test reads afterwards. The base URL, GET timeout and login manager are shared by the whole
 * process, so SetUp puts them into a known state before each test.
 */
#pragma once
// Shared pieces of the data-layer suites: a fixture with a loopback test server that is the
// service's API server, and delegates that record what they were told.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "TMCommon/TMModel/TMDataProvider.h"
#include "TMCommon/TMModel/TMFormDataSubmiter.h"
#include "TMCommon/TMModel/TMHTTPRequestOperationManager.h"
#include "Yovenaiphone/data/YVModelRegistration.h"
#include "Yovenaiphone/data/YVRequestSetup.h"
#include "Yovenaiphone/data/YVServerURL.h"
#include "Yovenaiphone/data/models/YVStatusObject.h"
#include "Yovenaiphone/services/YVLoginManager.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/HTTPRequestOperation.h"
#include "platform/net/NSURLCache.h"
#include "tests/support/Settle.h"
#include "tests/support/StatusXML.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestServer.h"

namespace datatest {
inline std::vector<uint8_t> bytes(std::string_view s) { return std::vector<uint8_t>(s.begin(), s.end()); }
inline std::string text(const std::vector<uint8_t>& b) { return std::string(b.begin(), b.end()); }

using testenv::statusXML;

// Null both when there is no answer and when the answer is of another type, since the dynamic cast
// yields null for either.
inline std::shared_ptr<YVStatusObject> recordOf(const std::shared_ptr<TMSerializable>& answer) {
    auto container = std::dynamic_pointer_cast<YVStatusContainerObject>(answer);
    return container ? container->result : nullptr;
}

// What a delegate was told, and on which thread.
struct Heard {
    // The counts add up over calls, while result and error each keep only the latest value. A
    // later success leaves an earlier error in place, so check the counts too.
    int results = 0;
    int errors = 0;
    // Starts true and one call off the main thread turns it false for good. With no calls it is
    // still true, so it proves something only together with calls().
    bool allOnMainThread = true;
    bool loadingWhenTold = false;
    std::shared_ptr<TMSerializable> result;
    std::optional<NSError> error;

    int calls() const { return results + errors; }
    // Empty both when no status record arrived and when the record carries no message.
    std::optional<std::string> message() const {
        auto r = recordOf(result);
        return r ? r->message : std::nullopt;
    }
};

class RecordingProviderDelegate : public TMDataProviderDelegate {
public:
    Heard heard;
    void modelDidFinishLoadWithResult(TMDataProvider* provider,
                                      const std::shared_ptr<TMSerializable>& result) override {
        ++heard.results;
        heard.result = result;
        note(provider->isLoading());
    }
    void modelDidFinishLoadWithError(TMDataProvider* provider, const NSError& error) override {
        ++heard.errors;
        heard.error = error;
        note(provider->isLoading());
    }

private:
    // Both flags are sticky: after calls with loading true and then false, loadingWhenTold stays
    // true. The callers sample isLoading() inside the callback, because its value afterwards would
    // not show what the delegate saw.
    void note(bool loading) {
        heard.allOnMainThread = heard.allOnMainThread && yv::RunLoop::main().isMainThread();
        heard.loadingWhenTold = heard.loadingWhenTold || loading;
    }
};

class RecordingSubmitterDelegate : public TMFormDataSubmiterDelegate {
public:
    Heard heard;
    void submitterDidFinishLoadWithResult(TMFormDataSubmiter* submitter,
                                          const std::shared_ptr<TMSerializable>& result) override {
        ++heard.results;
        heard.result = result;
        note(submitter->isLoading());
    }
    void submitterDidFinishLoadWithError(TMFormDataSubmiter* submitter, const NSError& error) override {
        ++heard.errors;
        heard.error = error;
        note(submitter->isLoading());
    }

private:
    void note(bool loading) {
        heard.allOnMainThread = heard.allOnMainThread && yv::RunLoop::main().isMainThread();
        heard.loadingWhenTold = heard.loadingWhenTold || loading;
    }
};

// The test server is the service's API server: the production base is <server>/front/.
class DataLayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        YVRegisterAllModels();
        yv::AppConfig::shared().apiServer = server.baseURL();
        YVServerURL::resetToProduction();
        YVSetupRequestLayer();
        TMHTTPRequestOperationManager::setGETTimeoutInterval(TMHTTPRequestOperationManager::kDefaultGETTimeoutInterval);
        YVLoginManager::sharedLoginManager()->resetForTesting();
    }
    void TearDown() override {
        // Cancel first, then settle, so that work still queued by the cancelled requests can run
        // while the server member exists; it is destroyed only after TearDown.
        yv::HTTPClient::cancelAllOperations();
        testenv::settle();
        TMHTTPRequestOperationManager::setGETTimeoutInterval(TMHTTPRequestOperationManager::kDefaultGETTimeoutInterval);
        YVServerURL::resetToProduction();
    }

    // The path of a relative URI under the production base.
    static std::string front(const std::string& uri) { return "/front/" + uri; }

    // A URL where nothing listens: the device is offline for it.
    static std::string deadServerBaseURL() {
        // Starting a real server first yields a well-formed local address; the URL is copied
        // before the stop.
        testenv::TestServer dead;
        std::string url = dead.baseURL();
        dead.stop();
        return url;
    }

    testenv::TestServer server;
};
}  // namespace datatest
