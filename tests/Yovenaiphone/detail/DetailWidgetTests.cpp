// The small views of the question detail: the picture row (cells, stacked cell, taps opening the
// browser at the right picture), the self-sizing text view, the bars and the related row.
#include <gtest/gtest.h>

#include "Yovenaiphone/detail/YVCallAnswerView.h"
#include "Yovenaiphone/detail/YVContentTextView.h"
#include "Yovenaiphone/detail/YVMyQuestionNoAnswerView.h"
#include "Yovenaiphone/detail/YVShowAllAnswerView.h"
#include "Yovenaiphone/detail/YVSinglePeople.h"
#include "Yovenaiphone/detail/YVSingleSinilarQuestionView.h"
#include "Yovenaiphone/widgets/PHBPhotoScrollViewController.h"
#include "Yovenaiphone/widgets/YVAutoResizeLabel.h"
#include "Yovenaiphone/widgets/YVImageArrayView.h"
#include "Yovenaiphone/widgets/YVImageView.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/TextObject.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/CAShapeLayer.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIGraphics.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UITouchSimulation.h"
#include "tests/Yovenaiphone/detail/DetailTestSupport.h"

namespace {

// An opaque 8 by 8 picture at scale 1, drawn and encoded here so that local picture data really
// decodes. The image is taken before the context ends, and the context must be ended or it would
// stay current for later drawing.
std::vector<uint8_t> pngBytes() {
    UIGraphicsBeginImageContextWithOptions(CGSizeMake(8, 8), true, 1);
    UIGraphicsGetCurrentContext()->fillRect(CGRectMake(0, 0, 8, 8), *UIColor::colorWithRed(0.2, 0.5, 0.8));
    auto image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    auto data = image->pngData();
    return {data.begin(), data.end()};
}

class DetailWidgets : public ::testing::Test, protected detailtest::DetailTest {};

// The label of a stacked cell, or null.
UILabel* countLabel(UIView& cell) {
    for (auto& sub : cell.subviews())
        if (auto label = dynamic_cast<UILabel*>(sub.get())) return label;
    return nullptr;
}

}  // namespace

// Runs the row at both sides of its limit and from both sources. Up to five pictures get a cell
// each; from six on, one stacked cell shows the count. Service pictures come in through initData
// and local ones through initFakeData.
TEST_F(DetailWidgets, PictureRowLaysOutOneToSevenPicturesAndOpensTheBrowserAtTheTappedOne) {
    struct Case {
        size_t count;
        bool fake;
        size_t tapped;        // picture whose cell is tapped
        int64_t openedIndex;  // browser start index
    } cases[] = {
        {1, false, 0, 0}, {3, false, 2, 2}, {5, false, 3, 3},
        {5, true, 4, 4},  {6, false, 0, 0}, {7, true, 0, 0},  // stacked: the one cell opens the first picture
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.count) + (c.fake ? " local" : " from the service"));
        // The row goes into the window because the simulated tap needs a view on screen, and
        // because the browser is expected to appear in that same window.
        auto row = std::make_shared<YVImageArrayView>(CGRectMake(10, 100, 250, 44));
        window->addSubview(row);
        std::vector<std::string> ids;
        std::vector<std::vector<uint8_t>> data;
        for (size_t i = 0; i < c.count; ++i) {
            ids.push_back("http://127.0.0.1:9/p/picture" + std::to_string(i));
            data.push_back(pngBytes());
        }
        if (c.fake)
            row->initFakeData(data);
        else
            row->initData(ids);

        // Five pictures still give five cells, while six give a single one.
        const bool stacked = c.count > 5;
        ASSERT_EQ(row->subviews().size(), stacked ? 1u : c.count);
        for (size_t i = 0; i < row->subviews().size(); ++i) {
            auto& cell = *row->subviews()[i];
            if (stacked) {
                // The stacked cell is 57 wide for both sources, but only local pictures make it 57
                // high as well; those from the service keep the 43 of an ordinary cell.
                EXPECT_EQ(cell.frame(), CGRectMake(0, 0, 57, c.fake ? 57 : 43));
                UILabel* count = countLabel(cell);
                ASSERT_TRUE(count);
                EXPECT_EQ(count->text(), std::to_string(c.count));
                EXPECT_EQ(count->frame(), c.fake ? CGRectMake(47, 15, 8, 10) : CGRectMake(45, 16, 12, 10));
                EXPECT_DOUBLE_EQ(count->font()->pointSize(), c.fake ? 9 : 7);
                // In a stacked cell the thumbnail is the second subview, in an ordinary cell the
                // first. The tap further down picks its target by the same rule.
                EXPECT_EQ(cell.subviews()[1]->frame(), CGRectMake(3, 3, 38, 38));
            } else {
                // Cells are 43 wide with 4 between them, so they start every 47 points. The fifth
                // runs from 188 to 231 and fits the row's 250; a sixth would end at 278.
                EXPECT_EQ(cell.frame(), CGRectMake(47.0 * static_cast<double>(i), 0, 43, 43));
                EXPECT_EQ(cell.subviews()[0]->frame(), CGRectMake(1.5, 1.5, 40, 40));
                // Each cell's button carries its picture's index plus 10, so picture 0 has tag 10
                // and picture 4 has tag 14.
                EXPECT_EQ(cell.subviews()[1]->tag(), 10 + static_cast<int64_t>(i));
            }
        }
        // A tap on the cell's thumbnail reaches that cell's button only.
        auto& target = *row->subviews()[stacked ? 0 : c.tapped];
        ASSERT_TRUE(yv::UITouchSimulation::tapView(*target.subviews()[stacked ? 1 : 0]));
        auto browser = row->phbPhotoScrollViewController;
        ASSERT_TRUE(browser);
        // The browser must hang on the window itself; inside the row it would be confined to a
        // strip 44 points high.
        EXPECT_EQ(browser->view()->superview().get(), window.get());
        EXPECT_EQ(browser->currentIndex(), c.openedIndex);
        EXPECT_EQ(browser->photoCount(), static_cast<int64_t>(c.count));
        EXPECT_TRUE(UIApplication::sharedApplication()->isStatusBarHidden());
        // All cases share one window, so each takes out its browser and its row and the next case
        // starts without them.
        browser->view()->removeFromSuperview();
        row->removeFromSuperview();
    }
}

