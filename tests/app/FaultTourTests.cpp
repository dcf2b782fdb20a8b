// The tour against a failing service, one case per kind of failure: every stop shows its
// screen's content or a failure message, never an empty window. The cases run the shell's stops
// (launch, the four tabs, links that open a question, the poem game and the login screen), which
// load from the service on every tab, and open the screens whose failure showed only in passing
// or not at all (the question box, the question type picker, the magazine list, the account web
// login page); the whole tour
// under each failure runs from scripts/fault-tour (`yovena --tour DIR --service-fault KIND`).
#include <gtest/gtest.h>
#include <time.h>

#include <chrono>
#include <optional>
#include <string>

#include "KazelPassport/KZAKazelLoginViewController.h"
#include "KazelPassport/KazelPassport.h"
#include "Yovenaiphone/answertab/YVCategoryQuestionViewController.h"
#include "Yovenaiphone/answertab/YVDadaQuestionBoxViewController.h"
#include "Yovenaiphone/answertab/YVDadaSelectQuestionTypeViewController.h"
#include "Yovenaiphone/games/YVNewDailyViewController.h"
#include "app/tour/Tour.h"
#include "app/tour/TourDriver.h"
#include "app/tour/TourFaultServer.h"
#include "app/tour/TourStops.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/HTTPRequestOperation.h"
#include "platform/net/NSURLError.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/WebViewFailure.h"
#include "service/src/DemoService.h"
#include "tests/app/AppTestSupport.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestServer.h"

