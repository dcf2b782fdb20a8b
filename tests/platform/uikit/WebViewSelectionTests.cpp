#include <gtest/gtest.h>

#include <algorithm>

#include "platform/graphics/HTMLDisplayList.h"
#include "platform/graphics/UIColor.h"
#include "platform/uikit/UIMenuController.h"
#include "platform/uikit/UIPasteboard.h"
#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/UITextField.h"
#include "platform/uikit/UITextInput.h"
#include "platform/uikit/UIWindowInput.h"
#include "platform/uikit/WebTextSelection.h"
#include "tests/platform/uikit/WebViewTestSupport.h"
#include "tests/support/SDLInput.h"
#include "tests/support/Settle.h"

using testenv::TestServer;
using webtest::WebFixture;

// The page's text in reading order: rows from the top whatever the order drawn, the items of a
// row from the left, a space where a gap parts them, translations applied until their restore;
// places and boxes come from the items' own fonts.
TEST(WebPageText, ReadsTheTextInReadingOrderAndPlacesWithinIt) {
    yv::HTMLDisplayList list;
    const UIColor& black = *UIColor::blackColor();
    list.text("third", CGRectMake(0, 60, 40, 20), 16, false, black);
    list.text("world", CGRectMake(60, 0, 45, 20), 16, false, black);
    list.text("hello", CGRectMake(0, 2, 40, 16), 14, true, black);  // a smaller bold run on the same row
    list.save();
    list.translate(10, 30);
    list.text("second", CGRectMake(0, 0, 50, 20), 16, false, black);
    list.restore();
    list.text("!", CGRectMake(105, 0, 5, 20), 16, false, black);  // touches "world": no space
    const yv::WebPageText page(list);
    EXPECT_EQ(page.text(), "hello world!\nsecond\nthird");

    EXPECT_TRUE(page.textAt({70, 10}));
    EXPECT_FALSE(page.textAt({200, 10}));
    EXPECT_TRUE(page.textAt({15, 40})) << "the translated row";
    EXPECT_EQ(page.indexAtPoint({60.5, 10}), 6u) << "before the w";
    EXPECT_EQ(page.indexAtPoint({500, 10}), 12u) << "past the row's end: its end";
    EXPECT_EQ(page.indexAtPoint({10.5, 45}), 13u) << "the translated row starts at x 10";
    EXPECT_EQ(page.indexAtPoint({0, 500}), 20u) << "below the text: the last row";
    const CGRect caret = page.caretRect(13);
    EXPECT_NEAR(caret.origin.x, 10, 0.01);
    EXPECT_NEAR(caret.origin.y, 30, 0.01);
    // "world" and "second" (the range crosses a line feed): one box each, within their items.
    const auto boxes = page.rangeRects({6, 13});
    ASSERT_EQ(boxes.size(), 3u) << "world, ! and second";
    EXPECT_NEAR(boxes[0].origin.x, 60, 0.01);
    EXPECT_GT(boxes[0].size.width, 20);
    EXPECT_LE(CGRectGetMaxX(boxes[0]), 106);
    EXPECT_NEAR(boxes[2].origin.x, 10, 0.01);
    EXPECT_NEAR(boxes[2].origin.y, 30, 0.01);
    EXPECT_TRUE(page.rangeRects({11, 0}).empty());
    // A row selected whole is one band: "hello" reaches to "world" across the gap.
    const auto row = page.rangeRects({0, 12});
    ASSERT_EQ(row.size(), 3u);
    EXPECT_NEAR(CGRectGetMaxX(row[0]), 60, 0.01);
    // Drawing asks only for what is in sight.
    const CGRect sight = CGRectMake(0, 25, 320, 30);
    EXPECT_EQ(page.rangeRects({0, 25}, &sight).size(), 1u) << "only the second row";
    EXPECT_EQ(yv::WebPageText().indexAtPoint({5, 5}), 0u);
}

namespace {
const char* kSelectablePage = R"(<html><body style="margin:40px 8px 8px 8px">
<p style="margin:0 0 20px 0">alpha beta gamma</p>
<p style="margin:0"><a href="/next">next page</a> delta</p>
</body></html>)";
}  // namespace

class WebViewSelection : public testing::Test {
protected:
    void SetUp() override {
        yv::WindowInput::reset();
        UIPasteboard::setBackend(clipboard);
        f.server.on("/page", TestServer::Reply::text(kSelectablePage).header("Content-Type", "text/html"));
        f.server.on("/next", TestServer::Reply::text("<p>next</p>").header("Content-Type", "text/html"));
        f.load("/page");
    }
    void TearDown() override {
        yv::WindowInput::reset();
        UIPasteboard::setBackend(nullptr);
    }
    // The page's text as the first responder holds it (null: the page is not selecting).
    UITextInput* page() { return dynamic_cast<UITextInput*>(UIResponder::currentFirstResponder().get()); }
    // The screen point of the caret before `index` of the page's text, `dx` to the right.
    CGPoint at(uint64_t index, double dx = 0) {
        UITextInput* input = page();
        EXPECT_TRUE(input);
        if (!input) return {};
        const CGRect r = input->textInputView().convertRectToView(input->caretRectForIndex(index), nullptr);
        return {r.origin.x + dx, CGRectGetMidY(r)};
    }
    NSRange selected() { return page() ? page()->selectedRange() : NSRange{}; }

