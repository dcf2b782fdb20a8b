// The poem detail screen: its layout as a dump, the text's line breaks, the information lines and
// the annotation button.
#include <gtest/gtest.h>

#include "Yovenaiphone/robot/YVPoemAnnotationView.h"
#include "Yovenaiphone/robot/YVPoemDetailViewController.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/UITouchSimulation.h"
#include "tests/Yovenaiphone/robot/RobotListTestSupport.h"
#include "tests/support/DumpGolden.h"
#include "tests/support/Settle.h"

namespace {

using robottest::ScreenTest;

class PoemDetail : public ScreenTest {
protected:
    // The verse is set before the push because push() lays the window out at once. The frames can
    // therefore be read as soon as open() returns.
    std::shared_ptr<YVPoemDetailViewController> open(const std::shared_ptr<YVVerseObject>& v) {
        auto detail = std::make_shared<YVPoemDetailViewController>();
        detail->setVerse(v);
        push(detail);
        return detail;
    }
    // The scroll view's labels, in order.
    static std::vector<std::shared_ptr<UILabel>> labels(YVPoemDetailViewController& d) {
        // Subviews that are not labels are skipped, so an index counts labels only. It also shifts
        // when a line is missing: without an author, l[1] is the dynasty.
        std::vector<std::shared_ptr<UILabel>> out;
        for (auto& v : d.scrollView->subviews())
            if (auto l = std::dynamic_pointer_cast<UILabel>(v)) out.push_back(l);
        return out;
    }
    static std::string text(const UILabel& l) {
        std::string t;
        for (auto& run : l.attributedText()) t += run.text;
        // Falls back to the plain text when the label has no attributed runs, or only empty ones.
        return t.empty() ? l.text() : t;
    }
    // A verse with each optional line filled in, which gives six labels and an annotation button.
    // Tests clear single fields from here.
    static std::shared_ptr<YVVerseObject> full() {
        auto v = robottest::verse("静夜思");
        v->category = "思乡";
        v->source = "李太白集";
        v->annotation = "疑：好像。";
        return v;
    }
};

TEST_F(PoemDetail, LayoutDump) {
    auto d = open(full());
    EXPECT_EQ(testenv::compareWithDump(d->view()->recursiveDescription(), "Yovenaiphone/robot", "poem-detail"), "");
}

TEST_F(PoemDetail, LinesOfTheScrollArea) {
    const double S = 290;
    auto d = open(full());
    EXPECT_DOUBLE_EQ(d->scrollView->frame().size.width, S);
    EXPECT_DOUBLE_EQ(d->scrollView->frame().origin.y, 64);
    auto l = labels(*d);
    ASSERT_EQ(l.size(), 6u);  // title, author, dynasty, text, category, source
    const CGRect title = l[0]->frame(), author = l[1]->frame(), dynasty = l[2]->frame();
    EXPECT_DOUBLE_EQ(title.origin.y, 17);
    EXPECT_DOUBLE_EQ(title.origin.x, (S - title.size.width) / 2);
    EXPECT_EQ(text(*l[1]), "【作者】李白");
    EXPECT_EQ(text(*l[2]), "【朝代】唐");
    // The centring reserves 17 points beside the two widths, while the gap is only 8. With widths
    // 80 and 60 the author starts at (290 - 157) / 2 = 66.5 and the dynasty at 154.5, leaving 75.5
    // points on the right.
    EXPECT_DOUBLE_EQ(author.origin.x, (S - (author.size.width + dynasty.size.width + 17)) / 2);
    EXPECT_DOUBLE_EQ(dynasty.origin.x, CGRectGetMaxX(author) + 8);
    EXPECT_DOUBLE_EQ(author.origin.y, CGRectGetMaxY(title) + 10);
    // Measured from the author line's top, not its bottom, so the author label's height does not
    // move the text.
    EXPECT_DOUBLE_EQ(l[3]->frame().origin.y, author.origin.y + 39);
    EXPECT_DOUBLE_EQ(l[4]->frame().origin.y, CGRectGetMaxY(l[3]->frame()) + 24);
    EXPECT_DOUBLE_EQ(l[5]->frame().origin.y, CGRectGetMaxY(l[4]->frame()) + 14);
    // The 68 extra points equal the annotation button's height. AnnotationButton checks that they
    // are left out when there is no annotation.
    EXPECT_DOUBLE_EQ(d->scrollView->contentSize().height, CGRectGetMaxY(l[5]->frame()) + 14 + 68);
    // Only a dynasty: centred; neither: the text starts at the title's bottom + 10.
    auto v = full();
    v->author.reset();
    d = open(v);
    l = labels(*d);
    EXPECT_DOUBLE_EQ(l[1]->frame().origin.x, (S - l[1]->frame().size.width) / 2);
    v = full();
    v->author.reset();
    // An empty string has to count as missing, just like the reset author above. Both lines drop
    // out and l[1] becomes the text.
    v->dynasty = "";
    d = open(v);
    l = labels(*d);
    EXPECT_DOUBLE_EQ(l[1]->frame().origin.y, CGRectGetMaxY(l[0]->frame()) + 10);
    // A title or a source wider than S is cut to S at x 0; an information line that does not
    // fit on one line takes two lines S wide.
    v = full();
    v->title = std::string(60, 'W');
    v->category = std::string(80, 'c');
    d = open(v);
    l = labels(*d);
    EXPECT_DOUBLE_EQ(l[0]->frame().origin.x, 0);
    EXPECT_DOUBLE_EQ(l[0]->frame().size.width, S);
    // The fresh record has its author and dynasty back, so the category is at index 4 again.
    auto& category = *l[4];
    EXPECT_EQ(category.numberOfLines(), 2);
    EXPECT_DOUBLE_EQ(category.frame().size.width, S);
}

TEST_F(PoemDetail, LineBreaksAfterFullWidthMarks) {
    struct Case {
        const char* in;
        const char* out;
    };
    // A break follows each full-width 。, ？ or ！, including one that ends the text. The full-width
    // comma and the half-width marks add none, so the last case comes back unchanged.
    const Case cases[] = {
        {"床前明月光，疑是地上霜。举头望明月，低头思故乡。",
         "床前明月光，疑是地上霜。\r\n举头望明月，低头思故乡。\r\n"},
        {"何处？归去！", "何处？\r\n归去！\r\n"},
        {"a. b? c! d", "a. b? c! d"},
    };
    for (const auto& c : cases) EXPECT_EQ(YVPoemDetailViewController::brokenText(c.in), c.out) << c.in;
}

TEST_F(PoemDetail, AnnotationButton) {
    // An absent annotation and an empty one must behave alike: no button, and no room kept for it
    // below the last line.
    for (std::optional<std::string> none : {std::optional<std::string>(), std::optional<std::string>("")}) {
        auto v = full();
        v->annotation = none;
        auto d = open(v);
        EXPECT_FALSE(d->annotationButton);
        auto l = labels(*d);
        EXPECT_DOUBLE_EQ(d->scrollView->contentSize().height, CGRectGetMaxY(l.back()->frame()) + 14);
    }
    auto d = open(full());
    ASSERT_TRUE(d->annotationButton);
    // The right edge is 242 + 68 = 310, 10 points inside the 320 wide screen. The bottom edge is
    // 487 + 68 = 555, 13 points above the screen's 568.
    EXPECT_EQ(d->annotationButton->frame(), CGRectMake(242, 487, 68, 68));
    // Two quick taps open one sheet, which then covers the button.
    ASSERT_TRUE(yv::UITouchSimulation::tapView(*d->annotationButton));
    // There is no settle between the taps, so the second one arrives while the first sheet is
    // still sliding in.
    ASSERT_TRUE(yv::UITouchSimulation::tapView(*d->annotationButton));
    testenv::settle(0.5);
    size_t sheets = 0;
    for (auto& v : d->view()->subviews()) sheets += std::dynamic_pointer_cast<YVPoemAnnotationView>(v) != nullptr;
    EXPECT_EQ(sheets, 1u);
    // The controller refers to the sheet weakly, so lock() gives a result only while something
    // else keeps the sheet alive. Its frame runs from 64 to 64 + 504 = 568, the bottom of the
    // screen.
    EXPECT_EQ(d->annotationView.lock()->frame(), CGRectMake(0, 64, 320, 504));
    EXPECT_FALSE(d->loading);
}

}  // namespace
