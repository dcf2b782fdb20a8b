// The rich-text views: the shared height rule, the encyclopedia summary (text choice, clipping,
// colour, the area kept for the picture, the height reported after drawing), and the markup page
// (column layout, pictures placed in their reserved spaces from the application, the picture
// cache or a placeholder while downloading). Golden: a page with a picture.
#include <gtest/gtest.h>

#include <optional>

#include "TMCommon/TMDownload/RemoteImageManager.h"
#include "Yovenaiphone/data/NSStringClip.h"
#include "Yovenaiphone/data/models/YVQANewContainerObject.h"
#include "Yovenaiphone/widgets/CTColumnView.h"
#include "Yovenaiphone/widgets/CTView.h"
#include "Yovenaiphone/widgets/MarkupParser.h"
#include "Yovenaiphone/widgets/YVCoreTextView.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/CTFramesetter.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIGraphics.h"
#include "platform/uikit/UIWindow.h"
#include "tests/support/Golden.h"
#include "tests/support/Settle.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestServer.h"

namespace {
// The named picture as a PNG file's bytes; none when the resources lack it.
std::optional<std::string> pngOfPicture(const std::string& name) {
    auto picture = UIImage::imageNamed(name);
    if (!picture) return std::nullopt;
    const auto bytes = picture->pngData();
    return std::string(bytes.begin(), bytes.end());
}

const bool richTextResetsRegistered = [] {
    testenv::addPerTestReset([] {
        UIApplication::resetForTesting();
        yv::RemoteImageManager::resetSharedManagerForTesting();
    });
    return true;
}();

std::shared_ptr<UIWindow> keyWindow() {
    auto w = std::make_shared<UIWindow>();
    w->setBackgroundColor(UIColor::whiteColor());
    w->makeKeyAndVisible();
    return w;
}

std::shared_ptr<YVQAReplyObject> reply(std::optional<std::string> content,
                                       std::vector<std::optional<std::string>> paragraphs,
                                       std::vector<std::string> images = {}) {
    auto r = std::make_shared<YVQAReplyObject>();
    r->content = std::move(content);
    for (auto& p : paragraphs) {
        auto para = std::make_shared<YVQABaikeParagraph>();
        para->content = std::move(p);
        r->paragraph.push_back(para);
    }
    r->image = std::move(images);
    return r;
}

class HeightListener : public NSObject, public YVCoreTextViewDelegate {
public:
    std::vector<std::pair<double, int64_t>> heard;
    void resizeContentViewTextLength(double height, int64_t length) override { heard.emplace_back(height, length); }
};

// The column's pictures as "rect" texts.
std::vector<std::string> pictureRects(const CTColumnView& column) {
    std::vector<std::string> r;
    for (const auto& p : column.images) r.push_back(p.rect);
    return r;
}
}  // namespace

TEST(RichTextHeight, IsTheLastLinesBottomInATallBox) {
    NSTextAttributes a;
    a.font = UIFont::fontWithName("Helvetica", 16.5);
    NSParagraphStyle style;
    style.lineSpacing = 8;
    a.paragraphStyle = style;
    const NSAttributedString one("一行", a);
    const NSAttributedString many(std::string(40, 'x') + " " + std::string(40, 'y') + " " + std::string(40, 'z'), a);
    EXPECT_EQ(yv::richTextHeight(NSAttributedString(), 300), 0);
    const int64_t h1 = yv::richTextHeight(one, 300);
    const int64_t h3 = yv::richTextHeight(many, 300);
    EXPECT_GT(h1, 10);
    EXPECT_LT(h1, 30);
    // Each further line adds a line and the spacing.
    EXPECT_GT(h3, 2 * h1 + 16 - 3);
    // The rule itself, from a frame laid out in the same box.
    auto frame = CTFramesetter::createWithAttributedString(many)->createFrame({0, 0}, CGRectMake(0, 0, 300, 10000));
    double ascent = 0, descent = 0;
    frame->lines().back().typographicBounds(&ascent, &descent, nullptr);
    EXPECT_EQ(h3, 10001 - static_cast<int64_t>(frame->lineOrigins().back().y) + static_cast<int64_t>(descent));
    EXPECT_EQ(CTView::getAttributedStringHeightWithStringWidthValue(many, 300), h3);
    EXPECT_EQ(YVCoreTextView::getAttributedStringHeightWithStringWidthValue(many, 300), h3);
}