TEST_F(DetailWidgets, PictureRowFilledAgainKeepsOnlyTheNewPictures) {
    auto row = std::make_shared<YVImageArrayView>(CGRectMake(0, 0, 250, 44));
    row->initData({"http://127.0.0.1:9/p/a", "http://127.0.0.1:9/p/b", "http://127.0.0.1:9/p/c"});
    // Holding the first source keeps it alive, so the new one cannot be allocated at the same
    // address and the inequality below really means a new object.
    auto firstSource = row->dataSource;
    row->initFakeData({pngBytes()});
    EXPECT_EQ(row->subviews().size(), 1u);
    EXPECT_EQ(row->imageArrayRemember.size(), 1u);
    EXPECT_NE(row->dataSource, firstSource);
    // An empty list is a valid fill: it clears the cells of the fill before it and adds none.
    row->initData({});
    EXPECT_TRUE(row->subviews().empty());
}

TEST_F(DetailWidgets, ContentTextHeightGrowsByALineAndThreePointsPerLine) {
    // Measures a text in a view of its own. The view starts at 100 by 50, so the checks also show
    // that the fill takes over the fixed width of 250, leaves the origin alone and makes the view
    // a plain display that neither edits nor scrolls.
    auto measure = [](const std::string& text) {
        auto view = std::make_shared<YVContentTextView>(CGRectMake(7, 9, 100, 50));
        view->initDataWithFixedWidthWithContentWithFont(250, text, UIFont::systemFontOfSize(16.5));
        EXPECT_EQ(view->frame().origin, CGPointMake(7, 9));
        EXPECT_EQ(view->frame().size.width, 250);
        EXPECT_FALSE(view->editable);
        EXPECT_FALSE(view->scrollEnabled);
        return view->frame().size.height;
    };
    const double line = UIFont::systemFontOfSize(16.5)->lineHeight();
    const double one = measure("一行");
    EXPECT_NEAR(one, 16 + line, 1);  // the container's insets and one line (rounded up)
    // The lines come from explicit breaks and are too short to wrap at 250, so their number is
    // exact. Against one line, n lines add n - 1 times the line height plus 3: five lines add four
    // line heights and 12 points. The tolerance of 1 covers rounding.
    for (int lines : {2, 3, 5}) {
        std::string text = "一行";
        for (int i = 1; i < lines; ++i) text += "\n又一行";
        EXPECT_NEAR(measure(text) - one, (lines - 1) * (line + 3), 1) << lines << " lines";
    }
}