namespace {
using yv::tour::FaultServer;
using yv::tour::ServiceFault;

// Requests time out on the manual clock while a case runs, as in the tour's fault mode (off
// again afterwards, as everywhere else).
struct ClockTimeOuts {
    ClockTimeOuts() { HTTPRequestOperation::setTimesOutOnManualClock(true); }
    ~ClockTimeOuts() { HTTPRequestOperation::setTimesOutOnManualClock(false); }
};

class FaultTour : public ::testing::TestWithParam<ServiceFault> {
    ClockTimeOuts clockTimeOuts_;
};

TEST_P(FaultTour, EveryStopShowsContentOrAFailureMessage) {
    DemoServiceOptions options;
    options.dataDir = testenv::sandbox() + "/demo-service";
    auto clock = testenv::clock();
    options.clock = [clock] {
        return std::chrono::system_clock::time_point(std::chrono::duration_cast<std::chrono::system_clock::duration>(
            std::chrono::duration<double>(clock->now())));
    };
    DemoService service(options);
    ASSERT_GT(service.start(), 0);
    FaultServer faulty(GetParam(), service.serverURL());
    ASSERT_GT(faulty.start(), 0);
    apptest::launch(faulty.serverURL(), nullptr, true);
    // The first-time login screen goes as a user would make it go (the tour's driver waits for
    // no silent server on the wall clock).
    yv::tour::Driver skip;
    skip.serviceMayFail = true;
    skip.tapText("跳过直接进入");
    skip.settle(0.5);

    yv::tour::FaultRun run;
    run.beforeStop = [&](size_t index, size_t count) {
        if (index == count / 2 && GetParam() == ServiceFault::Killed) faulty.kill();
    };
    run.failsOnlyPages = yv::tour::changesOnlyPages(GetParam());
    // The shell's stops go on from where the launch and the skipped login left the application.
    const std::vector<yv::tour::StopList> lists{{"shell", yv::tour::shellStops(), nullptr, true}};
    const auto report = yv::tour::run(lists, testenv::sandbox() + "/tour", run);
    faulty.stop();
    service.stop();

    EXPECT_TRUE(report.ok()) << report.summary() << report.showsCounts();
    ASSERT_EQ(report.stops.size(), yv::tour::shellStops().size());
    size_t failures = 0;
    for (const auto& stop : report.stops) {
        SCOPED_TRACE(stop.name);
        EXPECT_NE(stop.shows, yv::tour::ScreenShows::Nothing) << report.summary();
        failures += stop.shows == yv::tour::ScreenShows::Failure;
    }
    // The failure was seen: a screen that loads said so (where only web pages are hostile, the
    // screens that load answers show them: LoadingScreensStillSayTheirLoadFailed).
    if (!yv::tour::changesOnlyPages(GetParam())) {
        EXPECT_GT(failures, 0u) << report.summary();
    }
    if (GetParam() != ServiceFault::Refuse && GetParam() != ServiceFault::Killed) {
        EXPECT_GT(faulty.requestCount(), 0u);
    }
}

// Screens that load where the user does not look yet, or whose only word was a toast: once every
// passing message has gone, each still says its load failed (the account page shows what came,
// when something came).
TEST_P(FaultTour, LoadingScreensStillSayTheirLoadFailed) {
    using yv::tour::Driver;
    using yv::tour::ScreenShows;
    DemoServiceOptions options;
    options.dataDir = testenv::sandbox() + "/demo-service";
    DemoService service(options);
    ASSERT_GT(service.start(), 0);
    FaultServer faulty(GetParam(), service.serverURL());
    ASSERT_GT(faulty.start(), 0);
    if (GetParam() == ServiceFault::Killed) faulty.kill();
    apptest::launch(faulty.serverURL(), nullptr, true);
    Driver d;
    d.serviceMayFail = true;
    d.tapText("跳过直接进入");
    d.settle(0.5);
    auto home = Driver::visibleScreen();
    auto nav = home ? home->navigationController() : nullptr;
    ASSERT_TRUE(nav);
    // What the screen on top shows once no toast or cover message is left.
    auto lastingShows = [&](std::string& what) {
        d.startWatchingForFailures();
        return yv::tour::whatScreenShows(Driver::visibleScreen(), &what);
    };
    std::string what;
    // Where only web pages are hostile, the screens that load answers show them.
    const bool whole = yv::tour::changesOnlyPages(GetParam());
    const ScreenShows loaded = whole ? ScreenShows::Content : ScreenShows::Failure;

    {
        SCOPED_TRACE("the question box, uncovered");
        auto channel = std::make_shared<YVCategoryQuestionViewController>();
        channel->setHidesBottomBarWhenPushed(true);
        nav->pushViewController(channel, false);
        d.settle(1.5);
        channel->moveToLeft();
        d.settle(0.5);
        EXPECT_EQ(lastingShows(what), loaded) << what;
        auto label = channel->boxView->failureLabel;
        if (!whole) {
            ASSERT_TRUE(label);
            EXPECT_FALSE(label->isHidden());
            EXPECT_EQ(label->text(), YVDadaQuestionBoxViewController::kLoadFailed);
        }
        nav->popToRootViewControllerAnimated(false);
        d.settle(0.5);
    }
    {
        SCOPED_TRACE("the question type picker");
        auto picker = std::make_shared<YVDadaSelectQuestionTypeViewController>();
        picker->setHidesBottomBarWhenPushed(true);
        nav->pushViewController(picker, false);
        d.settle(1.5);
        EXPECT_EQ(lastingShows(what), loaded) << what;
        if (!whole) {
            EXPECT_EQ(what, YVDadaQuestionBoxViewController::kLoadFailed);
        }
        nav->popToRootViewControllerAnimated(false);
        d.settle(0.5);
    }
    {
        SCOPED_TRACE("the magazine list");
        auto magazine = std::make_shared<YVNewDailyViewController>();
        magazine->setHidesBottomBarWhenPushed(true);
        nav->pushViewController(magazine, false);
        d.settle(1.0);
        EXPECT_EQ(lastingShows(what), loaded);
        if (!whole) {
            EXPECT_EQ(what, YVNewDailyViewController::kLoadFailed);
            EXPECT_TRUE(magazine->dataArray.empty());
        }
        nav->popToRootViewControllerAnimated(false);
        d.settle(0.5);
    }
    {
        SCOPED_TRACE("the account web login page");
        KazelPassport::sharedInstance()->loginSuccessBlockLoginFailBlock([](auto&, auto&) {}, [](auto&) {});
        d.settle(1.0);
        auto* page = dynamic_cast<KZAKazelLoginViewController*>(Driver::visibleScreen());
        ASSERT_TRUE(page) << Driver::screenClassName(Driver::visibleScreen());
        const ScreenShows shows = lastingShows(what);
        // Pages the page helper cannot show within its limits fail alone, and do not say the
        // network failed.
        const bool mayNotShow = GetParam() == ServiceFault::WideCell || GetParam() == ServiceFault::WideRows ||
                                GetParam() == ServiceFault::LongWord || GetParam() == ServiceFault::NthRules;
        if (mayNotShow && page->failureLabel && !page->failureLabel->isHidden()) {
            EXPECT_FALSE(page->failureLabel->text().empty());
            EXPECT_NE(page->failureLabel->text(), KZAKazelLoginViewController::kPageFailedText);
            // Random bytes and half a page are still a page the web view shows, and so is what fits
            // of a hostile page (a style sheet the page library fails on is left out).
        } else if (GetParam() == ServiceFault::Garbage || GetParam() == ServiceFault::HalfXML || whole) {
            EXPECT_EQ(shows, ScreenShows::Content) << what;
            EXPECT_FALSE(page->failureLabel && !page->failureLabel->isHidden());
        } else {
            EXPECT_EQ(shows, ScreenShows::Failure) << what;
            // A page the server refused does not say the network failed.
            EXPECT_EQ(what, GetParam() == ServiceFault::HTML500
                                ? std::string(yv::kWebPageRefusedText)
                                : std::string(KZAKazelLoginViewController::kPageFailedText));
        }
        page->baseBackAction();
        d.settle(0.5);
    }
    faulty.stop();
    service.stop();
}

INSTANTIATE_TEST_SUITE_P(Kinds, FaultTour, ::testing::ValuesIn(yv::tour::allServiceFaults()),
                         [](const ::testing::TestParamInfo<ServiceFault>& info) {
                             std::string name = yv::tour::serviceFaultName(info.param);
                             for (auto& c : name)
                                 if (c == '-') c = '_';
                             return name;
                         });

// A server that never answers costs no wall time: the request fails with a time-out as soon as
// the manual clock passes its time-out, and not before.
TEST(FaultServer, SilentRequestTimesOutOnTheManualClock) {
    ClockTimeOuts clockTimeOuts;
    FaultServer silent(ServiceFault::Silent, "");
    ASSERT_GT(silent.start(), 0);
    NSURLRequest request(silent.serverURL() + "/front/checkupdate", 15);
    auto op = HTTPRequestOperation::operationWithRequest(request);
    std::optional<NSError> failed;
    op->setCompletionBlockWithSuccess([](auto&, auto&) {}, [&](auto&, const NSError& e) { failed = e; });
    const auto started = std::chrono::steady_clock::now();
    op->start();
    auto& loop = yv::RunLoop::main();
    loop.fastForwardBy(14);
    loop.runUntilIdle();
    EXPECT_FALSE(failed);
    loop.fastForwardBy(1.5);
    loop.runUntil([&] { return failed.has_value(); }, 12);
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->code, NSURLErrorTimedOut);
    // Well before the 15 s the time-out would take on the wall clock (a hang guard: the manual
    // clock ended it).
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(12));
    silent.stop();
}

