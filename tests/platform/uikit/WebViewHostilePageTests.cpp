// Pages of a hostile server, each within the 8 MiB a page may have, through the loopback
// server and the page helper process: nested 100,000 deep, elements never closed, a style rule the
// page library throws on, tables nested 30 deep, a flood of style rules, cells made by style nested
// 30 deep, a flood of parse errors; and pages past the helper's limits. Each page shows what fits
// of it or fails its load with a Chinese reason, while a request made beside it is answered and
// the page shown before stays when the next one cannot be shown. Style sheets past the page's
// budget, a sheet that trickles in and a re-layout past the helper's limit leave the page shown. The
// work is the helper's: this process allocates a bounded number of bytes for a page (the page as it
// arrived, its text, its snapshot) and peaks 150 MB above the memory in use before it (the helper's
// own time and memory are bounded by its limits).
#include <gtest/gtest.h>

#include "platform/foundation/RunLoop.h"
#include "platform/graphics/HTMLPageBudget.h"
#include "platform/graphics/HTMLPageProcess.h"
#include "platform/net/HTTPRequestOperation.h"
#include "platform/net/HTTPRequestOperationManager.h"
#include "platform/net/NSURLError.h"
#include "platform/uikit/UIScrollView.h"
#include "tests/platform/uikit/WebViewTestSupport.h"
#include "tests/support/Allocations.h"
#include "tests/support/HostileAnswers.h"
#include "tests/support/Settle.h"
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

// What a hostile page may cost this process above the memory in use before it: the page as it
// arrived, its text and its snapshot (the page library's tree is the helper's).
constexpr uint64_t kHostilePageMemoryBudget = 150ull << 20;
// What it may allocate in this process, every thread (the work of fetching it, converting it,
// handing it over and reading the helper's answers): the page is 8 MiB at most, and each step
// holds a few copies of it.
constexpr uint64_t kHostilePageAllocatedBytes = 96ull << 20;

bool withinAllocations(const testenv::AllocationsSince& allocated, uint64_t bytes) {
    return !testenv::Allocations::counted() || allocated().bytes < bytes;
}

// The helper's limits for one test, the standard ones again after it.
struct HelperLimits {
    explicit HelperLimits(yv::HTMLPageProcess::Limits limits) { yv::HTMLPageProcess::shared().setLimits(limits); }
    ~HelperLimits() { yv::HTMLPageProcess::shared().setLimits({}); }
};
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
        const testenv::AllocationsSince allocated(testenv::Allocations::ofProcess);
        f.web->loadRequest(NSURLRequest(f.server.url("/hostile")));
        bool besideAnswered = false;
        auto manager = HTTPRequestOperationManager::manager();
        manager->GET(
            f.server.url("/beside"), {}, [&](auto&, auto&) { besideAnswered = true; }, [](auto&, auto&) {});
        f.settle();
        yv::RunLoop::main().runUntil([&] { return besideAnswered; }, 30);
        const auto work = allocated();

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
        EXPECT_TRUE(withinAllocations(allocated, kHostilePageAllocatedBytes)) << (work.bytes >> 20) << " MiB";
        EXPECT_LT(memory.growth(), testenv::PeakMemory::budget(kHostilePageMemoryBudget))
            << memory.growth() / (1 << 20) << " MB";
        RecordProperty(std::string("MiB allocated here: ") + c.name, std::to_string(work.bytes >> 20));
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
// pixels (six of these), leaving the others out as pictures that did not arrive, undecoded; it
// finishes within 150 MB, having allocated little more than the pixels it keeps. A page of 40
// frames loads 16.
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
    const testenv::AllocationsSince allocated(testenv::Allocations::ofProcess);
    f.load("/p");
    const auto work = allocated();
    ASSERT_FALSE(f.delegate->log.empty());
    EXPECT_EQ(f.delegate->log.back(), "finish");
    EXPECT_EQ(f.server.requestCount(), 1u + 256u);
    // Six pictures of 2048 points take their room; the others none.
    EXPECT_EQ(f.web->scrollView()->contentSize().height, 6 * 2048.0);
    // The six pictures kept (96 MiB of pixels) and the work around them: decoding the 250 left
    // out would allocate 4 GiB.
    EXPECT_TRUE(withinAllocations(allocated, (96ull << 20) + kHostilePageAllocatedBytes))
        << (work.bytes >> 20) << " MiB";
    EXPECT_LT(memory.growth(), testenv::PeakMemory::budget(kHostilePageMemoryBudget))
        << memory.growth() / (1 << 20) << " MB";
    RecordProperty("MiB allocated here", std::to_string(work.bytes >> 20));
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

