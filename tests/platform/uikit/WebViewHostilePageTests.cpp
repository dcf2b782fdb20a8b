// Pages of a hostile server, each within the 8 MiB a page may have, through the loopback
// server: nested 100,000 deep, elements never closed, a style rule the page library throws on,
// tables nested 30 deep, a flood of style rules, cells made by style nested 30 deep, a flood of
// parse errors. Each page shows what fits of it or fails its load with a Chinese reason, within
// two seconds (twenty under a sanitizer; a few tenths on a quiet machine) and 150 MB above the
// memory in use before it, while a request made beside it is answered and the page shown before
// stays when the next one cannot be shown.
#include <gtest/gtest.h>

#include <chrono>

#include "platform/foundation/RunLoop.h"
#include "platform/net/HTTPRequestOperationManager.h"
#include "platform/net/NSURLError.h"
#include "platform/uikit/UIScrollView.h"
#include "tests/platform/uikit/WebViewTestSupport.h"
#include "tests/support/HostileAnswers.h"
#include "tests/support/TestEnvironment.h"

using testenv::TestServer;
using webtest::WebFixture;

namespace {
TestServer::Reply hostileHTML(std::string body) {
    return TestServer::Reply::text(std::move(body)).header("Content-Type", "text/html; charset=utf-8");
}

// The recording delegate, keeping the description of the last failure too.
struct HostileRecorder : webtest::RecordingDelegate {
    using RecordingDelegate::RecordingDelegate;
    std::string description;
    void webViewDidFailLoadWithError(UIWebView* w, const NSError& e) override {
        description = e.localizedDescription;
        RecordingDelegate::webViewDidFailLoadWithError(w, e);
    }
};

// What a hostile page may cost above the memory in use before it: the page library's tree within
// its budget is some 70 MB at most, the parse rehearsal's some tens of MB more while it runs.
constexpr uint64_t kHostilePageMemoryBudget = 150ull << 20;
}  // namespace

