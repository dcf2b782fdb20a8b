#include <gtest/gtest.h>

#include "platform/graphics/Canvas.h"
#include "platform/graphics/HTMLDocument.h"
#include "platform/graphics/TextLayout.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIImage.h"

namespace {
yv::HTMLDocumentHost host(std::vector<std::string>* needed = nullptr) {
    yv::HTMLDocumentHost h;
    h.resolveURL = [](const std::string& r, const std::string& base) {
        return r.find("://") != std::string::npos ? r : base.substr(0, base.rfind('/') + 1) + r;
    };
    if (needed) h.resourceNeeded = [needed](yv::HTMLResourceKind, const std::string& url) { needed->push_back(url); };
    return h;
}
}  // namespace

TEST(HTMLDocument, ResourcesAreReportedOnceInOrderAndHandedIn) {
    std::vector<std::string> needed;
    yv::HTMLDocument doc(R"HTML(<link rel="stylesheet" href="s.css"><img src="a.png"><img src="a.png">
<iframe src="f.html"></iframe><div style="background-image:url(bg.png)">x</div>)HTML",
                         "http://h/dir/page.html", host(&needed));
    doc.layout(320);
    // Style sheets and frames as the markup is read, then the pictures.
    EXPECT_EQ(needed, (std::vector<std::string>{"http://h/dir/s.css", "http://h/dir/f.html", "http://h/dir/a.png",
                                                "http://h/dir/bg.png"}));
    // A style sheet rebuilds the page; a picture takes its size.
    doc.setStyleSheet("http://h/dir/s.css", "img { display: block }");
    doc.setImage("http://h/dir/a.png", UIImage::imageWithPixels(50, 40, std::vector<uint32_t>(2000, 0xFF000000u), 1));
    double height = doc.layout(320);
    EXPECT_GE(height, 8 + 40 + 40 + 150);
    EXPECT_EQ(needed.size(), 4u);  // nothing reported twice after the rebuild
    ASSERT_EQ(doc.frames().size(), 1u);
    EXPECT_EQ(doc.frames()[0].url, "http://h/dir/f.html");
    EXPECT_EQ(doc.frames()[0].frame.size.width, 300);
}

TEST(HTMLDocument, APictureThatArrivesTakesItsRoom) {
    yv::HTMLDocument doc("<body style=\"margin:0\"><img src=\"p.png\" style=\"display:block\"><p>x</p></body>",
                         "http://h/", host());
    double before = doc.layout(320);
    doc.setImage("http://h/p.png", UIImage::imageWithPixels(10, 80, std::vector<uint32_t>(800, 0xFF000000u), 1));
    EXPECT_EQ(doc.layout(320), before + 80);
}

TEST(HTMLDocument, ChineseTextBreaksBetweenCharactersAndKeepsPunctuation) {
    // Ten characters of 16 points fit a 160-point line: the comma that would start the second
    // line stays with the character before it, which moves down with it.
    yv::HTMLDocument doc("<body style=\"margin:0;font-size:16px\">一二三四五六七八九十，十一十二</body>", "http://h/",
                         host());
    doc.layout(160);
    yv::HTMLDocument one("<body style=\"margin:0;font-size:16px\">一二三四五六七八九</body>", "http://h/", host());
    one.layout(160);
    EXPECT_EQ(doc.contentSize().height, 2 * one.contentSize().height);
    EXPECT_EQ(doc.text(), "一二三四五六七八九十，十一十二");
}

TEST(HTMLDocument, LinksTextAndHeights) {
    yv::HTMLDocument doc(R"(<html><head><title>题</title><script>var x = "<p>hidden</p>";</script></head>
<body><h1>标题</h1><p>前 <a href="next.html">链接</a> 后</p><ul><li>一</li><li>二</li></ul></body></html>)",
                         "http://h/a/b.html", host());
    doc.setViewportSize({320, 100});
    doc.layout(320);
    EXPECT_EQ(doc.title(), "题");
    EXPECT_EQ(doc.text(), "标题\n前 链接 后\n一\n二");
    auto links = doc.links();
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(links[0].href, "http://h/a/next.html");
    CGPoint inside{CGRectGetMidX(links[0].frame), CGRectGetMidY(links[0].frame)};
    EXPECT_EQ(doc.linkAtPoint(inside), "http://h/a/next.html");
    EXPECT_EQ(doc.linkAtPoint({1, 1}), std::nullopt);
    EXPECT_GT(doc.bodyOffsetHeight(), 0);
    EXPECT_EQ(doc.bodyScrollHeight(), doc.contentSize().height);  // taller than the 100-point view
}

namespace {
// Pixels with ink in a canvas.
int inkedPixels(const yv::CairoCanvas& c) {
    int ink = 0;
    for (int y = 0; y < c.pixelHeight(); ++y)
        for (int x = 0; x < c.pixelWidth(); ++x) ink += (c.pixelData()[y * c.pixelStride() / 4 + x] >> 24) > 0;
    return ink;
}
}  // namespace

// What a Chinese page writes is drawn, in a page as in a label: symbols the bundled font maps
// to an empty outline ("℃", the third-tone vowels of pinyin) come from the fallback font, and a
// character outside both fonts is drawn as a box of its code, never as nothing.
TEST(HTMLDocument, EverySymbolOfAChinesePageHasInk) {
    const char* symbols[] = {"℃", "℉",  "㎡", "№",  "①",  "※",  "Ⅴ",  "∼",  "ǎ",  "ǐ",  "ǒ",  "ǔ",
                             "ǚ", "ˊ",  "，", "。", "！", "？", "（", "）", "：", "；", "、", "“",
                             "”", "《", "》", "【", "】", "～", "·",  "—",  "…",  "𠀀"};
    for (const char* s : symbols) {
        SCOPED_TRACE(s);
        yv::HTMLDocument doc(std::string("<body style=\"margin:0;font-size:20px;color:#000\">") + s + "</body>",
                             "http://h/", host());
        doc.layout(100);
        EXPECT_EQ(doc.text(), s);
        yv::CairoCanvas page(100, 40, 1);
        doc.paint(page, {{0, 0}, {100, 40}});
        EXPECT_GT(inkedPixels(page), 5);

        yv::TextStyle style;
        style.font = UIFont::systemFontOfSize(20);
        yv::CairoCanvas label(100, 40, 1);
        label.drawText({{s, nullptr, nullptr}}, {{0, 0}, {100, 40}}, style);
        EXPECT_GT(inkedPixels(label), 5);
    }
    // In running text the symbol keeps its place: the weather line is as wide as its parts.
    yv::TextStyle style;
    style.font = UIFont::systemFontOfSize(16);
    const double whole = yv::TextLayout::boundingSize("气温15℃~24℃", style, {}).width;
    double parts = 0;
    for (const char* part : {"气温15", "℃", "~24", "℃"}) parts += yv::TextLayout::boundingSize(part, style, {}).width;
    EXPECT_NEAR(whole, parts, 0.5);
}