// Pages that crash the page library, loop in it or grow it, through the page helper (its processor
// time cut to half a second a request here): each shows within the helper's limits or fails its own page
// with a Chinese reason (the helper ended, or the page library gave up); the page shown before
// stays, the next page shows (a fresh helper when the last one went), and a request made beside
// it is answered meanwhile.
TEST(WebViewHostilePages, PagesThatCrashLoopOrGrowFailAlone) {
    HelperLimits limits({.cpuSeconds = 0.5, .cpuSecondsPerMB = 0});
    enum class Outcome { Shows, Fails, Either };
    std::string rows;
    for (int i = 0; i < 50; ++i) rows += "<tr><td colspan=65534>格</td></tr>";
    std::string nthRules = "<style>", nthElements;
    for (int i = 0; i < 3000; ++i) {
        nthRules += "div:nth-child(" + std::to_string(i) + "n+1) p:not(.a):not(.b) span{color:#333}";
        nthElements += "<div><p><span>字</span></p></div>";
    }
    std::string nestedMedia;
    for (int i = 0; i < 50000; ++i) nestedMedia += "@media screen{";
    struct Case {
        const char* name;
        std::string page;
        Outcome outcome;
        const char* shows;    // text of the page when it shows
        const char* failure;  // the load's description when it fails (nothing: any Chinese reason)
    } cases[] = {
        // The recursion ended the process (some 25,000 frames deep); imports are bounded now.
        {"a style sheet that imports itself", "<link rel=\"stylesheet\" href=\"/self.css\"><p>正文</p>", Outcome::Shows,
         "正文", nullptr},
        // 2.1 GB, never finished: the helper's address space or its processor time ends it.
        {"one cell with colspan=2147483647", "<table><tr><td colspan=2147483647>格</td></tr></table>", Outcome::Fails,
         nullptr, nullptr},
        // 14 to 29 s and 700 MB a page: within the helper's limits it shows, or fails alone.
        {"colspan=65534 on 50 rows", "<table>" + rows + "</table>", Outcome::Either, "格", nullptr},
        // 20 to 50 s of text measuring and 832 MB.
        {"one word of 7.5 MB", "<p>" + std::string(7500000, 'a') + "</p>", Outcome::Fails, nullptr,
         "页面内容过于复杂，无法显示。"},
        {"3,000 :nth-child rules over 3,000 elements", nthRules + "</style>" + nthElements, Outcome::Fails, nullptr,
         "页面内容过于复杂，无法显示。"},
        {"50,000 nested @media blocks", "<style>" + nestedMedia + "</style><p>正文</p>", Outcome::Either, "正文",
         nullptr},
        {"a picture of 2147483647 × 2147483647",
         "<img width=2147483647 height=2147483647 src=\"/none.png\"><p>正文</p>", Outcome::Shows, "正文", nullptr},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        WebFixture f;
        auto recorder = std::make_shared<HostileRecorder>(f.server.baseURL());
        f.delegate = recorder;
        f.web->setDelegate(recorder);
        f.server.on("/before", hostileHTML("<p>之前的页面</p>"));
        f.server.on("/after", hostileHTML("<p>之后的页面</p>"));
        f.server.on(
            "/self.css",
            TestServer::Reply::text("@import url(/self.css); p{color:#333}").header("Content-Type", "text/css"));
        f.server.on("/hostile", hostileHTML(c.page));
        f.server.on("/beside", TestServer::Reply::text("<beside/>"));
        f.load("/before");
        ASSERT_EQ(f.web->pageText(), "之前的页面");
        recorder->log.clear();

        const testenv::AllocationsSince allocated(testenv::Allocations::ofProcess);
        f.web->loadRequest(NSURLRequest(f.server.url("/hostile")));
        bool besideAnswered = false;
        HTTPRequestOperationManager::manager()->GET(
            f.server.url("/beside"), {}, [&](auto&, auto&) { besideAnswered = true; }, [](auto&, auto&) {});
        f.settle();
        EXPECT_TRUE(besideAnswered);
        ASSERT_FALSE(recorder->log.empty());
        const bool shown = recorder->log.back() == "finish";
        if (c.outcome != Outcome::Either) EXPECT_EQ(shown, c.outcome == Outcome::Shows) << recorder->log.back();
        if (shown) {
            EXPECT_NE(f.web->pageText().find(c.shows), std::string::npos);
        } else {
            EXPECT_EQ(recorder->log.back(), "fail NSURLErrorDomain " + std::to_string(NSURLErrorCannotParseResponse));
            if (c.failure) EXPECT_EQ(recorder->description, c.failure);
            EXPECT_FALSE(recorder->description.empty());
            EXPECT_EQ(f.web->pageText(), "之前的页面");
        }
        EXPECT_TRUE(withinAllocations(allocated, kHostilePageAllocatedBytes)) << (allocated().bytes >> 20) << " MiB";

        f.load("/after");
        EXPECT_EQ(f.web->pageText(), "之后的页面");
        RecordProperty(std::string("shown: ") + c.name, shown ? "yes" : recorder->description);
    }
}

