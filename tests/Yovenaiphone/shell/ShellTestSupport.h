#pragma once
// Shared pieces of the shell suite: a fixture whose loopback test server is the service's API
// server, with a fresh statistics manager, login manager, application object, toast centre and
// loading cover for each test, the outside-client stand-ins at their defaults, no cookies, the
// network reachable over Wi-Fi and the clock manual.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "TMCommon/TMModel/TMHTTPRequestOperationManager.h"
#include "TMCommon/TMUI/TMMessageCenter.h"
#include "Yovenaiphone/data/YVModelRegistration.h"
#include "Yovenaiphone/data/YVRequestSetup.h"
#include "Yovenaiphone/data/YVServerURL.h"
#include "Yovenaiphone/data/YVStatisticsManager.h"
#include "Yovenaiphone/services/YVLoginManager.h"
#include "Yovenaiphone/services/YVPushManager.h"
#include "Yovenaiphone/services/YVQQNotificationManager.h"
#include "Yovenaiphone/widgets/YVLoadingCoverManager.h"
#include "platform/clients/PlatformClients.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/net/HTTPRequestOperation.h"
#include "platform/net/NSHTTPCookieStorage.h"
#include "platform/net/Reachability.h"
#include "platform/uikit/UIApplication.h"
#include "tests/support/Settle.h"
#include "tests/support/StatusXML.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestServer.h"

namespace shelltest {

using testenv::TestServer;

using testenv::statusXML;

inline std::string documents(const std::string& name) { return yv::Sandbox::documents() + "/" + name; }
inline std::string readFile(const std::string& path) { return yv::Files::read(path).value_or(""); }

class ShellTest : public ::testing::Test {
protected:
    void SetUp() override {
        YVRegisterAllModels();
        yv::AppConfig::shared().apiServer = server.baseURL();
        YVServerURL::resetToProduction();
        YVSetupRequestLayer();
        YVLoginManager::sharedLoginManager()->resetForTesting();
        YVStatisticsManager::resetForTesting();
        UIApplication::resetForTesting();
        yv::PlatformClients::resetForTesting();
        NSHTTPCookieStorage::resetSharedHTTPCookieStorage();
        YVPushManager::resetForTesting();
        YVQQNotificationManager::resetForTesting();
        TMMessageCenter::resetForTesting();
        YVLoadingCoverManager::resetForTesting();
        Reachability::setForcedStatus(NetworkStatus::ReachableViaWiFi);
    }
    void TearDown() override {
        yv::HTTPClient::cancelAllOperations();
        testenv::settle();
        Reachability::clearForcedStatus();
        YVServerURL::resetToProduction();
    }

    static std::string front(const std::string& uri) { return "/front/" + uri; }
    // Requests to "report" of one method.
    std::vector<TestServer::Request> reports(const std::string& method) const {
        std::vector<TestServer::Request> out;
        for (auto& r : server.requestsTo(front("report")))
            if (r.method == method) out.push_back(r);
        return out;
    }
    // A URL where nothing listens.
    static std::string deadServer() {
        TestServer dead;
        std::string url = dead.baseURL();
        dead.stop();
        return url;
    }

    TestServer server;
};

}  // namespace shelltest
