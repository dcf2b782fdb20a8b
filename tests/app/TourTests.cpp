// The tour, headless, against the demo service in the test process, one case per stop list.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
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

// The demo service in the test process, on the test's clock, with the requests it received.
class TourService {
public:
    TourService() {
        auto clock = testenv::clock();
        DemoServiceOptions options;
        options.dataDir = testenv::sandbox() + "/demo-service";
        options.clock = [clock] {
            return std::chrono::system_clock::time_point(
                std::chrono::duration_cast<std::chrono::system_clock::duration>(
                    std::chrono::duration<double>(clock->now())));
        };
        options.log = [this](const std::string& line) {
            std::lock_guard<std::mutex> lock(mu_);
            requests_.push_back(line);
        };
        service_ = std::make_unique<DemoService>(options);
    }
    ~TourService() { service_->stop(); }
    DemoService& service() { return *service_; }
    bool received(const std::string& uri) {
        std::lock_guard<std::mutex> lock(mu_);
        for (auto& line : requests_)
            if (line.find(uri) != std::string::npos) return true;
        return false;
    }

private:
    std::mutex mu_;
    std::vector<std::string> requests_;
    std::unique_ptr<DemoService> service_;
};

// Each stop list on its own, from a fresh launch (ctest runs the lists side by side; the
// application's --tour runs them one after another): every stop shows the screen it expects, has
// a view dump and a picture, and nothing failed on the way.
class TourList : public testing::TestWithParam<yv::tour::StopList> {};

TEST_P(TourList, EveryStopShowsItsScreen) {
    const auto& list = GetParam();
    TourService demo;
    ASSERT_GT(demo.service().start(), 0);
    apptest::launch(demo.service().serverURL());

    const std::string directory = testenv::sandbox() + "/tour";
    const auto report = yv::tour::run({list}, directory);
    demo.service().stop();

    EXPECT_TRUE(report.ok()) << report.summary();
    ASSERT_EQ(report.stops.size(), list.stops.size());
    for (const auto& stop : report.stops) {
        SCOPED_TRACE(stop.name);
        EXPECT_EQ(stop.shownScreen, stop.expectedScreen);
        EXPECT_TRUE(stop.failures.empty()) << report.summary();
        EXPECT_NE(stop.dump.find("UIWindow"), std::string::npos);
        EXPECT_GT(std::filesystem::file_size(stop.dumpPath), 0u);
        EXPECT_GT(std::filesystem::file_size(stop.picturePath), 1000u);
    }
    EXPECT_TRUE(std::filesystem::exists(directory + "/tour.txt"));
    // The application talked to the service on the way: its message poll was answered.
    EXPECT_TRUE(demo.received("/front/checkupdate"));
}

INSTANTIATE_TEST_SUITE_P(Tour, TourList, testing::ValuesIn(yv::tour::allStopLists()),
                         [](const testing::TestParamInfo<yv::tour::StopList>& info) { return info.param.name; });

TEST(Tour, ListsAndStopsHaveUniqueNamesAndOnlyTheFirstStartsAtTheLaunch) {
    std::set<std::string> lists, stops;
    const auto all = yv::tour::allStopLists();
    for (size_t i = 0; i < all.size(); ++i) {
        SCOPED_TRACE(all[i].name);
        EXPECT_TRUE(lists.insert(all[i].name).second) << "list names are unique";
        EXPECT_FALSE(all[i].stops.empty());
        EXPECT_EQ(all[i].startsAtLaunch, i == 0);
        for (const auto& stop : all[i].stops) EXPECT_TRUE(stops.insert(stop.name).second) << stop.name;
    }
}

TEST(Tour, ReportsAStopThatShowsAnotherScreen) {
    testenv::TestServer server;
    apptest::launch(server.baseURL());
    apptest::skipFirstTimeLogin();
    const std::vector<yv::tour::StopList> lists = {{"test",
                                                    {
                                                        {"home", "YVSHomepageViewController", nullptr},
                                                        {"wrong", "YVMyInfoViewController",
                                                         [](yv::tour::Driver& d) { d.tapTab(1); }},
                                                        {"nothing-to-tap", "YVDadaBasicViewController",
                                                         [](yv::tour::Driver& d) { d.tapText("没有这个按钮"); }},
                                                    }}};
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
