// A question asked from the cover page, from the tap to the frame that shows its answer's cards,
// side by side with its floor: the demo service's own answer to the very request the page sent
// (a keep-alive libcurl handle on this thread, with the same cookies) plus the answer page drawn once with Cairo and
// Pango directly (bench/DirectReplay.h: recorded from the views, then drawn by hand). The application runs as it does
// in the window, on the wall clock, with the demo service in this process; it is launched here, signed in (QQ) as the
// demo user, and its launch took a fix (the place every question carries).
//
// Rounds go through the cover's sample questions (riddles, encyclopedia, nearby places, poems,
// idioms, travel, phone numbers), each asked once untimed first, so that both sides get the
// service's answer as it answers a question asked before; then, in every round, the project's ask
// and the floor are timed in turns. Printed: per question and for all, the medians of the wall
// times (tap to cards; service answer, direct draw, their sum) and the median of the rounds'
// ratios, goal at most 3; then the same question asked right after the device moved (the
// location service holds no fix then, so the page waits for a new one), and the load average.
// Build with -DYV_BUILD_BENCH=ON and run build/bench/bench_ask (about half a minute). A smoke run
// (YV_BENCH_SMOKE=1) asks two questions in one round each.
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Yovenaiphone/cover/YVSHomepageViewController.h"
#include "Yovenaiphone/data/providers/YVQAProvider.h"
#include "Yovenaiphone/robot/YVNewQAViewController.h"
#include "Yovenaiphone/services/YVLocationManager.h"
#include "Yovenaiphone/shell/AppDelegate.h"
#include "Yovenaiphone/shell/YVApplicationSetup.h"
#include "app/tour/TourDriver.h"
#include "bench/DirectReplay.h"
#include "bench/support/BenchRun.h"
#include "platform/clients/LocationServices.h"
#include "platform/clients/OutsideApplication.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/net/NSHTTPCookieStorage.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIGraphics.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UITouchSimulation.h"
#include "platform/uikit/UIWindow.h"
#include "service/src/DemoService.h"

namespace {
double wallMs() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// Whether a visible label of any window shows `text`.
bool showsText(const std::string& text) {
    for (auto& w : UIApplication::sharedApplication()->windows())
        if (yv::tour::Driver::findVisible(*w, [&](const UIView& v) {
                const auto* label = dynamic_cast<const UILabel*>(&v);
                return label && label->text() == text;
            }))
            return true;
    return false;
}

size_t collectBody(char* p, size_t size, size_t n, void* body) {
    static_cast<std::string*>(body)->append(p, size * n);
    return size * n;
}

// One round of one question.
struct Ask {
    double tapToCardsMs = 0;  // the project: tap to the frame with the cards
    double serviceMs = 0;     // the floor: the service's answer to the same request
    double directMs = 0;      // the floor: the answer page drawn directly
    double ratio() const { return tapToCardsMs / (serviceMs + directMs); }
};

class AskBench {
public:
    // Why the last step could not go on; empty while all is well.
    std::string failure;

    YVSHomepageViewController* cover() {
        return dynamic_cast<YVSHomepageViewController*>(yv::tour::Driver::visibleScreen());
    }

    // Taps the cover's sample question and lets the application run until the answer page on top
    // has laid out its answer's cards, then draws the frame that shows them. Returns the wall
    // milliseconds from the tap to that frame (negative on failure); `url` gets the request sent.
    double askOnce(const std::string& question, std::string& url) {
        auto* home = cover();
        if (!home || !home->promptArray) return fail("the cover page is not on top");
        const auto& prompts = *home->promptArray;
        const auto at = std::find(prompts.begin(), prompts.end(), question);
        if (at == prompts.end()) return fail("no sample question \"" + question + "\"");
        home->coverTableView->scrollToRowAtIndexPath(
            NSIndexPath::indexPathForRowInSection(static_cast<int64_t>(at - prompts.begin()), 0),
            UITableViewScrollPosition::Top, false);
        home->view()->window()->layoutIfNeeded();
        const UIView* row = yv::tour::Driver::findVisible(*home->view(), [&](const UIView& v) {
            const auto* label = dynamic_cast<const UILabel*>(&v);
            return label && label->text() == question;
        });
        if (!row) return fail("the row of \"" + question + "\" is not on screen");
        auto nav = home->navigationController();
        std::shared_ptr<YVNewQAViewController> page;
        const double t0 = wallMs();
        if (!yv::UITouchSimulation::tapView(*row)) return fail("cannot tap \"" + question + "\"");
        const bool answered = yv::RunLoop::main().runUntil(
            [&] {
                page = std::dynamic_pointer_cast<YVNewQAViewController>(nav ? nav->topViewController() : nullptr);
                return page && page->answered();
            },
            10);
        if (!answered) return fail("no answer to \"" + question + "\" within 10 s");
        auto frame = yv::UIRender::renderScreen();
        benchmark::DoNotOptimize(frame->pixelData());
        const double t1 = wallMs();
        url = page->provider() ? page->provider()->fullURL() : "";
        return t1 - t0;
    }