// Style sheets past the page's budget are left out: of 10,000 distinct ones a page asks for as
// many as the page engine reads; sheets larger than a sheet may be are refused, and those that
// would take the page past its bytes of style sheets are not kept. Sheets the page and its frame
// both name are fetched once, even while one is still on its way.
TEST(WebViewHostilePages, StyleSheetsPastThePagesBudgetAreLeftOutAndEachIsFetchedOnce) {
    const size_t sheetsRead = yv::HTMLPageBudget::standard().maxStyleSheets;
    struct Case {
        const char* name;
        int sheets;
        size_t sheetBytes;
        size_t fetched;  // style sheets asked for
    } cases[] = {
        {"10,000 small sheets", 10000, 13, sheetsRead},
        // Refused as their heads come (a sheet is 2 MiB at most).
        {"300 sheets of 7.9 MB", 300, 7900 * 1000, sheetsRead},
        // The first two are kept (3 MB), the others would pass the 4 MiB of the page. (Sixteen: each
        // is read whole before it is judged, so sixty-four in flight at once held 96 MB of this
        // process, the server's copies beside them, at the mercy of the machine's load.)
        {"16 sheets of 1.5 MB", 16, 1500 * 1000, 16},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WebFixture f;
        std::string page = "<head>";
        for (int i = 0; i < c.sheets; ++i)
            page += "<link rel=\"stylesheet\" href=\"/s/" + std::to_string(i) + ".css\">";
        f.server.on("/p", hostileHTML(page + "</head><p>正文</p>"));
        // Each made as it is sent: the server's copies would count in this process's memory.
        f.server.setDefaultReply(TestServer::Reply::text("p{color:#333}").header("Content-Type", "text/css"));
        if (c.sheetBytes > 20)
            for (int i = 0; i < c.sheets; ++i)
                f.server.on("/s/" + std::to_string(i) + ".css", testenv::hugeDeclaredBody(c.sheetBytes, "text/css"));
        testenv::PeakMemory memory;
        memory.reset();
        f.load("/p");
        ASSERT_FALSE(f.delegate->log.empty());
        EXPECT_EQ(f.delegate->log.back(), "finish");
        EXPECT_EQ(f.web->pageText(), "正文");
        EXPECT_EQ(f.server.requestCount(), 1u + c.fetched);
        EXPECT_LT(memory.growth(), testenv::PeakMemory::budget(kHostilePageMemoryBudget))
            << memory.growth() / (1 << 20) << " MB";
    }

    WebFixture f;
    // The shared sheet comes late: the frame names it while it is on its way.
    f.server.on("/shared.css", TestServer::Reply::text("p{color:#333}").header("Content-Type", "text/css").after(0.5));
    f.server.on("/frame", hostileHTML("<link rel=\"stylesheet\" href=\"/shared.css\"><p>框架</p>"));
    f.server.on("/p", hostileHTML("<link rel=\"stylesheet\" href=\"/shared.css\"><link rel=\"stylesheet\" "
                                  "href=\"/shared.css\"><p>外页</p><iframe src=\"/frame\"></iframe>"));
    f.load("/p");
    EXPECT_EQ(f.delegate->log.back(), "finish");
    EXPECT_EQ(f.web->pageText(), "外页");
    EXPECT_EQ(f.server.requestCountTo("/shared.css"), 1u);
    EXPECT_EQ(f.server.requestCount(), 3u);
}

