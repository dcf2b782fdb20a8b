// The encyclopedia article of the tour's article kind (600 KB: headings, 1,200 paragraphs with
// links, tables and 20 pictures), through the web view and the page helper with their standard
// budgets: it shows whole, each picture is fetched once, and its pictures arriving cost a few
// layouts, none of which ends the helper.
#include <gtest/gtest.h>

#include "app/tour/TourFaultServer.h"
#include "platform/graphics/HTMLPageBudget.h"
#include "platform/graphics/HTMLPageProcess.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/UIWebView.h"
#include "tests/support/KeyWindow.h"
#include "tests/support/Settle.h"
#include "tests/support/TestServer.h"

namespace {
struct FinishRecorder : NSObject, UIWebViewDelegate {
    std::vector<std::string> log;
    void webViewDidFinishLoad(UIWebView*) override { log.push_back("finish"); }
    void webViewDidFailLoadWithError(UIWebView*, const NSError& e) override {
        log.push_back("fail " + e.localizedDescription);
    }
};
}  // namespace

TEST(WebArticle, AnEncyclopediaArticleShowsWholeWithinAFewLayouts) {
    const std::string article = yv::tour::encyclopediaArticle("/pictures/");
    // As large as the article it stands for, and within the page's budget as it is.
    EXPECT_GT(article.size(), 580u * 1024);
    EXPECT_LT(article.size(), 640u * 1024);
    EXPECT_FALSE(yv::HTMLPageBudget::boundPage(article, yv::HTMLPageBudget::standard()).trimmed);

    testenv::TestServer server;
    server.on("/article", testenv::TestServer::Reply::text("<html><body>" + article + "</body></html>")
                              .header("Content-Type", "text/html; charset=utf-8"));
    const auto picture = UIImage::imageWithPixels(220, 160, std::vector<uint32_t>(220 * 160, 0xFF6A8CAFu), 1);
    const std::vector<uint8_t> png = picture->pngData();
    server.setDefaultReply(
        testenv::TestServer::Reply::text(std::string(png.begin(), png.end())).header("Content-Type", "image/png"));

    auto window = testenv::keyWindow();
    auto web = std::make_shared<UIWebView>(CGRectMake(0, 0, 320, 480));
    window->addSubview(web);
    auto recorder = std::make_shared<FinishRecorder>();
    web->setDelegate(recorder);
    const auto before = yv::HTMLPageProcess::shared().figures();
    web->loadRequest(NSURLRequest(server.url("/article")));
    testenv::settle(0, [&] { return !web->isLoading(); });
    testenv::settle();
    const auto after = yv::HTMLPageProcess::shared().figures();

    ASSERT_EQ(recorder->log, std::vector<std::string>{"finish"});
    const std::string text = web->pageText();
    EXPECT_NE(text.find("古城 Old Town"), std::string::npos);
    EXPECT_NE(text.find("全文完"), std::string::npos);
    EXPECT_NE(text.find("地方志，卷20。"), std::string::npos);
    EXPECT_GT(web->pageLinks().size(), 3600u);
    EXPECT_EQ(server.requestCount(), 1u + 20u);
    // The first layout, and one for each run of pictures that arrived together or while the one
    // before was being made (three in the runs measured; one a picture would be 21).
    EXPECT_EQ(after.helpersLost, before.helpersLost);
    EXPECT_GE(after.requests - before.requests, 2u);
    EXPECT_LE(after.requests - before.requests, 8u);
    // The pictures took their room: the page is far longer than its text alone.
    EXPECT_GT(web->scrollView()->contentSize().height, 20 * 160.0);
    RecordProperty("layouts", std::to_string(after.requests - before.requests));
}