TEST(WebViewHostilePages, EachShowsWhatFitsOrFailsAtOnceWhileTheRestGoesOn) {
    struct Case {
        const char* name;
        std::string page;
        const char* shows;    // text of the page that shows, or nothing when the load fails
        const char* failure;  // the load's description when it fails
    } cases[] = {
        {"100,000 nested blocks", testenv::deeplyNestedPage(), "最深处", nullptr},
        {"466 KB of elements never closed", testenv::unclosedElementsPage(), "最深处", nullptr},
        {"a style rule the page library throws on", testenv::unreadableStylePage(), "正文", nullptr},
        {"tables nested 30 deep", testenv::nestedTablesPage(), "最深处", nullptr},
        {"100,000 style rules", testenv::styleRuleFloodPage(), "段落", nullptr},
        {"cells made by style, nested 30 deep",
         [] {
             std::string page;
             for (int i = 0; i < 30; ++i) page += "<div style=\"display:table-cell\">";
             return page + "内容";
         }(),
         "内容", nullptr},
        {"60,000 parse errors 250 deep", testenv::parseErrorFloodPage(), nullptr, "页面内容过于复杂，无法显示。"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        WebFixture f;
        auto recorder = std::make_shared<HostileRecorder>(f.server.baseURL());
        f.delegate = recorder;
        f.web->setDelegate(recorder);
        f.server.on("/before", hostileHTML("<p>之前的页面</p>"));
        f.server.on("/hostile", hostileHTML(c.page));
        f.server.on("/beside", TestServer::Reply::text("<beside/>"));
        f.load("/before");
        ASSERT_EQ(f.web->pageText(), "之前的页面");
        f.delegate->log.clear();

        testenv::PeakMemory memory;
        memory.reset();
        const auto started = std::chrono::steady_clock::now();
        f.web->loadRequest(NSURLRequest(f.server.url("/hostile")));
        bool besideAnswered = false;
        auto manager = HTTPRequestOperationManager::manager();
        manager->GET(
            f.server.url("/beside"), {}, [&](auto&, auto&) { besideAnswered = true; }, [](auto&, auto&) {});
        f.settle();
        yv::RunLoop::main().runUntil([&] { return besideAnswered; }, 10);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

        EXPECT_TRUE(besideAnswered);
        ASSERT_FALSE(f.delegate->log.empty());
        if (c.shows) {
            EXPECT_EQ(f.delegate->log.back(), "finish");
            EXPECT_NE(f.web->pageText().find(c.shows), std::string::npos);
        } else {
            EXPECT_EQ(f.delegate->log.back(), "fail NSURLErrorDomain " + std::to_string(NSURLErrorCannotParseResponse));
            EXPECT_EQ(recorder->description, c.failure);
            // The page shown before stays.
            EXPECT_EQ(f.web->pageText(), "之前的页面");
            ASSERT_TRUE(f.web->request());
            EXPECT_EQ(f.web->request()->URL, f.server.url("/before"));
        }
        EXPECT_LT(seconds, testenv::timeBudget(2.0));
        EXPECT_LT(memory.growth(), testenv::PeakMemory::budget(kHostilePageMemoryBudget))
            << memory.growth() / (1 << 20) << " MB";
        RecordProperty(std::string("seconds: ") + c.name, std::to_string(seconds));
        RecordProperty(std::string("MB above idle at the peak: ") + c.name, std::to_string(memory.growth() >> 20));
    }
}

// A frame that cannot be shown fails as a frame does; the page holding it finishes.
TEST(WebViewHostilePages, AFrameThatCannotBeShownFailsAlone) {
    WebFixture f;
    auto recorder = std::make_shared<HostileRecorder>(f.server.baseURL());
    f.delegate = recorder;
    f.web->setDelegate(recorder);
    f.server.on("/hostile", hostileHTML(testenv::parseErrorFloodPage()));
    f.server.on("/framed", hostileHTML("<p>外页</p><iframe src=\"/hostile\"></iframe>"));
    f.load("/framed");
    EXPECT_EQ(recorder->description, "页面内容过于复杂，无法显示。");
    ASSERT_FALSE(recorder->log.empty());
    EXPECT_EQ(recorder->log.back(), "finish");
    EXPECT_EQ(f.web->pageText(), "外页");
}

// A page of 300 pictures of 2048 × 2048 (16 KB each on the wire, 16 MiB each decoded: the page
// took 1.6 GB for 100 of them): the page asks for 256 pictures at most and keeps 96 MiB of their
// pixels (six of these), leaving the others out as pictures that did not arrive; it finishes
// within two seconds (twenty under a sanitizer) and 150 MB. A page of 40 frames loads 16.
TEST(WebViewHostilePages, PicturesAndFramesPastThePagesBudgetAreLeftOut) {
    WebFixture f;
    const std::string png = testenv::transparentPNG(2048, 2048);
    std::string page = "<body style=\"margin:0\">";
    for (int i = 0; i < 300; ++i) page += "<img style=\"display:block\" src=\"/i/" + std::to_string(i) + ".png\">";
    f.server.on("/p", hostileHTML(page));
    for (int i = 0; i < 300; ++i)
        f.server.on("/i/" + std::to_string(i) + ".png",
                    TestServer::Reply::text(png).header("Content-Type", "image/png"));
    testenv::PeakMemory memory;
    memory.reset();
    const auto started = std::chrono::steady_clock::now();
    f.load("/p");
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    ASSERT_FALSE(f.delegate->log.empty());
    EXPECT_EQ(f.delegate->log.back(), "finish");
    EXPECT_EQ(f.server.requestCount(), 1u + 256u);
    // Six pictures of 2048 points take their room; the others none.
    EXPECT_EQ(f.web->scrollView()->contentSize().height, 6 * 2048.0);
    EXPECT_LT(seconds, testenv::timeBudget(2.0));
    EXPECT_LT(memory.growth(), testenv::PeakMemory::budget(kHostilePageMemoryBudget))
        << memory.growth() / (1 << 20) << " MB";
    RecordProperty("seconds", std::to_string(seconds));
    RecordProperty("MB above idle at the peak", std::to_string(memory.growth() >> 20));

    std::string framed;
    for (int i = 0; i < 40; ++i) framed += "<iframe src=\"/f/" + std::to_string(i) + "\"></iframe>";
    f.server.on("/framed", hostileHTML(framed));
    for (int i = 0; i < 40; ++i) f.server.on("/f/" + std::to_string(i), hostileHTML("<p>框架</p>"));
    f.server.clearRequests();
    f.load("/framed");
    EXPECT_EQ(f.delegate->log.back(), "finish");
    EXPECT_EQ(f.server.requestCount(), 1u + 16u);
}