    WebFixture f;
    std::shared_ptr<testenv::FakeClipboard> clipboard = std::make_shared<testenv::FakeClipboard>();
    testenv::SDLInput sdl;
};

// As the mouse and keys do it in the window: a click on the text readies it, a drag across two
// words and Ctrl+C copies them, a double click takes a word, Ctrl+A and Ctrl+C the whole text in
// reading order, a long press a word with the edit menu, a click beside the text puts the
// selection away, and a click on a link still follows it.
TEST_F(WebViewSelection, DragDoubleClickLongPressAndSelectAllCopyThePagesText) {
    sdl.key(SDLK_c, KMOD_LCTRL);
    EXPECT_FALSE(clipboard->contents) << "nothing selected, nothing copied";
    // "alpha" starts at the body's margin, on the first line (below the status bar).
    sdl.click({12, 50});
    ASSERT_TRUE(page()) << "a click on the text readies it for selecting";
    EXPECT_EQ(page()->text(), "alpha beta gamma\nnext page delta");
    EXPECT_EQ(selected().length, 0u);
    EXPECT_EQ(f.delegate->log, (std::vector<std::string>{"should other /page", "start", "finish"}));

    testenv::settle(1);
    sdl.press(at(6));
    sdl.moveTo(at(9));
    sdl.moveTo(at(16));
    sdl.release(at(16));
    EXPECT_EQ(selected(), (NSRange{6, 10}));
    EXPECT_EQ(f.web->scrollView()->contentOffset(), CGPointMake(0, 0));
    EXPECT_NE(f.window->recursiveDescription().find("selected=6,10"), std::string::npos);
    sdl.key(SDLK_c, KMOD_LCTRL);
    EXPECT_EQ(clipboard->contents, "beta gamma");

    testenv::settle(1);
    sdl.click(at(29, 3));
    sdl.click(at(29, 3));
    EXPECT_EQ(selected(), (NSRange{27, 5}));
    sdl.key(SDLK_c, KMOD_LCTRL);
    EXPECT_EQ(clipboard->contents, "delta");

    sdl.key(SDLK_a, KMOD_LCTRL);
    sdl.key(SDLK_c, KMOD_LCTRL);
    EXPECT_EQ(clipboard->contents, "alpha beta gamma\nnext page delta");

    // A long press takes the word there and offers copying; the menu's item copies.
    testenv::settle(1);
    sdl.press(at(2));
    testenv::settle(0.6);
    sdl.release(at(2));
    EXPECT_EQ(selected(), (NSRange{0, 5}));
    auto& menu = UIMenuController::sharedMenuController();
    ASSERT_TRUE(menu.isMenuVisible());
    const auto titles = menu.itemTitles();
    EXPECT_NE(std::find(titles.begin(), titles.end(), "拷贝"), titles.end());
    const CGRect copyItem = menu.frameOfItem("拷贝");
    testenv::settle(1);
    sdl.click({CGRectGetMidX(copyItem), CGRectGetMidY(copyItem)});
    EXPECT_EQ(clipboard->contents, "alpha");

    // A click on the page beside the text puts the selection away: Ctrl+C copies nothing more.
    testenv::settle(1);
    sdl.click({300, at(2).y});
    EXPECT_EQ(selected().length, 0u);
    clipboard->contents = "kept";
    sdl.key(SDLK_c, KMOD_LCTRL);
    EXPECT_EQ(clipboard->contents, "kept");

    // A click on a link follows it, and selects nothing.
    testenv::settle(1);
    const auto links = f.web->pageLinks();
    ASSERT_EQ(links.size(), 1u);
    const CGRect link = f.web->convertRectToView(links[0].frame, nullptr);
    sdl.click({CGRectGetMidX(link), CGRectGetMidY(link)});
    f.settle();
    EXPECT_EQ(f.delegate->log.at(3), "should link /next");
    EXPECT_EQ(f.paths(), (std::vector<std::string>{"/page", "/next"}));
    EXPECT_EQ(f.web->pageText(), "next");
}

// While a field is typed into, a click on the page's text leaves it its keyboard; a long press
// selects on the page.
TEST_F(WebViewSelection, AClickLeavesAFieldBeingTypedIntoALongPressSelects) {
    auto field = std::make_shared<UITextField>(CGRectMake(10, 500, 300, 30));
    f.window->addSubview(field);
    ASSERT_TRUE(field->becomeFirstResponder());
    sdl.click({12, 50});
    EXPECT_TRUE(field->isFirstResponder());
    testenv::settle(1);
    sdl.press({12, 50});
    testenv::settle(0.6);
    sdl.release({12, 50});
    ASSERT_TRUE(page());
    EXPECT_FALSE(field->isFirstResponder());
    EXPECT_EQ(selected(), (NSRange{0, 5})) << "alpha";
}
