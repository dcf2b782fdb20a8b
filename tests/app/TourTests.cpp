// The tour, headless, against the demo service in the test process: every stop shows the screen
// it expects, has a view dump and a picture, and nothing failed on the way.
#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <set>

#include "app/tour/Tour.h"
#include "app/tour/TourDriver.h"
#include "app/tour/TourStops.h"
#include "platform/foundation/RunLoop.h"
#include "service/src/DemoService.h"
#include "tests/app/AppTestSupport.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestServer.h"

namespace {

TEST(Tour, VisitsEveryBuiltScreen) {
    auto clock = testenv::clock();
    DemoServiceOptions options;
    options.dataDir = testenv::sandbox() + "/demo-service";
    options.clock = [clock] {
        return std::chrono::system_clock::time_point(std::chrono::duration_cast<std::chrono::system_clock::duration>(
            std::chrono::duration<double>(clock->now())));
    };
    std::mutex mu;
    std::vector<std::string> requests;
    options.log = [&](const std::string& line) {
        std::lock_guard<std::mutex> lock(mu);
        requests.push_back(line);
    };
    DemoService service(options);
    ASSERT_GT(service.start(), 0);
    apptest::launch(service.serverURL());

    const std::string directory = testenv::sandbox() + "/tour";
    const auto report = yv::tour::run(directory);
    service.stop();

    EXPECT_TRUE(report.ok()) << report.summary();
    std::set<std::string> names;
    size_t expected = 0;
    for (auto& list : yv::tour::allStopLists()) expected += list.size();
    ASSERT_EQ(report.stops.size(), expected);
    for (const auto& stop : report.stops) {
        SCOPED_TRACE(stop.name);
        EXPECT_TRUE(names.insert(stop.name).second) << "stop names are unique";
        EXPECT_EQ(stop.shownScreen, stop.expectedScreen);
        EXPECT_TRUE(stop.failures.empty()) << report.summary();
        EXPECT_NE(stop.dump.find("UIWindow"), std::string::npos);
        EXPECT_GT(std::filesystem::file_size(stop.dumpPath), 0u);
        EXPECT_GT(std::filesystem::file_size(stop.picturePath), 1000u);
    }
    EXPECT_TRUE(std::filesystem::exists(directory + "/tour.txt"));
    // The application talked to the service on the way: its message poll was answered.
    std::lock_guard<std::mutex> lock(mu);
    bool polled = false;
    for (auto& line : requests) polled = polled || line.find("/front/checkupdate") != std::string::npos;
    EXPECT_TRUE(polled);
}

TEST(Tour, ReportsAStopThatShowsAnotherScreen) {
    testenv::TestServer server;
    apptest::launch(server.baseURL());
    const std::vector<std::vector<yv::tour::Stop>> lists = {{
        {"home", "YVSHomepageViewController", nullptr},
        {"wrong", "YVMyInfoViewController", [](yv::tour::Driver& d) { d.tapTab(1); }},
        {"nothing-to-tap", "YVDadaBasicViewController", [](yv::tour::Driver& d) { d.tapText("没有这个按钮"); }},
    }};
    const auto report = yv::tour::run(lists, testenv::sandbox() + "/tour");
    ASSERT_EQ(report.stops.size(), 3u);
    EXPECT_TRUE(report.stops[0].ok()) << report.summary();
    EXPECT_EQ(report.stops[1].shownScreen, "YVDadaBasicViewController");
    EXPECT_FALSE(report.stops[1].ok());
    EXPECT_FALSE(report.stops[2].ok());
    EXPECT_FALSE(report.ok());
    EXPECT_NE(report.summary().find("nothing on screen shows \"没有这个按钮\""), std::string::npos) << report.summary();
}

}  // namespace