// In fault mode the driver drives the clock past the requests in flight only once the server
// seems silent: while the process works at an answer (the tour's own servers run in it), however
// slowly a loaded machine lets it run, the answer is waited for; a server that says nothing is
// found silent at once and its request times out on the clock. (The server here works for more
// processor time than the half second of wall time after which an idle wait counts as silence;
// judged by the wall clock alone, a hostile page its servers took that long to make under a
// sanitizer on a busy machine timed out.)
TEST(FaultDriver, AnAnswerTheProcessWorksAtIsWaitedForAndSilenceIsNot) {
    ClockTimeOuts clockTimeOuts;
    testenv::TestServer server;
    server.on("/working", [](const testenv::TestServer::Request&) {
        auto threadSeconds = [] {
            timespec t{};
            clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
            return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
        };
        const double start = threadSeconds();
        while (threadSeconds() - start < 0.7) {
        }
        return testenv::TestServer::Reply::text("<made/>");
    });
    testenv::TestServer::Reply silence = testenv::TestServer::Reply::text("<late/>");
    silence.delay = 600;  // ends when the server stops
    server.on("/silent", silence);
    yv::tour::Driver d;
    d.serviceMayFail = true;
    for (const char* path : {"/working", "/silent"}) {
        SCOPED_TRACE(path);
        auto op = HTTPRequestOperation::operationWithRequest(NSURLRequest(server.url(path), 15));
        std::optional<NSError> failed;
        bool done = false;
        op->setCompletionBlockWithSuccess([&](auto&, auto&) { done = true; },
                                          [&](auto&, const NSError& e) {
                                              failed = e;
                                              done = true;
                                          });
        op->start();
        d.settle(0.05);
        ASSERT_TRUE(done);
        if (std::string(path) == "/working") {
            EXPECT_FALSE(failed) << failed->localizedDescription;
        } else {
            ASSERT_TRUE(failed);
            EXPECT_EQ(failed->code, NSURLErrorTimedOut);
        }
    }
}