// A style sheet sent a byte a second holds its page for its own deadline (10 s on the run
// loop's clock), not the 60 s of a page: then the page finishes without it.
TEST(WebViewHostilePages, ASheetThatTricklesIsLeftOutAtItsDeadline) {
    HTTPRequestOperation::setTimesOutOnManualClock(true);
    struct Off {
        ~Off() { HTTPRequestOperation::setTimesOutOnManualClock(false); }
    } off;
    WebFixture f;
    f.server.on("/slow.css", TestServer::Reply::text("p{color:#333}").header("Content-Type", "text/css").dripping(1.0));
    f.server.on("/p", hostileHTML("<link rel=\"stylesheet\" href=\"/slow.css\"><p>正文</p>"));
    f.web->loadRequest(NSURLRequest(f.server.url("/p")));
    // The page shows while its sheet trickles in.
    ASSERT_TRUE(testenv::settle(0, [&] { return f.web->request() && f.server.requestCountTo("/slow.css") == 1; }));
    auto& loop = yv::RunLoop::main();
    loop.fastForwardBy(9.5);
    loop.runUntilIdle();
    EXPECT_TRUE(f.web->isLoading());
    loop.fastForwardBy(0.6);
    EXPECT_TRUE(testenv::settle(0, [&] { return !f.web->isLoading(); }));
    f.settle();
    ASSERT_FALSE(f.delegate->log.empty());
    EXPECT_EQ(f.delegate->log.back(), "finish");
    EXPECT_EQ(f.web->pageText(), "正文");
    EXPECT_EQ(f.server.requestCountTo("/slow.css"), 1u);
}

// A page shown, laid out again when a style sheet arrives, and the helper ends on that layout (its
// limit cut to a millisecond meanwhile): the page keeps the layout it had, and its load finishes.
TEST(WebViewHostilePages, ARelayoutPastItsLimitKeepsTheLastLayout) {
    WebFixture f;
    std::string page = "<link rel=\"stylesheet\" href=\"/late.css\">";
    for (int i = 0; i < 2000; ++i) page += "<p>段落 " + std::to_string(i) + "</p>";
    f.server.on("/p", hostileHTML(page));
    f.server.on("/late.css", TestServer::Reply::text("p{color:#333}").header("Content-Type", "text/css").after(1));
    f.web->loadRequest(NSURLRequest(f.server.url("/p")));
    ASSERT_TRUE(testenv::settle(0, [&] { return f.web->request().has_value(); }));
    const double height = f.web->scrollView()->contentSize().height;
    const auto before = yv::HTMLPageProcess::shared().figures();
    HelperLimits limits({.cpuSeconds = 0.001, .cpuSecondsPerMB = 0});
    f.settle();
    ASSERT_FALSE(f.delegate->log.empty());
    EXPECT_EQ(f.delegate->log.back(), "finish");
    EXPECT_EQ(yv::HTMLPageProcess::shared().figures().helpersLost, before.helpersLost + 1);
    EXPECT_EQ(f.web->scrollView()->contentSize().height, height);
    EXPECT_NE(f.web->pageText().find("段落 1999"), std::string::npos);
}
