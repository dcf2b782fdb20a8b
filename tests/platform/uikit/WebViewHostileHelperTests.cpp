// Answers of a page helper a page has taken over, through the real boundary: the web view's pages
// are laid out by a stand-in helper (helper/HostilePageHelper.cpp) that answers each hostile page
// with a hostile snapshot of its shape. Each fails its own page with the reason of a page that
// cannot be shown, the page shown before stays and the next page shows (a fresh helper), within
// 200 MB above the memory in use before it; the main thread keeps turning meanwhile (a task
// posted to it never waits near the hang guard: the answers are read and checked on the page
// process's own thread).
#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/RunLoop.h"
#include "platform/graphics/HTMLDocument.h"
#include "platform/graphics/HTMLPageProcess.h"
#include "platform/net/NSURLError.h"
#include "tests/platform/uikit/WebViewTestSupport.h"
#include "tests/support/HostileAnswers.h"
#include "tests/support/TestEnvironment.h"

using testenv::TestServer;
using webtest::WebFixture;

namespace {
TestServer::Reply helperPage(std::string body) {
    return TestServer::Reply::text(std::move(body)).header("Content-Type", "text/html; charset=utf-8");
}

struct FailureRecorder : webtest::RecordingDelegate {
    using RecordingDelegate::RecordingDelegate;
    std::string description;
    void webViewDidFailLoadWithError(UIWebView* w, const NSError& e) override {
        description = e.localizedDescription;
        RecordingDelegate::webViewDidFailLoadWithError(w, e);
    }
};

// The stand-in helper for one test, yv-page-helper again after it. An answer that stops is ended
// by the helper's wall-clock limit, cut here to a few seconds.
struct HostileHelper {
    HostileHelper() {
        auto& process = yv::HTMLPageProcess::shared();
        process.setHelperProgram(testenv::buildPath("tests/platform/uikit/uikit_hostile_page_helper"));
        process.setLimits({.wallTimesCPU = 0, .wallSeconds = 3});
    }
    ~HostileHelper() {
        auto& process = yv::HTMLPageProcess::shared();
        process.setHelperProgram("");
        process.setLimits({});
    }
};

constexpr uint64_t kHostileAnswerMemoryBudget = 200ull << 20;
// No step of the main run loop may come near this: a hang guard only.
constexpr double kLongestStepSeconds = 3;

struct Shape {
    const char* shape;
    bool shows;  // a snapshot within every cap: the page shows (its drawing is bounded)
};

// Loads a page before, the hostile one, and a page after, for each shape.
void expectEachFailsAlone(const std::vector<Shape>& cases) {
    HostileHelper helper;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shape);
        WebFixture f;
        auto recorder = std::make_shared<FailureRecorder>(f.server.baseURL());
        f.delegate = recorder;
        f.web->setDelegate(recorder);
        f.server.on("/before", helperPage("<p>之前的页面</p>"));
        f.server.on("/hostile", helperPage(std::string("<p>hostile-shape:") + c.shape + ";</p>"));
        f.server.on("/after", helperPage("<p>之后的页面</p>"));
        f.load("/before");
        ASSERT_EQ(f.web->pageText(), "之前的页面");
        recorder->log.clear();
        const auto lostBefore = yv::HTMLPageProcess::shared().figures().helpersLost;

        // What earlier cases freed goes back to the system first: each case's peak is its own.
        malloc_trim(0);
        testenv::PeakMemory memory;
        memory.reset();
        f.web->loadRequest(NSURLRequest(f.server.url("/hostile")));
        // How long the main thread takes to run a task posted to it, while the answer is read,
        // checked and refused: a probe posts one every 20 ms (until told to stop) and each
        // measures its own wait.
        double longest = 0;
        std::mutex probeLock;
        std::condition_variable probeStop;
        bool stopping = false;
        std::thread probe([&] {
            std::unique_lock lk(probeLock);
            while (!probeStop.wait_for(lk, std::chrono::milliseconds(20), [&] { return stopping; })) {
                const auto posted = std::chrono::steady_clock::now();
                yv::RunLoop::main().post([posted, &longest] {
                    const auto waited = std::chrono::steady_clock::now() - posted;
                    longest = std::max(longest, std::chrono::duration<double>(waited).count());
                });
            }
        });
        yv::RunLoop::main().runUntil([&] { return !f.web->isLoading(); }, 60);
        {
            std::lock_guard lk(probeLock);
            stopping = true;
        }
        probeStop.notify_all();
        probe.join();
        yv::RunLoop::main().runUntilIdle();
        f.settle();
        const uint64_t growth = memory.growth();

        ASSERT_FALSE(recorder->log.empty());
        if (c.shows) {
            EXPECT_EQ(recorder->log.back(), "finish");
            EXPECT_EQ(f.web->pageText(), "恶意");
        } else {
            EXPECT_EQ(recorder->log.back(), "fail NSURLErrorDomain " + std::to_string(NSURLErrorCannotParseResponse));
            EXPECT_EQ(recorder->description, yv::HTMLDocument::kTooComplex);
            EXPECT_EQ(f.web->pageText(), "之前的页面");
            // The helper that answered so is not trusted with another page.
            EXPECT_GT(yv::HTMLPageProcess::shared().figures().helpersLost, lostBefore);
        }
        EXPECT_LT(growth, testenv::PeakMemory::budget(kHostileAnswerMemoryBudget)) << (growth >> 20) << " MB";
        EXPECT_LT(longest, kLongestStepSeconds);
        ::testing::Test::RecordProperty(std::string("longest wait of the main thread, ms: ") + c.shape,
                                        std::to_string(static_cast<int>(longest * 1000)));

        f.load("/after");
        EXPECT_EQ(f.web->pageText(), "之后的页面");
        ::testing::Test::RecordProperty(std::string("MB above idle at the peak: ") + c.shape,
                                        std::to_string(growth >> 20));
    }
}
}  // namespace

// Answers past a cap or out of range, each refused before anything is made of its counts.
TEST(WebViewHostileHelper, AnswersPastTheirCapsFailTheirPageAlone) {
    expectEachFailsAlone({
        {"empty-strings-64m", false},  // 256 MiB of empty strings: past the answer's bytes
        {"empty-strings-11m", false},  // 11 M empty strings within them: past the strings' count
        {"links-1m", false},           // past the links' count
        {"items-1m", false},           // past the items' count
        {"saves-400k", false},         // 400,000 saves open at once: past the saves' depth
        {"text-64mb", false},          // one text of 64 MB: past the answer's bytes
        {"title-9mb", false},          // one string past a string's bytes
        {"content-1e308", false},      // a content size out of range
        {"height-nan", false},         // a height that is not a number
        {"link-infinite", false},      // a link's box of infinite width
        {"item-nan", false},           // a rectangle at NaN
        {"font-huge", false},          // a text of a million points
        {"resources-1m", false},       // past the resources' count
        {"flag-7", false},             // a flag that is neither 0 nor 1
        {"version-other", false},      // another format's version
        {"rects-400k", true},          // 400,000 rectangles over the whole page: within the caps, shows
    });
}

// Answers that stop, lie about their length or never end.
TEST(WebViewHostileHelper, AnswersThatStopLieOrNeverEndFailTheirPageAlone) {
    expectEachFailsAlone({
        {"stops", false},                // half an answer, then silence: the helper's wall-clock limit
        {"longer-than-it-says", false},  // more bytes than its length word says
        {"says-4gib", false},            // a length word of 4 GiB
        {"never-ends", false},           // bytes without end
    });
}