// The kinds answer as their names say; killed passes requests on until it is killed, then
// refuses them.
TEST(FaultServer, AnswersAsItsKindSays) {
    DemoServiceOptions options;
    options.dataDir = testenv::sandbox() + "/demo-service";
    DemoService service(options);
    ASSERT_GT(service.start(), 0);
    struct Case {
        ServiceFault fault;
        bool succeeds;
        int64_t status;  // of a failure with an answer, else 0
        int64_t errorCode;
    };
    const Case cases[] = {
        {ServiceFault::Refuse, false, 0, NSURLErrorCannotConnectToHost},
        {ServiceFault::Garbage, true, 200, 0},
        {ServiceFault::HalfXML, true, 200, 0},
        {ServiceFault::HTML500, false, 500, NSURLErrorBadServerResponse},
        {ServiceFault::Killed, true, 200, 0},
        {ServiceFault::FoldedHead, false, 0, NSURLErrorBadServerResponse},
        {ServiceFault::DeepPage, true, 200, 0},
        {ServiceFault::UnclosedPage, true, 200, 0},
        {ServiceFault::BadStyle, true, 200, 0},
        {ServiceFault::SelfImportingStyle, true, 200, 0},
        {ServiceFault::WideCell, true, 200, 0},
        {ServiceFault::WideRows, true, 200, 0},
        {ServiceFault::LongWord, true, 200, 0},
        {ServiceFault::NthRules, true, 200, 0},
    };
    // What the hostile kinds put into a web page (and into nothing else).
    auto pageMarkOf = [](ServiceFault fault) -> std::string {
        switch (fault) {
            case ServiceFault::DeepPage:
                return "<div class=x><div class=x>";
            case ServiceFault::UnclosedPage:
                return "<div><span><b><div><span><b>";
            case ServiceFault::BadStyle:
                return "<style>@media (,max-width:200px)";
            case ServiceFault::SelfImportingStyle:
                return "<link rel=\"stylesheet\" href=\"/yv-fault/self.css\">";
            case ServiceFault::WideCell:
                return "<td colspan=2147483647>";
            case ServiceFault::WideRows:
                return "<tr><td colspan=65534>格</td></tr><tr><td colspan=65534>";
            case ServiceFault::LongWord:
                return "<p>aaaaaaaaaaaaaaaa";
            case ServiceFault::NthRules:
                return "div:nth-child(2999n+1)";
            default:
                return {};
        }
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(yv::tour::serviceFaultName(c.fault));
        FaultServer faulty(c.fault, service.serverURL());
        ASSERT_GT(faulty.start(), 0);
        auto get = [&](const std::string& server, const std::string& path = "/front/checkupdate") {
            NSURLRequest request(server + path);
            // Pages are read within a web page's budget (8 MiB), not a model answer's.
            if (path != "/front/checkupdate") request.answerKind = yv::HTTPAnswerKind::WebPage;
            auto op = HTTPRequestOperation::operationWithRequest(request);
            bool done = false;
            std::optional<NSError> error;
            op->setCompletionBlockWithSuccess([&](auto&, auto&) { done = true; },
                                              [&](auto&, const NSError& e) {
                                                  error = e;
                                                  done = true;
                                              });
            op->start();
            yv::RunLoop::main().runUntil([&] { return done; }, 10);
            return std::make_pair(op, error);
        };
        auto [op, error] = get(faulty.serverURL());
        EXPECT_EQ(!error.has_value(), c.succeeds) << (error ? error->localizedDescription : "");
        if (error) {
            EXPECT_EQ(error->code, c.errorCode);
        }
        if (c.status) {
            ASSERT_TRUE(op->response());
            EXPECT_EQ(op->response()->statusCode, c.status);
        }
        if (c.fault == ServiceFault::HalfXML) {
            auto whole = get(service.serverURL()).first;
            const std::string body(op->responseData().begin(), op->responseData().end());
            const std::string full(whole->responseData().begin(), whole->responseData().end());
            EXPECT_EQ(body.rfind("<?xml", 0), 0u) << body;
            // (The answer names the server it came through: the port may have another length.)
            EXPECT_NEAR(double(body.size()), double(full.size() / 2), 2.0);
        }
        if (const std::string mark = pageMarkOf(c.fault); !mark.empty()) {
            const std::string xml(op->responseData().begin(), op->responseData().end());
            EXPECT_EQ(xml.find(mark), std::string::npos);
            auto [page, pageError] = get(faulty.serverURL(), "/mobile/yovenaapp/htm/exp_rule.htm");
            ASSERT_FALSE(pageError);
            const std::string html(page->responseData().begin(), page->responseData().end());
            EXPECT_NE(html.find(mark), std::string::npos);
            EXPECT_NE(html.find("经验值"), std::string::npos);
        }
        if (c.fault == ServiceFault::SelfImportingStyle) {
            auto [sheet, sheetError] = get(faulty.serverURL(), "/yv-fault/self.css");
            ASSERT_FALSE(sheetError);
            const std::string css(sheet->responseData().begin(), sheet->responseData().end());
            EXPECT_EQ(css.rfind("@import url(/yv-fault/self.css);", 0), 0u) << css;
        }
        if (c.fault == ServiceFault::FoldedHead) {
            ASSERT_TRUE(error);
            EXPECT_EQ(error->localizedDescription, "服务器响应的标头字段过多。");
        }
        if (c.fault == ServiceFault::Killed) {
            faulty.kill();
            auto [after, afterError] = get(faulty.serverURL());
            ASSERT_TRUE(afterError);
            EXPECT_EQ(afterError->code, NSURLErrorCannotConnectToHost);
        }
        faulty.stop();
    }
    service.stop();
}

}  // namespace