TEST(CoreTextView, ChoosesTheSummaryText) {
    const std::string long201(201, 'a');
    struct Case {
        const char* name;
        bool paragraphMode;
        std::shared_ptr<YVQAReplyObject> reply;
        std::string text;
    } cases[] = {
        {"content", false, reply("西湖位于杭州。", {"段落"}), "西湖位于杭州。"},
        {"no content", false, reply(std::nullopt, {}), "该词条暂无摘要内容"},
        {"empty content", false, reply("", {}), "该词条暂无摘要内容"},
        {"first paragraph", true, reply("摘要", {"第一段", "第二段"}), "第一段"},
        {"no paragraphs", true, reply("摘要", {}), "该词条暂无摘要内容"},
        {"empty paragraph falls back", true, reply("摘要", {""}), "摘要"},
        {"unset paragraph, empty content", true, reply("", {std::nullopt}), ""},
        {"unset paragraph, no content", true, reply(std::nullopt, {std::nullopt}), "该词条暂无摘要内容"},
        {"clipped at 200", false, reply(long201, {}), clipStringWithLength(long201, 200)->string},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        YVCoreTextView view(CGRectMake(0, 0, 290, 200));
        view.setBBaikePara(c.paragraphMode);
        view.update(*c.reply);
        ASSERT_TRUE(view.baikeString);
        EXPECT_EQ(view.baikeString->string(), c.text);
    }
}

TEST(CoreTextView, StylesTheTextGreyOrInItsColour) {
    YVCoreTextView view(CGRectMake(0, 0, 290, 200));
    EXPECT_TRUE(sameColor(view.backgroundColor(), UIColor::yellowColor()));
    view.update(*reply("摘要", {}, {"pic1", "pic2"}));
    auto a = view.baikeString->attributesAtIndex(0);
    EXPECT_TRUE(sameColor(a.foregroundColor, UIColor::colorWithRed(0x66 / 255.0, 0x66 / 255.0, 0x66 / 255.0)));
    EXPECT_EQ(a.font->fontName(), "Helvetica");
    EXPECT_DOUBLE_EQ(a.font->pointSize(), 16.5);
    ASSERT_TRUE(a.paragraphStyle);
    EXPECT_DOUBLE_EQ(a.paragraphStyle->lineSpacing, 8);
    EXPECT_EQ(view.imgName, "pic1");
    view.setTextColor(UIColor::blueColor());
    view.update(*reply("摘要", {}));
    EXPECT_TRUE(sameColor(view.baikeString->attributesAtIndex(0).foregroundColor, UIColor::blueColor()));
}

