/*
 * Points the app's API address at the fixture's own test server on top of the publish fixture, and
 * supplies helpers to read the posted parts and to build the XML answers.
 */
#include "tests/Yovenaiphone/publish/ComposerTestSupport.h"

#include "Yovenaiphone/data/YVRequestSetup.h"
#include "Yovenaiphone/data/YVServerURL.h"
#include "platform/foundation/Config.h"
#include "tests/support/Settle.h"

namespace publishtest {

void ServedComposerTest::SetUp() {
    // The base fixture goes first because it resets shared state; the server address is set before
    // the request layer is set up.
    PublishTest::SetUp();
    yv::AppConfig::shared().apiServer = server.baseURL();
    YVSetupRequestLayer();
    YVServerURL::resetToProduction();
}

void ServedComposerTest::settle(double seconds) { testenv::settle(seconds); }

std::optional<std::string> ServedComposerTest::formValue(const testenv::TestServer::Request& r, const char* name) {
    auto parts = r.partsNamed(name);
    // No value means the field was not sent, which a test can tell from a field sent empty. With
    // repeated names the first part counts.
    if (parts.empty()) return std::nullopt;
    return parts.front().data;
}

std::string ServedComposerTest::statusAnswer(int status, const std::optional<std::string>& message) {
    std::string body = "<yovena><result><status>" + std::to_string(status) + "</status>";
    if (message) body += "<message>" + *message + "</message>";
    return body + "</result></yovena>";
}

}  // namespace publishtest
