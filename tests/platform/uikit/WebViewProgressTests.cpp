#include <gtest/gtest.h>

#include "platform/uikit/WebViewProgress.h"
#include "tests/platform/uikit/WebViewTestSupport.h"
#include "tests/support/TestEnvironment.h"

using testenv::TestServer;
using webtest::WebFixture;

namespace {
class ProgressLog : public yv::WebViewProgressDelegate {
public:
    void webViewProgressUpdateProgress(yv::WebViewProgress*, float progress) override { values.push_back(progress); }
    std::vector<float> values;
};

struct TrackedFixture : WebFixture {
    std::shared_ptr<yv::WebViewProgress> tracker = std::make_shared<yv::WebViewProgress>();
    std::shared_ptr<ProgressLog> progress = std::make_shared<ProgressLog>();
    TrackedFixture() {
        web->setDelegate(tracker);
        tracker->setWebViewProxyDelegate(delegate);
        tracker->setProgressDelegate(progress);
        server.on("/p", TestServer::Reply::text(R"(<link rel="stylesheet" href="/s.css"><img src="/a.png">
<img src="/b.png"><iframe src="/f"></iframe>)")
                            .header("Content-Type", "text/html"));
        server.on("/s.css", TestServer::Reply::text("p{}").header("Content-Type", "text/css"));
        server.on("/f", TestServer::Reply::text("<img src=\"/c.png\">").header("Content-Type", "text/html"));
        server.on("/missing", TestServer::Reply::text("no", 404));
    }
};

void expectOneLoad(const std::vector<float>& v) {
    ASSERT_GE(v.size(), 2u);
    EXPECT_EQ(v.front(), 0.0f);
    EXPECT_EQ(v.back(), 1.0f);
    for (size_t i = 1; i < v.size(); ++i) EXPECT_GT(v[i], v[i - 1]) << "value " << i;
}
}  // namespace

TEST(WebViewProgress, ZeroAtTheStartOneAtTheEndNeverBackwards) {
    TrackedFixture f;
    f.load("/p");
    expectOneLoad(f.progress->values);
    EXPECT_GE(f.progress->values.size(), 4u);  // values in between as the parts arrive
    EXPECT_EQ(f.tracker->progress(), 1.0f);
    // Every delegate call reached the screen's delegate, frames included.
    EXPECT_EQ(f.delegate->log, (std::vector<std::string>{"should other /p", "start", "should other /f frame", "start",
                                                         "finish", "finish"}));
    // A second load starts again at 0.
    f.progress->values.clear();
    f.web->reload();
    f.settle();
    expectOneLoad(f.progress->values);
}

TEST(WebViewProgress, FailuresAndRefusals) {
    TrackedFixture f;
    f.load("/missing");
    EXPECT_EQ(f.progress->values, (std::vector<float>{0.0f}));  // no 1 for a failed load
    EXPECT_EQ(f.delegate->log.back(), "fail NSURLErrorDomain -1011");
    // The screen's answer decides: a refused page reports nothing.
    f.progress->values.clear();
    f.delegate->decide = [](const NSURLRequest&) { return false; };
    f.load("/p");
    EXPECT_TRUE(f.progress->values.empty());
    EXPECT_TRUE(f.server.requestsTo("/p").empty());
    // Without a screen delegate every load is allowed; without a progress delegate nothing breaks.
    f.tracker->setWebViewProxyDelegate(nullptr);
    f.tracker->setProgressDelegate(nullptr);
    f.load("/p");
    EXPECT_EQ(f.server.requestsTo("/p").size(), 1u);
    EXPECT_EQ(f.tracker->progress(), 1.0f);
}

TEST(WebViewProgress, DelegatesAreHeldWeakly) {
    TrackedFixture f;
    std::weak_ptr<ProgressLog> weak = f.progress;
    f.progress.reset();
    EXPECT_TRUE(weak.expired());
    f.load("/p");
    EXPECT_FALSE(f.web->isLoading());
}
