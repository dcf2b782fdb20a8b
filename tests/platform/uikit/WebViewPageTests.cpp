/*
 * Checks what a web view makes of a page once it has arrived: its measured heights, the user agent
 * it sends, its style sheets and pictures, its text in several encodings, its drawn pixels and
 * where its links take a tap. Pages come from the loopback server, from data and about addresses
 * or from a string with a base address. The tests let the load settle before they measure, because
 * sizes and link frames come from the finished layout. The few supported script expressions serve
 * as a way to read that layout.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/foundation/NSUserDefaults.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIGraphics.h"
#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/UITouchSimulation.h"
#include "tests/platform/uikit/WebViewTestSupport.h"
#include "tests/support/Golden.h"
#include "tests/support/TestEnvironment.h"

using testenv::TestServer;
using webtest::WebFixture;

namespace {
// A 300-point block in a body with the default 8-point margins.
const char* kFixture = R"(<html><head><title>高度</title></head>
<body><div style="height:300px">内容</div></body></html>)";

// Makes a PNG of one colour, given as alpha, red, green and blue from the high byte down, and
// returns it as a string because that is what a reply's body takes. The width is widened before
// multiplying, so the pixel count is not computed in int.
std::string pngOf(int w, int h, uint32_t argb) {
    auto png = UIImage::imageWithPixels(w, h, std::vector<uint32_t>(static_cast<size_t>(w) * h, argb), 1)->pngData();
    return std::string(png.begin(), png.end());
}
}  // namespace

// The block is 300 points high and the body's margins add 8 above and below: 300 + 16 = 316 for
// the page. Views of 43 and 200 points are shorter, so scrollHeight is 316; a view of 480 is
// taller and its own height is the answer. The body's box stays 300 throughout.
TEST(WebViewPage, HeightExpressionsComeFromTheLaidOutPage) {
    struct Case {
        double viewHeight;
        std::string scroll, offset;
    };
    // offsetHeight is the body's box; scrollHeight the whole page, at least the view's height.
    for (const Case& c : {Case{43, "316", "300"}, Case{200, "316", "300"}, Case{480, "480", "300"}}) {
        WebFixture f(c.viewHeight);
        f.server.on("/fixture", TestServer::Reply::text(kFixture).header("Content-Type", "text/html"));
        f.load("/fixture");
        EXPECT_EQ(f.web->stringByEvaluatingJavaScriptFromString("document.body.scrollHeight;"), c.scroll)
            << c.viewHeight;
        EXPECT_EQ(f.web->stringByEvaluatingJavaScriptFromString("document.body.offsetHeight;"), c.offset)
            << c.viewHeight;
        // Spaces around the expression and a missing semicolon make no difference to the answer.
        EXPECT_EQ(f.web->stringByEvaluatingJavaScriptFromString(" document.body.offsetHeight "), c.offset);
    }
    // No script engine: anything else answers "" and changes nothing.
    WebFixture f;
    f.server.on("/fixture", TestServer::Reply::text(kFixture).header("Content-Type", "text/html"));
    EXPECT_EQ(f.web->stringByEvaluatingJavaScriptFromString("document.body.scrollHeight;"), "");  // nothing loaded
    f.load("/fixture");
    // The fourth script contains a supported expression with more after it, so a match on part of
    // the text is not enough. The last one would leave the page if it ran.
    for (const char* script : {"$('.trd-qq').hide()", "document.title", "1+1", "document.body.scrollHeight + 1",
                               "window.location.href = 'http://example.com/'"})
        EXPECT_EQ(f.web->stringByEvaluatingJavaScriptFromString(script), "") << script;
    EXPECT_EQ(f.paths(), (std::vector<std::string>{"/fixture"}));
    EXPECT_EQ(f.web->pageTitle(), "高度");
}

TEST(WebViewPage, TheUserAgentIsTheRegisteredOneOrTheWebViewsOwn) {
    {
        // This fixture has a scope of its own, so it is gone before the defaults below are
        // registered, and it shows the user agent used when none is registered.
        WebFixture f;
        f.server.on("/p", TestServer::Reply::text("<img src=\"/i.png\">").header("Content-Type", "text/html"));
        f.load("/p");
        EXPECT_EQ(UIWebView::defaultUserAgent(), "Mozilla/5.0 (iPhone; CPU iPhone OS 8_1) Mobile");
        EXPECT_EQ(f.server.requestsTo("/p").at(0).header("User-Agent"), UIWebView::defaultUserAgent());
        EXPECT_EQ(f.server.requestsTo("/p").at(0).header("Accept-Language"), "zh-cn");
        EXPECT_EQ(f.web->stringByEvaluatingJavaScriptFromString("navigator.userAgent"), UIWebView::defaultUserAgent());
    }
    // Registered before the web view is made: pages and pictures carry it.
    NSUserDefaults::standardUserDefaults().registerDefaults({{"UserAgent", "WebAgent/1.0 YovenaApp"}});
    WebFixture f;
    f.server.on("/p", TestServer::Reply::text("<img src=\"/i.png\">").header("Content-Type", "text/html"));
    f.server.on("/i.png", TestServer::Reply::text(pngOf(2, 2, 0xFF00FF00)).header("Content-Type", "image/png"));
    f.load("/p");
    EXPECT_EQ(f.server.requestsTo("/p").at(0).header("User-Agent"), "WebAgent/1.0 YovenaApp");
    EXPECT_EQ(f.server.requestsTo("/i.png").at(0).header("User-Agent"), "WebAgent/1.0 YovenaApp");
    EXPECT_EQ(f.web->stringByEvaluatingJavaScriptFromString("navigator.userAgent;"), "WebAgent/1.0 YovenaApp");
}

// Loads a page with a style sheet, a picture that arrives and one that is not served. The log has
// a single start and finish: the files a page draws on are not navigations, and a missing picture
// does not fail the page.
TEST(WebViewPage, StyleSheetsPicturesAndTheScrollView) {
    WebFixture f(200);
    f.server.on("/p", TestServer::Reply::text(R"(<html><head><link rel="stylesheet" href="/s.css"></head>
<body><img src="/i.png"><div class="tall">x</div><img src="/broken.png" width="10" height="10"></body></html>)")
                          .header("Content-Type", "text/html"));
    // Without body margins the page is exactly as tall as the body, so offsetHeight and the
    // content height agree at 540. Block pictures stack by their own heights, with no line of text
    // around them to add to the sum.
    f.server.on("/s.css", TestServer::Reply::text("body { margin: 0 } img { display: block } .tall { height: 500px }")
                              .header("Content-Type", "text/css"));
    f.server.on("/i.png", TestServer::Reply::text(pngOf(40, 30, 0xFF2080FF)).header("Content-Type", "image/png"));
    f.load("/p");
    EXPECT_EQ(f.delegate->log, (std::vector<std::string>{"should other /p", "start", "finish"}));
    // 30 (the picture) + 500 + 10 (the broken picture keeps its attributes' room).
    EXPECT_EQ(f.web->stringByEvaluatingJavaScriptFromString("document.body.offsetHeight"), "540");
    auto scroll = f.web->scrollView();
    EXPECT_EQ(scroll->contentSize().height, 540);
    EXPECT_EQ(scroll->frame(), f.web->bounds());
    scroll->scrollEnabled = false;  // as the web cards do
    EXPECT_EQ(f.web->recursiveDescription().find("UIScrollView") != std::string::npos, true);
}

// Loads several kinds of content into one web view in turn, each replacing the last, so every
// check reads the page just settled.
TEST(WebViewPage, TextDataAndOtherEncodings) {
    WebFixture f;
    // A page in GB18030 that says so only in its meta element.
    const std::string gb = "<html><head><meta charset=\"gbk\"></head><body>\xC4\xE3\xBA\xC3</body></html>";  // 你好
    // The header names no charset, so the bytes can be read correctly only through the meta
    // element: C4 E3 is 你 and BA C3 is 好.
    f.server.on("/gb", TestServer::Reply::text(gb).header("Content-Type", "text/html"));
    f.load("/gb");
    EXPECT_EQ(f.web->pageText(), "你好");
    // As text/plain the tags are part of the text and must show as they were sent.
    f.server.on("/t", TestServer::Reply::text("<b>not bold</b>").header("Content-Type", "text/plain"));
    f.load("/t");
    EXPECT_EQ(f.web->pageText(), "<b>not bold</b>");
    // The address carries the page itself: the percent escapes are undone to bytes first, and
    // those are then read as UTF-8, three bytes to each character.
    f.web->loadRequest(NSURLRequest("data:text/html;charset=utf-8,%3Cp%3E%E6%95%B0%E6%8D%AE%3C%2Fp%3E"));
    f.settle();
    EXPECT_EQ(f.web->pageText(), "数据");
    // The base's trailing slash matters: "rel" against /dir/ gives /dir/rel, while against /dir it
    // would give /rel.
    f.web->loadHTMLStringBaseURL("<p>文本 <a href=\"rel\">相对</a></p>", f.server.url("/dir/"));
    f.settle();
    EXPECT_EQ(f.web->pageText(), "文本 相对");
    ASSERT_EQ(f.web->linkFrames().size(), 1u);
    EXPECT_EQ(f.web->linkFrames()[0].first, f.server.url("/dir/rel"));
    f.web->loadRequest(NSURLRequest("about:blank"));
    f.settle();
    EXPECT_EQ(f.web->pageText(), "");
    EXPECT_EQ(f.delegate->log.back(), "finish");
}

// Compares a drawn page with a stored picture. The text wraps around a floated image, so the
// frame's width, the font sizes and the margins all decide the result; changing one of them calls
// for a new stored picture.
TEST(WebViewPage, RenderedPageGolden) {
    WebFixture f(180);
    f.web->setFrame(CGRectMake(0, 0, 200, 180));
    f.server.on("/article", TestServer::Reply::text(R"(<html><head><style>
body { margin: 10px; font-size: 15px; color: #333 }
h1 { font-size: 20px; margin: 0 0 6px 0; color: #0c82da }
img { float: right; margin: 0 0 4px 6px; border: 1px solid #999 }
</style></head><body><h1>悠维日刊</h1>
<img src="/pic.png" width="48" height="36">
<p>城市里的春天来得很早，街边的树已经发芽了。<a href="/more">阅读全文</a></p></body></html>)")
                                .header("Content-Type", "text/html; charset=utf-8"));
    std::vector<uint32_t> px(48 * 36);
    // A checkerboard with cells 8 wide and 6 high: at (0, 0) the sum is 0 and the pixel yellow, at
    // (8, 0) it is 1 and the pixel green. The picture has the size its attributes give, so a shift
    // or a stretch would show in the cells.
    for (int y = 0; y < 36; ++y)
        for (int x = 0; x < 48; ++x) px[y * 48 + x] = (x / 8 + y / 6) % 2 ? 0xFF40A040 : 0xFFE0C040;
    auto png = UIImage::imageWithPixels(48, 36, px, 1)->pngData();
    f.server.on("/pic.png",
                TestServer::Reply::text(std::string(png.begin(), png.end())).header("Content-Type", "image/png"));
    f.load("/article");
    auto canvas = yv::UIRender::renderView(*f.web, 2);
    // The comparison answers with an empty string when the pictures match, and the text it gives
    // otherwise becomes the failure's message.
    EXPECT_EQ(testenv::compareWithGolden(*canvas, "platform/uikit", "article_page"), "");
}

namespace {
// Where a click lands on a page: the links it follows, "" for none.
std::string linkFollowedByATapAt(WebFixture& f, CGPoint page) {
    // A followed link is recognised by the delegate being asked once more, whether or not it then
    // allows the navigation. Comparing counts keeps a tap that hits nothing from reporting the
    // address of an earlier one.
    const size_t asked = f.delegate->asked.size();
    const CGPoint p = f.web->convertPointToView(page, nullptr);
    yv::UITouchSimulation::tap(p);
    f.settle();
    return f.delegate->asked.size() > asked ? f.delegate->shortURL(f.delegate->asked.back().URL) : "";
}
}  // namespace

// A link laid out as a block (an account's box on the account library's login page) is clicked
// anywhere in its border box, its padding included; a link in a line of text only on its words.
// Each link tells the text it shows.
TEST(WebViewPage, ABlockLinkTakesAClickAnywhereInItsBox) {
    WebFixture f;
    // Allows just the page itself. A tapped link is still asked about and recorded, but refused,
    // so the same page stays and the frames measured below hold for every case.
    f.delegate->decide = [&f](const NSURLRequest& r) { return r.URL == f.server.baseURL() + "/"; };
    f.web->loadHTMLStringBaseURL(R"(<html><body style="margin:0">
<a href="/account" style="display:block;padding:12px;margin:8px 0;background:#fff">小悠同学</a>
<p style="margin:0">前面的字 <a href="/inline">链接</a> 后面的字</p></body></html>)",
                                 f.server.baseURL() + "/");
    f.settle();
    const auto links = f.web->pageLinks();
    ASSERT_EQ(links.size(), 2u);
    EXPECT_EQ(links[0].text, "小悠同学");
    EXPECT_EQ(links[1].text, "链接");
    const CGRect box = links[0].frame;
    EXPECT_EQ(box.size.width, 320) << "the whole width of the block";
    struct Case {
        const char* where;
        // The offsets follow the style: 3 points below the top edge is inside the 12 points of
        // padding, and 6 points above it is inside the 8 points of margin, still on the page but
        // outside the box.
        CGPoint at;
        const char* follows;
    } cases[] = {
        {"the words", {20, CGRectGetMidY(box)}, "/account"},
        {"the middle of the box, past the words", {CGRectGetMidX(box) + 80, CGRectGetMidY(box)}, "/account"},
        {"the padding's top", {CGRectGetMidX(box), CGRectGetMinY(box) + 3}, "/account"},
        {"the margin above it", {CGRectGetMidX(box), CGRectGetMinY(box) - 6}, ""},
        {"the inline link's words", {CGRectGetMidX(links[1].frame), CGRectGetMidY(links[1].frame)}, "/inline"},
        {"beside the inline link", {CGRectGetMaxX(links[1].frame) + 30, CGRectGetMidY(links[1].frame)}, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(linkFollowedByATapAt(f, c.at), c.follows) << c.where;
}
