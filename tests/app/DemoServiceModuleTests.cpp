// The demo service loaded from its module, as the tour does: the service it makes answers on
// loopback and calls back into the application (its log), and a file that is not the module is
// reported, not run.
#include <gtest/gtest.h>

#include <string>

#include "app/src/DemoServiceModuleLoader.h"
#include "platform/foundation/Files.h"
#include "tests/service/ServiceTestSupport.h"
#include "tests/support/TestEnvironment.h"

namespace {
const std::string kModule = testenv::buildPath("app/libyv-demo-service.so");

TEST(DemoServiceModule, MakesAServiceThatAnswersAndLogsIntoTheApplication) {
    svctest::LogCapture log;
    DemoServiceOptions options;
    options.dataDir = testenv::sandbox() + "/module-service";
    options.log = log.sink();
    std::string error;
    auto service = yv::app::makeDemoServiceFromModule(options, error, kModule);
    ASSERT_TRUE(service) << error;
    const int port = service->start();
    ASSERT_GT(port, 0);
    EXPECT_EQ(service->serverURL(), "http://127.0.0.1:" + std::to_string(port));

    svctest::Client guest(port);
    const svctest::Answer categories = guest.get("categories", {}, "/test/front/");
    EXPECT_EQ(categories.http, 200);
    EXPECT_EQ(categories.status(), 0) << categories.body;
    service->stop();
    EXPECT_TRUE(log.contains("/test/front/categories"));

    // Loading it again gives another service of the same module.
    options.dataDir = testenv::sandbox() + "/module-service-2";
    EXPECT_TRUE(yv::app::makeDemoServiceFromModule(options, error, kModule));
}

TEST(DemoServiceModule, ReportsAFileThatIsNotTheModule) {
    const std::string notALibrary = testenv::sandbox() + "/not-a-module.so";
    ASSERT_TRUE(yv::Files::writeAtomically(notALibrary, "text"));
    struct Case {
        std::string path;
        std::string said;  // part of the error
    };
    const Case cases[] = {
        {testenv::sandbox() + "/missing.so", "cannot load " + testenv::sandbox() + "/missing.so"},
        {notALibrary, "cannot load " + notALibrary},
        // A library the process has anyway, without the entry.
        {"libc.so.6", "libc.so.6 has no yvDemoServiceModuleCreate"},
    };
    for (const Case& c : cases) {
        std::string error;
        DemoServiceOptions options;
        options.dataDir = testenv::sandbox() + "/never";
        EXPECT_FALSE(yv::app::makeDemoServiceFromModule(options, error, c.path)) << c.path;
        EXPECT_NE(error.find(c.said), std::string::npos) << error;
    }
}

}  // namespace