TEST_F(DetailWidgets, AnonymousAvatarLoadsNothingAndEachFillReplacesTheAvatar) {
    auto people = std::make_shared<YVSinglePeople>(CGRectMake(0, 0, 35, 35));
    people->initData(detailtest::user("1", "甲"));
    // Kept in a variable so that the old avatar lives on and its address cannot be reused;
    // otherwise the comparison after the second fill could mislead.
    auto first = people->userAvatar;
    people->initAnonymousimData();
    EXPECT_NE(people->userAvatar, first);
    // One subview after two fills means that the first avatar was taken out and not merely
    // covered.
    EXPECT_EQ(people->subviews().size(), 1u);
    // The avatar is inset by 1.5 on every side, 35 - 3 = 32, and the radius of 16 is half of that,
    // which makes it a circle.
    EXPECT_EQ(people->userAvatar->frame(), CGRectMake(1.5, 1.5, 32, 32));
    EXPECT_DOUBLE_EQ(people->userAvatar->layer()->cornerRadius(), 16);
    EXPECT_FALSE(people->userAvatar->loadingURL());
}

namespace {
// Implements the operations of both bars and counts the calls separately, so a bar that called the
// wrong operation would show up in the other counter.
struct CallListener : NSObject, YVCallAnswerViewDelegate, YVShowAllAnswerViewDelegate {
    int calls = 0, showAll = 0;
    void onCallAnswer() override { ++calls; }
    void onCallShowAllAnswers() override { ++showAll; }
};
}  // namespace

// The delegate fields accept any NSObject, so a bar has to find out at the tap whether its
// delegate has the operation. Each bar is tapped once with an object that lacks it and once with
// one that has it.
TEST_F(DetailWidgets, BarsCallOnlyDelegatesThatImplementTheirOperation) {
    auto call = YVCallAnswerView::loadFromInterfaceFile();
    auto show = YVShowAllAnswerView::loadFromInterfaceFile();
    show->setFrame(CGRectMake(0, 200, 320, 45));
    window->addSubview(call);
    window->addSubview(show);
    auto listener = std::make_shared<CallListener>();
    auto plain = std::make_shared<NSObject>();

    call->delegate = plain;
    show->delegate = plain;
    // These taps must pass without effect. The call bar is tapped on itself, the show-all bar on
    // its button.
    ASSERT_TRUE(yv::UITouchSimulation::tapView(*call));
    ASSERT_TRUE(yv::UITouchSimulation::tapView(*show->showButton));
    call->delegate = listener;
    show->delegate = listener;
    ASSERT_TRUE(yv::UITouchSimulation::tapView(*call));
    ASSERT_TRUE(yv::UITouchSimulation::tapView(*show->showButton));
    // Exactly one call each, from the second round; the taps made with the plain object have left
    // no trace.
    EXPECT_EQ(listener->calls, 1);
    EXPECT_EQ(listener->showAll, 1);

    call->footerViewStyle();
    EXPECT_TRUE(call->seperateLine->isHidden());
    // The footer look leaves a margin of 5 on both sides of a 320 point width, 5 + 310 + 5, and
    // the title is shifted left by the same 5.
    EXPECT_EQ(call->frameBG->frame().origin.x, 5);
    EXPECT_EQ(call->frameBG->frame().size.width, 310);
    EXPECT_EQ(call->titleLabel->transform().tx, -5);
}

TEST_F(DetailWidgets, ShowOtherAnswersBarTakesItsSingleAnswerLook) {
    // Zero is a case of its own: the bar still writes the number out and does not hide or reword
    // itself.
    for (int count : {0, 7}) {
        auto show = YVShowAllAnswerView::loadFromInterfaceFile();
        show->setFrame(CGRectMake(0, 100, 320, 45));
        show->forMiddleCount(count);
        EXPECT_EQ(show->showButton->titleForState(UIControlStateNormal), "查看其他" + std::to_string(count) + "个回答");
        // The look moves the bar up by 5 and makes it 5 shorter, from 100 and 45 to 95 and 40, so
        // its lower edge goes from 145 to 135.
        EXPECT_EQ(show->frame(), CGRectMake(0, 95, 320, 40));
        EXPECT_EQ(show->showButton->frame().origin.y, 2);
        EXPECT_FALSE(show->showButton->backgroundImageForState(UIControlStateNormal));
        auto mask = std::dynamic_pointer_cast<CAShapeLayer>(show->bgView->layer()->mask());
        ASSERT_TRUE(mask);
        EXPECT_EQ(mask->roundedCorners, UIRectCornerBottomLeft | UIRectCornerBottomRight);
        EXPECT_DOUBLE_EQ(mask->cornerRadius, 5);
        // The mask rounds the two bottom corners only. A radius on the layer itself would round
        // the top ones too, so it has to be 0.
        EXPECT_DOUBLE_EQ(show->bgView->layer()->cornerRadius(), 0);
    }
}