TEST(CoreTextView, KeepsAreaForThePictureAndReportsTheHeightBeforeDrawing) {
    auto window = keyWindow();
    auto view = std::make_shared<YVCoreTextView>(CGRectMake(15, 80, 290, 300));
    auto listener = std::make_shared<HeightListener>();
    view->setDelegate(listener);
    window->addSubview(view);
    const std::string text60(60, 'w');
    view->update(*reply(text60, {}));
    // Without a picture the text fills the whole width: nothing is excluded.
    EXPECT_TRUE(CGRectIsEmpty(view->excludedArea()));
    // The height is known as soon as the text is, and drawing reports nothing more: the card
    // sizes itself before its first picture.
    ASSERT_EQ(listener->heard.size(), 1u);
    EXPECT_GT(listener->heard[0].first, 0);
    EXPECT_EQ(listener->heard[0].second, 60);
    EXPECT_DOUBLE_EQ(view->textHeight, listener->heard[0].first);
    ASSERT_TRUE(yv::UIRender::renderScreen(1));
    EXPECT_EQ(listener->heard.size(), 1u);

    // The picture: its button at the top right, the placeholder first.
    testenv::TestServer server;
    // The dotted line as a server sends it: a PNG file.
    const auto png = pngOfPicture("dottedline");
    ASSERT_TRUE(png);
    server.on("/baike/line.png", testenv::TestServer::Reply::text(*png).header("Content-Type", "image/png"));
    const double bottom = view->loadButtonImgView(server.url("/baike/line.png"));
    EXPECT_DOUBLE_EQ(bottom, 137);
    ASSERT_TRUE(view->imgBtn);
    EXPECT_EQ(view->imgBtn->frame(), CGRectMake(155, 2, 135, 135));
    EXPECT_FALSE(view->imgBtn->isUserInteractionEnabled());
    EXPECT_EQ(view->excludedArea(), CGRectMake(155, view->getHeight() - 135 + 95, 135, 135));

    // The picture (280 × 4) arrives and the button fits it against x 290; with 60 characters or
    // fewer the area kept free starts at the text's height.
    ASSERT_TRUE(testenv::settle(0, [&] { return view->imageRect.size.height < 20; }));
    EXPECT_EQ(NSStringFromCGRect(view->imgBtn->frame()), "{{155, 2}, {135, 1.92857}}");
    EXPECT_EQ(NSStringFromCGRect(view->imageRect),
              NSStringFromCGRect(CGRectMake(155, view->getHeight(), 135, 135.0 * 4 / 280 + 8)));
    const size_t heardBefore = listener->heard.size();
    view->update(*reply(std::string(61, 'w'), {}));
    view->downloadImgFinishWithWidthHeight(100, 80);
    EXPECT_EQ(view->imageRect, CGRectMake(190, view->getHeight() - 80 + 75, 100, 88));
    // The new text and the picture's new place are each laid out and reported at once.
    EXPECT_EQ(listener->heard.size(), heardBefore + 2);
    ASSERT_TRUE(yv::UIRender::renderScreen(1));
    EXPECT_EQ(listener->heard.size(), heardBefore + 2);

    view->resetObject();
    EXPECT_EQ(view->imageRect, CGRectMake(145, 214, 135, 135));
    EXPECT_FALSE(view->imgName);
    EXPECT_FALSE(view->imgBtn);
    EXPECT_EQ(view->subviews().size(), 0u);
}

TEST(CoreTextView, MeasuresFrames) {
    EXPECT_EQ(YVCoreTextView::measureFrame(nullptr), CGSizeMake(0, 0));
    auto empty = CTFramesetter::createWithAttributedString(NSAttributedString())
                     ->createFrame({0, 0}, CGRectMake(0, 0, 100, 100));
    EXPECT_EQ(YVCoreTextView::measureFrame(empty.get()), CGSizeMake(0, 0));
    NSTextAttributes a;
    a.font = UIFont::fontWithName("Helvetica", 16.5);
    auto frame = CTFramesetter::createWithAttributedString(NSAttributedString("宽度和高度", a))
                     ->createFrame({0, 0}, CGRectMake(0, 0, 300, 100));
    const CGSize size = YVCoreTextView::measureFrame(frame.get());
    EXPECT_EQ(size.width, std::ceil(frame->lines()[0].typographicBounds(nullptr, nullptr, nullptr)));
    EXPECT_GT(size.height, 16);
    EXPECT_LT(size.height, 30);
    EXPECT_EQ(size.height, std::ceil(size.height));
}