    // The answer page drawn directly, once it has come to rest (the push ended).
    double drawDirectly() {
        yv::RunLoop::main().runFor(0.4);
        const double scale = UIScreen::mainScreen()->scale();
        const CGSize screen = UIScreen::mainScreen()->bounds().size;
        benchreplay::Recorder recorder(scale);
        for (auto& w : UIApplication::sharedApplication()->windows()) yv::UIRender::drawViewTree(*w, recorder);
        if (!surface_) {
            surface_ =
                cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(std::ceil(screen.width * scale)),
                                           static_cast<int>(std::ceil(screen.height * scale)));
            cr_ = cairo_create(surface_);
        }
        benchreplay::replay(cr_, recorder.ops, scale);  // pictures decoded, as a program keeps them
        const double t0 = wallMs();
        benchreplay::replay(cr_, recorder.ops, scale);
        cairo_surface_flush(surface_);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(surface_));
        return wallMs() - t0;
    }

    // The service's answer to `url` through the kept handle, sent with the application's cookies
    // (the signed-in user's) as the page sent it (negative on failure).
    double serviceAnswer(const std::string& url) {
        if (!curl_) curl_ = curl_easy_init();
        std::string body;
        const std::string cookies =
            NSHTTPCookieStorage::sharedHTTPCookieStorage()->cookieHeaderForURL(url).value_or("");
        curl_easy_setopt(curl_, CURLOPT_URL, url.c_str());
        curl_easy_setopt(curl_, CURLOPT_COOKIE, cookies.empty() ? nullptr : cookies.c_str());
        curl_easy_setopt(curl_, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl_, CURLOPT_WRITEFUNCTION, &collectBody);
        curl_easy_setopt(curl_, CURLOPT_WRITEDATA, &body);
        const double t0 = wallMs();
        const CURLcode result = curl_easy_perform(curl_);
        const double ms = wallMs() - t0;
        long status = 0;
        curl_easy_getinfo(curl_, CURLINFO_RESPONSE_CODE, &status);
        if (result != CURLE_OK || status != 200 || body.empty()) return fail("the service did not answer " + url);
        return ms;
    }

    void backToCover() {
        auto* top = yv::tour::Driver::visibleScreen();
        if (auto nav = top ? top->navigationController() : nullptr) nav->popToRootViewControllerAnimated(false);
        yv::RunLoop::main().runFor(0.05);
    }

    ~AskBench() {
        if (curl_) curl_easy_cleanup(curl_);
        if (cr_) cairo_destroy(cr_);
        if (surface_) cairo_surface_destroy(surface_);
    }

private:
    double fail(const std::string& why) {
        if (failure.empty()) failure = why;
        return -1;
    }
    CURL* curl_ = nullptr;
    cairo_surface_t* surface_ = nullptr;
    cairo_t* cr_ = nullptr;
};
}  // namespace