// The white behind the show-all button ends with the button (a framed button over a taller white
// showed a white strip under it), and within the bar in its single-answer look.
TEST_F(DetailWidgets, ShowAllBarsWhiteEndsWithItsButton) {
    auto show = YVShowAllAnswerView::loadFromInterfaceFile();
    show->setFrame(CGRectMake(0, 100, 320, 45));
    EXPECT_LE(CGRectGetMaxY(show->bgView->frame()), CGRectGetMaxY(show->showButton->frame()));
    show->forMiddleCount(3);
    EXPECT_LE(CGRectGetMaxY(show->bgView->frame()), show->bounds().size.height);
}

TEST_F(DetailWidgets, NoAnswerNoteAddressesOtherPeople) {
    // Loaded from the interface file, the note speaks to the asker. A screen showing someone
    // else's question has to call forOtherPeopleQuestion, which replaces both lines.
    auto note = YVMyQuestionNoAnswerView::loadFromInterfaceFile();
    // The asker's lines are ours: Chinese text with full-width punctuation.
    EXPECT_EQ(note->label1->text(), "您的问题还没有人回答，");
    EXPECT_EQ(note->label2->text(), "耐心等一等，答案很快就来~");
    note->forOtherPeopleQuestion();
    EXPECT_EQ(note->label1->text(), "这个问题现在还没人回答,");
    EXPECT_EQ(note->label2->text(), "来做第一个回答者吧~");
}

TEST_F(DetailWidgets, RelatedRowCutsItsTitleAndPlacesItsCounts) {
    // The titles sit at the limit: 46 units are shown whole, 47 are cut. The last two cases show
    // that an agreement count of "0" and an absent one are treated alike, both labels being
    // hidden.
    struct Case {
        size_t titleUnits;
        const char* agreements;
        std::string shownTitleEnd;  // "" when shown whole
        bool agreeShown;
    } cases[] = {{46, "5", "", true}, {47, "5", "…", true}, {10, "0", "", false}, {10, nullptr, "", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.titleUnits);
        auto q = std::make_shared<YVRelatedQuestionObject>();
        q->dataID = "q42";
        // The title is optional and must hold a value before text is appended through it. Every
        // character added is one UTF-16 unit, so titleUnits is also the title's length in units.
        q->title = std::string();
        for (size_t i = 0; i < c.titleUnits; ++i) *q->title += "问";
        if (c.agreements) q->numOfAgreements = c.agreements;
        q->numOfAnswers = "8";
        auto row = YVSingleSinilarQuestionView::loadFromInterfaceFile();
        row->initViewWithQuestion(q);
        std::string shown = row->questionTitleLabel->text();
        if (c.shownTitleEnd.empty()) {
            EXPECT_EQ(shown, *q->title);
        } else {
            // The ellipsis counts towards the limit: a title of 47 units keeps 45 and gains one,
            // which makes 46 again.
            EXPECT_EQ(yv::Text::utf16Length(shown), 46u);
            EXPECT_TRUE(shown.ends_with("…"));
        }
        EXPECT_EQ(row->agreeLabel->isHidden(), !c.agreeShown);
        EXPECT_EQ(row->agreeTitleLabel->isHidden(), !c.agreeShown);
        EXPECT_EQ(row->extraLabel->text(), "回答 8");
        // With agreements shown, the answer count starts 30 points after the agreement number's
        // left edge. Without them it moves to where the hidden agreement title stands, so no gap
        // is left.
        const double extraX =
            c.agreeShown ? row->agreeLabel->frame().origin.x + 30 : row->agreeTitleLabel->frame().origin.x;
        EXPECT_EQ(row->extraLabel->frame().origin.x, extraX);
        // From top to bottom: 12, the title at its own height, 10, the counts, 12. The dividing
        // line takes the last point of that height, so it moves with the title.
        const double expectedHeight =
            12 + row->questionTitleLabel->frame().size.height + 10 + row->extraLabel->frame().size.height + 12;
        EXPECT_DOUBLE_EQ(row->frame().size.height, expectedHeight);
        EXPECT_EQ(row->splittedLine->frame().origin.y, expectedHeight - 1);

        std::string posted;
        auto observer = std::make_shared<NSObject>();
        NSNotificationCenter::defaultCenter().addObserver(observer, "gotoQuestionDetailFromSimilar",
                                                          [&](const NSNotification& n) {
                                                              if (auto t = yv::TextObject::textOf(n.object.get()))
                                                                  posted = *t;
                                                          });
        window->addSubview(row);
        ASSERT_TRUE(yv::UITouchSimulation::tapView(*row));
        // The tap's notification carries the question's id as a text object, and that is all the
        // receiver gets to open the related question.
        EXPECT_EQ(posted, "q42");
        row->removeFromSuperview();
    }
}