TEST(MarkupPage, PlacesPicturesInTheirReservedSpaces) {
    MarkupParser parser;
    auto text = parser.attrStringFromMarkup(
        R"(<font size="18">第一行文字<img src="dottedline.png" width="100" height="4">和<img src="imgPlaceHolder.png" width="30" height="30">结尾)");
    CTView page(CGRectMake(0, 0, 320, 400));
    page.setAttStringWithImages(text, parser.images);
    page.buildFrames();
    ASSERT_TRUE(page.content);
    EXPECT_EQ(page.frameXOffset, 20);
    EXPECT_EQ(page.frames.size(), 1u);
    EXPECT_EQ(page.content->ctFrame(), page.frames[0]);
    const double w = 300;
    const double h = static_cast<double>(CTView::getAttributedStringHeightWithStringWidthValue(page.attString, 300));
    EXPECT_EQ(page.content->frame(), CGRectMake(10, 0, w, h));
    EXPECT_EQ(page.contentSize(), CGSizeMake(320, h + 50));
    EXPECT_DOUBLE_EQ(page.contentInset().top, 16);
    EXPECT_DOUBLE_EQ(page.attString.attributesAtIndex(0).paragraphStyle->lineSpacing, 8);

    // Each picture at its run: the dotted line 5 points up, any other picture 3 points down.
    const auto& frame = *page.frames[0];
    std::vector<std::string> expected;
    for (const auto& record : parser.images) {
        for (size_t i = 0; i < frame.lines().size(); ++i)
            for (const auto& run : frame.lines()[i].glyphRuns()) {
                if (run.stringRange().location != static_cast<uint64_t>(record.location)) continue;
                double ascent = 0, descent = 0;
                const double rw = run.typographicBounds(&ascent, &descent, nullptr);
                const double y = frame.lineOrigins()[i].y - descent + (record.fileName == "dottedline.png" ? 5 : -3);
                expected.push_back(NSStringFromCGRect(
                    CGRectMake(frame.lineOrigins()[i].x + run.offsetInLine(), y, rw, ascent + descent)));
            }
    }
    EXPECT_EQ(pictureRects(*page.content), expected);

    // A text without pictures leaves the column's list empty; building again replaces the column.
    page.setAttStringWithImages(MarkupParser().attrStringFromMarkup("只有文字"), {});
    page.buildFrames();
    EXPECT_TRUE(page.content->images.empty());
    EXPECT_EQ(page.subviews().size(), 1u);
}

TEST(MarkupPage, RemotePicturesShowAPlaceholderWhileTheyDownload) {
    testenv::TestServer server;
    // The dotted line as a server sends it: a PNG file.
    const auto png = pngOfPicture("dottedline");
    ASSERT_TRUE(png);
    server.on("/pictures/line.png", testenv::TestServer::Reply::text(*png).header("Content-Type", "image/png"));
    const std::string url = server.url("/pictures/line.png");
    MarkupParser parser;
    auto text = parser.attrStringFromMarkup("远程<img src=\"" + url + "\" width=\"140\" height=\"4\">图片");
    auto page = std::make_shared<CTView>(CGRectMake(0, 0, 320, 200));
    page->setAttStringWithImages(text, parser.images);
    page->buildFrames();
    ASSERT_EQ(page->content->images.size(), 1u);
    // The placeholder, scaled into the space; the download fills the cache.
    EXPECT_TRUE(
        testenv::settle(0, [&] { return yv::RemoteImageManager::sharedManager()->imageWithURL(url) != nullptr; }));
    EXPECT_EQ(server.requestCount(), 1u);
    // Nothing changed on the page; the next build shows the downloaded picture, without a request.
    const auto placeholderRect = page->content->images[0].rect;
    page->buildFrames();
    ASSERT_EQ(page->content->images.size(), 1u);
    EXPECT_EQ(server.requestCount(), 1u);
    EXPECT_EQ(page->content->images[0].rect, placeholderRect);
    EXPECT_NE(page->content->images[0].image, nullptr);
}

TEST(MarkupPage, GoldenPageWithAPicture) {
    auto window = keyWindow();
    MarkupParser parser;
    auto text = parser.attrStringFromMarkup(
        "<font face=\"Helvetica\" size=\"22\" color=\"0C82DA\">西湖十景</font>\n"
        "<font size=\"15\" color=\"222222\"><img src=\"imgPlaceHolder.png\" width=\"60\" height=\"60\">"
        "苏堤春晓、曲院风荷、平湖秋月、断桥残雪，柳浪闻莺、花港观鱼、雷峰夕照、双峰插云、南屏晚钟、三潭印月。\n"
        "<img src=\"dottedline.png\" width=\"280\" height=\"4\">\n"
        "<font strokeColor=\"red\" size=\"20\">描边文字<font strokeColor=\"none\" color=\"CE5642\">和彩色文字");
    auto page = std::make_shared<CTView>(CGRectMake(0, 20, 320, 548));
    window->addSubview(page);
    page->setAttStringWithImages(text, parser.images);
    page->buildFrames();
    auto canvas = yv::UIRender::renderScreen(2);
    ASSERT_TRUE(canvas);
    EXPECT_EQ(testenv::compareWithGolden(*canvas, "Yovenaiphone/widgets", "markup_page_with_picture", 12, 0.004), "");
}