static void BM_TapToCards_VsServicePlusDirectDraw(benchmark::State& state) {
    const std::string home = yv::Sandbox::makeTemporaryFolder("yv-bench-ask");
    yv::Sandbox::setHome(home);
    DemoServiceOptions demo;
    demo.dataDir = home + "/demo-service";
    // The questions the service is asked, to check that every timed ask reached it.
    auto asked = std::make_shared<std::atomic<int>>(0);
    demo.log = [asked](const std::string& line) {
        if (line.find("/front/say") != std::string::npos) ++*asked;
    };
    DemoService service(demo);
    if (service.start() < 0) {
        state.SkipWithError("the demo service did not start");
        return;
    }
    curl_global_init(CURL_GLOBAL_DEFAULT);
    auto& config = yv::AppConfig::shared();
    if (config.speechServer.starts_with(config.apiServer + "/"))
        config.speechServer = service.serverURL() + config.speechServer.substr(config.apiServer.size());
    config.apiServer = service.serverURL();
    YVSetupApplication();
    char arg0[] = "bench_ask";
    char* argv[] = {arg0, nullptr};
    UIApplicationLaunch(1, argv, std::make_shared<AppDelegate>(), false);

    std::vector<std::string> questions = {"猜个谜语",   "长城的历史",       "附近有什么好吃的", "推荐几首古诗",
                                          "带心的成语", "北京到上海怎么走", "常用客服电话"};
    if (benchrun::smoke()) questions.resize(2);
    const int rounds = benchrun::unlessSmoke(8, 1);
    AskBench bench;
    std::map<std::string, std::vector<Ask>> asks;
    std::vector<double> withoutFix;
    int timedAsks = 0, serviceAsked = 0;
    auto& loop = yv::RunLoop::main();
    // A fresh installation opens on the login screen: the user signs in with the QQ application of
    // this device, which holds the demo user's number, and lands on the cover page, where the
    // launch's fix is waiting.
    yv::OutsideApplication::setInstalled(yv::OutsideApplication::App::QQ, true);
    config.qqDemoAccount = "100001";
    yv::tour::Driver driver;
    auto shows = [](const char* screen) {
        return [screen] { return yv::tour::Driver::screenClassName(yv::tour::Driver::visibleScreen()) == screen; };
    };
    if (loop.runUntil(shows("YVQQLoginViewController"), 20)) {
        loop.runFor(0.5);
        driver.tapText("QQ登录");
        loop.runUntil([] { return showsText("授权并登录"); }, 5);
        driver.tapText("授权并登录");
    }
    const bool launched = loop.runUntil(
        [&] { return bench.cover() && YVLocationManager::sharedManager()->getLocation().has_value(); }, 20);
    for (auto _ : state) {
        if (!launched || !driver.failures.empty()) {
            const std::string why = "the cover page and the launch's fix did not come within 20 s: " +
                                    yv::tour::Driver::screenClassName(yv::tour::Driver::visibleScreen()) + " on top" +
                                    (driver.failures.empty() ? "" : ", " + driver.failures.front());
            state.SkipWithError(why.c_str());
            break;
        }
        std::string url;
        for (const auto& q : questions) {  // untimed: every question asked once
            bench.askOnce(q, url);
            bench.backToCover();
        }
        const int askedBefore = *asked;
        for (int r = 0; r < rounds && bench.failure.empty(); ++r)
            for (const auto& q : questions) {
                Ask a;
                a.tapToCardsMs = bench.askOnce(q, url);
                if (!bench.failure.empty()) break;
                a.directMs = bench.drawDirectly();
                a.serviceMs = bench.serviceAnswer(url);
                bench.backToCover();
                if (!bench.failure.empty()) break;
                asks[q].push_back(a);
            }
        timedAsks = static_cast<int>(questions.size()) * rounds;
        serviceAsked = *asked - askedBefore;
        // The device moves (to where it is): the location service holds no fix, so the page
        // waits for a new one, which the next questions then share.
        auto& location = yv::LocationServices::shared();
        for (int r = 0; r < benchrun::unlessSmoke(3, 1) && bench.failure.empty(); ++r) {
            location.moveTo(location.position.coordinate.latitude, location.position.coordinate.longitude);
            const double ms = bench.askOnce(questions.front(), url);
            bench.backToCover();
            if (bench.failure.empty()) withoutFix.push_back(ms);
        }
    }
    double loads[3] = {0, 0, 0};
    getloadavg(loads, 3);
    UIApplication::sharedApplication()->simulateTerminate();
    service.stop();
    std::error_code ec;
    std::filesystem::remove_all(home, ec);
    if (!bench.failure.empty()) {
        state.SkipWithError(bench.failure.c_str());
        return;
    }

    std::printf("%-18s %6s %12s %12s %12s %12s %8s\n", "question", "rounds", "tap_ms", "service_ms", "direct_ms",
                "floor_ms", "ratio");
    std::vector<double> allTap, allService, allDirect, allFloor, allRatios;
    for (const auto& q : questions) {
        std::vector<double> tap, svc, direct, floor, ratios;
        for (const auto& a : asks[q]) {
            tap.push_back(a.tapToCardsMs);
            svc.push_back(a.serviceMs);
            direct.push_back(a.directMs);
            floor.push_back(a.serviceMs + a.directMs);
            ratios.push_back(a.ratio());
        }
        allTap.insert(allTap.end(), tap.begin(), tap.end());
        allService.insert(allService.end(), svc.begin(), svc.end());
        allDirect.insert(allDirect.end(), direct.begin(), direct.end());
        allFloor.insert(allFloor.end(), floor.begin(), floor.end());
        allRatios.insert(allRatios.end(), ratios.begin(), ratios.end());
        std::printf("%-18s %6zu %12.2f %12.2f %12.2f %12.2f %8.2f\n", q.c_str(), tap.size(), median(tap), median(svc),
                    median(direct), median(floor), median(ratios));
    }
    const double ratio = median(allRatios);
    std::printf("%-18s %6zu %12.2f %12.2f %12.2f %12.2f %8.2f (goal <= 3: %s)\n", "all", allTap.size(), median(allTap),
                median(allService), median(allDirect), median(allFloor), ratio, ratio <= 3 ? "met" : "NOT met");
    std::printf("after the device moved (no fix held): tap to cards %.2f ms (median of %zu)\n", median(withoutFix),
                withoutFix.size());
    std::printf("the service was asked %d times in %d timed rounds (the page's question and the floor's)\n",
                serviceAsked, timedAsks);
    std::printf("load average %.2f %.2f %.2f\n", loads[0], loads[1], loads[2]);
    state.counters["tap_to_cards_ms"] = median(allTap);
    state.counters["floor_ms"] = median(allFloor);
    state.counters["ratio"] = ratio;
    state.counters["without_fix_ms"] = median(withoutFix);
    state.counters["load"] = loads[0];
}
BENCHMARK(BM_TapToCards_VsServicePlusDirectDraw)->Iterations(1)->Unit(benchmark::kSecond);
