// The answer cell of the single-answer screen: what each viewer sees and may press, the layout
// numbers (as view-tree dumps and as the height rule), follow-up rows, the extra bar, the bar a
// posted answer hides, the adopt stamp, and the notifications of its controls.
#include <gtest/gtest.h>

#include "Yovenaiphone/detail/YVAnswerSupplementView.h"
#include "Yovenaiphone/detail/YVContentTextView.h"
#include "Yovenaiphone/detail/YVCoupleQuestionAnswerTableViewCell.h"
#include "Yovenaiphone/detail/YVSinglePeople.h"
#include "Yovenaiphone/widgets/YVAutoResizeLabel.h"
#include "Yovenaiphone/widgets/YVImageArrayView.h"
#include "Yovenaiphone/widgets/YVImageView.h"
#include "platform/foundation/NSDate.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/TextObject.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UITouchSimulation.h"
#include "tests/Yovenaiphone/detail/DetailTestSupport.h"
#include "tests/support/DumpGolden.h"
#include "tests/support/Settle.h"

using CoupleCell = YVCoupleQuestionAnswerTableViewCell;

namespace {

class CoupleAnswerCell : public ::testing::Test, protected detailtest::DetailTest {
protected:
    // The two flags are set before initData because that call lays the cell out and picks the bar
    // from them. Setting them afterwards would leave the cell as an ordinary viewer sees it.
    static std::shared_ptr<CoupleCell> build(const std::shared_ptr<YVQuestionDetailAnswer>& a, bool myQuestion = false,
                                             bool solved = false) {
        auto cell = CoupleCell::loadFromInterfaceFile();
        cell->myQuestion = myQuestion;
        cell->questionSolved = solved;
        cell->initData(a);
        return cell;
    }
    // `ask` tells the asker's further question (true, shown with "追问：") from the answerer's
    // addition (false, shown with "补充：").
    static std::shared_ptr<YVQuestionDetailAnswerFollowUp> followUp(bool ask, const std::string& text) {
        auto f = std::make_shared<YVQuestionDetailAnswerFollowUp>();
        f->ask = ask;
        f->content = text;
        f->time = NSDateNow() - std::chrono::seconds(7200);
        return f;
    }
    // Every notification posted while `body` runs, as "name:object text".
    template <class Body>
    static std::vector<std::string> postedDuring(Body body) {
        std::vector<std::string> posted;
        auto observer = std::make_shared<NSObject>();
        // The handler writes to a local vector by reference, so the observer has to be removed
        // before this function returns. A failed ASSERT inside `body` leaves only that lambda, so
        // the removal below still runs.
        NSNotificationCenter::defaultCenter().addObserver(observer, "", [&](const NSNotification& n) {
            // An object without text is logged as the name and a bare colon.
            auto t = yv::TextObject::textOf(n.object.get());
            posted.push_back(n.name + ":" + (t ? *t : std::string()));
        });
        body();
        NSNotificationCenter::defaultCenter().removeObserver(observer.get());
        return posted;
    }
};

// Which of the cell's three bottom bars is on show; None stands for an answer whose bar is hidden.
enum class CoupleBar { Default, Asker, Answerer, None };

CoupleBar shownBar(const CoupleCell& cell) {
    const bool d = !cell.defaultBottomBar->isHidden(), q = !cell.myQuestionNotDoneBottomBar->isHidden(),
               a = !cell.myAnswerNotDoneBottomBar->isHidden();
    // This check doesn't stop the test. If two bars were visible, the failure is recorded and the
    // first in the order default, asker, answerer is returned.
    EXPECT_LE(d + q + a, 1) << "at most one bar";
    return d ? CoupleBar::Default : q ? CoupleBar::Asker : a ? CoupleBar::Answerer : CoupleBar::None;
}

}  // namespace

// The asker's and answerer's own bars show only while the question is open; once it is solved,
// both get the default bar. An anonymous author is hidden from others but not from themselves.
TEST_F(CoupleAnswerCell, EachViewerSeesTheirHeadBarAndVotes) {
    struct Case {
        const char* name;
        bool anonymous, mine, myQuestion, solved, agreed;
        std::optional<std::string> level;
        const char* shownName;
        const char* nameColor;
        bool badge, mark;
        CoupleBar bar;
        bool set1Enabled, set2Enabled;  // agree and disagree of the default bar and of the extra bar
        bool avatarPosts;
    } cases[] = {
        {"somebody else's answer", false, false, false, false, false, "3", "答题人", "#0c82da", true, false,
         CoupleBar::Default, true, true, true},
        {"somebody else's anonymous answer", true, false, false, false, false, "3", "匿名用户", "#98a4b4", false, false,
         CoupleBar::Default, true, true, false},
        {"own anonymous answer, open question", true, true, false, false, false, "3", "答题人", "#98a4b4", true, true,
         CoupleBar::Answerer, false, false, false},
        {"own answer, solved question", false, true, false, true, false, "3", "答题人", "#98a4b4", true, false,
         CoupleBar::Default, false, false, false},
        {"asker, open question", false, false, true, false, false, "3", "答题人", "#0c82da", true, false,
         CoupleBar::Asker, true, true, true},
        {"asker, solved question", false, false, true, true, false, "3", "答题人", "#0c82da", true, false,
         CoupleBar::Default, true, true, true},
        {"agreed: the default set closes", false, false, false, false, true, "3", "答题人", "#0c82da", true, false,
         CoupleBar::Default, false, true, true},
        {"asker agreed: the extra set closes", false, false, true, false, true, "3", "答题人", "#0c82da", true, false,
         CoupleBar::Asker, true, false, true},
        {"no level", false, false, false, false, false, std::nullopt, "答题人", "#0c82da", false, false,
         CoupleBar::Default, true, true, true},
        {"own answer with an empty level", false, true, false, true, false, "", "答题人", "#98a4b4", false, false,
         CoupleBar::Default, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto a = detailtest::answer("a7", "回答的内容");
        // The name holds spaces on purpose: "答 题 人" must show as "答题人".
        a->user = detailtest::user("20002", "答 题 人", c.level);
        a->anonymous = c.anonymous;
        a->mine = c.mine;
        a->agreed = c.agreed;
        auto cell = build(a, c.myQuestion, c.solved);
        // The cell has to be in a window for the simulated tap further down to reach its button.
        window->addSubview(cell);

        EXPECT_EQ(cell->userName->text(), c.shownName);
        EXPECT_EQ(detailtest::colorOf(*cell->userName), c.nameColor);
        // The badge goes when the level is absent or empty, and also when the author is hidden:
        // the anonymous case has level "3" and still shows none.
        EXPECT_EQ(cell->levelLabel->isHidden(), !c.badge);
        EXPECT_EQ(cell->levelBG->isHidden(), !c.badge);
        if (c.badge) {
            EXPECT_EQ(cell->levelLabel->text(), "LV3");
        }
        // The mark is made only for the viewer's own anonymous answer. In the other cases it
        // doesn't exist, which is not the same as being hidden.
        EXPECT_EQ(cell->anonymousMark != nullptr, c.mark);
        if (c.mark) {
            const CGRect name = cell->userName->frame();
            EXPECT_EQ(cell->anonymousMark->frame().origin.y, name.origin.y + 7);
            EXPECT_GT(cell->anonymousMark->frame().origin.x, name.origin.x + 9);
            EXPECT_EQ(cell->anonymousMark->frame().size, UIImage::imageNamed("iconAnonymous.png")->size());
        }
        // The avatar of a hidden person must not even begin to load, since its URL would give the
        // author away. An own anonymous answer still loads it.
        const bool hiddenPerson = c.anonymous && !c.mine;
        ASSERT_TRUE(cell->userAvatar->userAvatar);
        EXPECT_EQ(cell->userAvatar->userAvatar->loadingURL().has_value(), !hiddenPerson);
        EXPECT_EQ(shownBar(*cell), c.bar);
        // An own answer closes both sets. Having agreed closes just one: set 1 for an ordinary
        // viewer, set 2 for the asker, whose votes sit in the extra bar. So "asker agreed" expects
        // set 1 open and set 2 closed.
        EXPECT_EQ(cell->agreeBtn1->isEnabled(), c.set1Enabled);
        EXPECT_EQ(cell->shitBtn1->isEnabled(), c.set1Enabled);
        EXPECT_EQ(cell->agreeBtn2->isEnabled(), c.set2Enabled);
        EXPECT_EQ(cell->shitBtn2->isEnabled(), c.set2Enabled);
        EXPECT_TRUE(cell->commentBtn1->isEnabled() && cell->commentBtn2->isEnabled());
        // The agreed cases expect "12" as well: the cell shows the answer's counter as given and
        // adds nothing for the viewer's own vote.
        for (auto& b : {cell->agreeBtn1, cell->agreeBtn2}) {
            EXPECT_EQ(b->titleForState(UIControlStateNormal), "12");
        }
        for (auto& b : {cell->shitBtn1, cell->shitBtn2}) {
            EXPECT_EQ(b->titleForState(UIControlStateNormal), "") << "a counter of 0 shows no title";
        }

        // The tap must land in every case; the cases differ only in whether it posts. For an own
        // or a hidden author it lands and nothing is posted.
        const auto posted = postedDuring([&] { ASSERT_TRUE(yv::UITouchSimulation::tapView(*cell->avatarBtn)); });
        EXPECT_EQ(posted,
                  c.avatarPosts ? std::vector<std::string>{"gotoGuestStatue:20002"} : std::vector<std::string>{});
        // Each case adds its own cell to the same window, so the old one goes before the next tap.
        cell->removeFromSuperview();
    }
}

// The test rebuilds the cell's layout from top to bottom in T, the bottom edge reached so far, and
// compares each part with it. A changed gap therefore shows first at the part where it occurs and
// then at all those below.
TEST_F(CoupleAnswerCell, LayoutNumbersAndTheHeightRule) {
    struct Case {
        const char* name;
        size_t pictures, followUps;
        bool transformed, hideBottomBar, myQuestion;
    } cases[] = {
        {"text only", 0, 0, false, false, false},
        {"pictures and three follow-ups", 2, 3, false, false, false},
        {"asker with the extra bar open", 0, 1, true, false, true},
        {"posted answer without its bar", 1, 0, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto a = detailtest::answer("a1", "长城在太空中肉眼看不到，它太窄了。");
        a->time = NSDateNow() - std::chrono::seconds(3600);
        if (c.pictures) {
            // A fake answer carries its picture data itself, so nothing has to be loaded. The
            // bytes are arbitrary, as only the number of pictures matters here.
            a->fake = true;
            a->fakeImageDatas.assign(c.pictures, std::vector<uint8_t>{1, 2, 3});
        }
        // The kinds alternate, so three follow-ups give ask, addition, ask, and both kinds take
        // part in the stacking.
        for (size_t i = 0; i < c.followUps; ++i) a->followUp.push_back(followUp(i % 2 == 0, "第" + std::to_string(i)));
        a->transformed = c.transformed;
        a->hideBottomBar = c.hideBottomBar;
        auto cell = build(a, c.myQuestion);

        // The running bottom edge, step by step.
        const CGRect name = cell->userName->frame();
        EXPECT_EQ(name.origin.y, cell->userAvatar->frame().origin.y);
        EXPECT_EQ(cell->nameBtn->frame(), name);
        const CGRect text = cell->answerTextView->frame();
        EXPECT_EQ(text.origin.x, name.origin.x + 5) << "the text starts 5 points right of the name";
        EXPECT_EQ(text.origin.y, name.origin.y + name.size.height + 4);
        EXPECT_EQ(text.size.width, 250);
        // The next part starts 8 points above the bottom of the text view. A text view at y 30
        // with a height of 40 gives T = 62.
        double T = text.origin.y + text.size.height - 8;
        EXPECT_EQ(cell->imageArrayView != nullptr, c.pictures > 0);
        if (c.pictures) {
            // The strip keeps one height of 44 points for these pictures and sits 3 below T, so it
            // moves everything under it down by 47.
            EXPECT_EQ(cell->imageArrayView->frame(), CGRectMake(text.origin.x, T + 3, 250, 44));
            T += 3 + 44;
        }
        EXPECT_EQ(cell->timeLabel->frame().origin, CGPointMake(name.origin.x, T));
        // The time label gives up 6 points of its height to what follows; with follow-ups these
        // come back as the gap above the line.
        T += cell->timeLabel->frame().size.height - 6;
        EXPECT_EQ(cell->extraAskLine->isHidden(), c.followUps == 0);
        if (c.followUps) {
            T += 6;
            EXPECT_EQ(cell->extraAskLine->frame().origin.y, T);
        }
        // The line's height and the 3 points after it count even when the line is hidden; only the
        // gap of 6 above depends on follow-ups.
        T += cell->extraAskLine->frame().size.height + 3;
        std::vector<std::shared_ptr<YVAnswerSupplementView>> rows;
        // Rows are found by type in the order of the subviews. The checks below rely on that order
        // being the order of the follow-ups, from top to bottom.
        for (auto& v : cell->contentView()->subviews())
            if (auto row = std::dynamic_pointer_cast<YVAnswerSupplementView>(v)) rows.push_back(row);
        ASSERT_EQ(rows.size(), c.followUps);
        for (size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i]->frame().origin.y, T);
            EXPECT_EQ(rows[i]->supplementBreakLine->isHidden(), i + 1 == rows.size()) << "only the last has no line";
            T += rows[i]->frame().size.height;
        }
        // The bar moves up 8 points into the space above it. Without follow-ups this puts it level
        // with the time, which is why its contents must keep clear of the time text.
        T -= 8;
        // The answerer's bar is left out because no case here is the viewer's own answer. When the
        // bar is hidden, the loop checks nothing.
        for (auto& bar : {cell->defaultBottomBar, cell->myQuestionNotDoneBottomBar}) {
            if (bar->isHidden()) continue;
            EXPECT_EQ(bar->frame().origin.y, T);
        }
        // The bar's 36 points are added whether or not it shows; a hidden bar is made up for in
        // the card and cell heights below.
        T += 36;
        const double extra = cell->answerExtraView->frame().size.height;
        // Take T = 200 and an extra bar 40 high. The card is normally 205 and the cell 220. With
        // the bottom bar hidden they are 170 and 180, so the margin under the card shrinks from 15
        // to 10. With the extra bar open the cell grows to 260 and the card stays at 205.
        const double card = T + 5 - (c.hideBottomBar ? extra - 5 : 0);
        EXPECT_EQ(cell->answerContentView->frame().size.height, card);
        EXPECT_EQ(cell->frame().size.height, T + 20 + (c.transformed ? extra : 0) - (c.hideBottomBar ? extra : 0));
        EXPECT_EQ(shownBar(*cell), c.hideBottomBar ? CoupleBar::None
                                   : c.myQuestion  ? CoupleBar::Asker
                                                   : CoupleBar::Default);
        EXPECT_EQ(cell->answerExtraView->isHidden(), !c.transformed);
        EXPECT_EQ(cell->extraArrow->isHidden(), !c.transformed);
        if (c.transformed) {
            // The extra bar hangs 10 points below T and its arrow reaches 7 points up from it
            // towards the card: for T = 200 they start at 210 and 203.
            EXPECT_EQ(cell->answerExtraView->frame().origin.y, T + 10);
            EXPECT_EQ(cell->extraArrow->frame().origin, CGPointMake(255, T + 10 - 7));
        } else {
            EXPECT_EQ(cell->answerContentView->layer()->cornerRadius(), 5);
        }
        // A fake answer can't be commented on, and only the cases with pictures are fake.
        EXPECT_EQ(cell->commentBtn1->isEnabled(), !a->fake);
        EXPECT_EQ(cell->singleSeperateLine->frame().size.height, 0.5);
        EXPECT_EQ(cell->cornerBackGroundView->frame().origin.y, 5);
    }
}

// Whoever looks, the bar on the answer's time row keeps off the time, the time starts on the line
// of the name, the text 5 points right of it, ending inside the card.
TEST_F(CoupleAnswerCell, BarsKeepOffTheTimeAndTheTextKeepsToTheNamesLine) {
    struct Case {
        const char* name;
        bool myQuestion, mine;
        CoupleBar bar;
    } cases[] = {
        {"anybody", false, false, CoupleBar::Default},
        {"the asker", true, false, CoupleBar::Asker},
        {"the answerer", false, true, CoupleBar::Answerer},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto a = detailtest::answer(
            "a1", "这是一个流传很广的误会。长城虽然很长，但宽度只有几米，在近地轨道上用肉眼几乎看不到。");
        a->mine = c.mine;
        a->time = NSDateNow() - std::chrono::hours(24 * 400);  // the longest time text, a year and a month
        auto cell = build(a, c.myQuestion);
        // The choice of `bar` below treats anything but asker and answerer as the default bar, so
        // the test stops here if another one shows.
        ASSERT_EQ(shownBar(*cell), c.bar);
        const CGRect name = cell->userName->frame();
        const CGRect text = cell->answerTextView->frame();
        EXPECT_EQ(text.origin.x, name.origin.x + 5) << "the text starts 5 points right of the name";
        EXPECT_EQ(cell->timeLabel->frame().origin.x, name.origin.x);
        EXPECT_LE(CGRectGetMaxX(text), CGRectGetMaxX(cell->answerContentView->frame()));
        // This is where the text itself lies, in the cell's coordinates. The label's frame may be
        // larger than its text and would make the check too strict.
        const CGRect time = detailtest::textRectOf(*cell->timeLabel, *cell);
        UIView& bar = c.bar == CoupleBar::Asker      ? *cell->myQuestionNotDoneBottomBar
                      : c.bar == CoupleBar::Answerer ? *cell->myAnswerNotDoneBottomBar
                                                     : *cell->defaultBottomBar;
        const auto contents = detailtest::barContents(bar, *cell);
        // An empty list would let the loop below pass without checking anything.
        EXPECT_FALSE(contents.empty());
        for (const auto& [what, r] : contents) {
            // Beside the time, or a clear row under it.
            const bool beside = r.origin.x >= CGRectGetMaxX(time) + 4;
            const bool under = r.origin.y >= CGRectGetMaxY(time) + 4;
            EXPECT_TRUE(beside || under) << what << " at x " << r.origin.x << ", y " << r.origin.y
                                         << "; the time ends at x " << CGRectGetMaxX(time) << ", y "
                                         << CGRectGetMaxY(time);
        }
    }
}

// An answer just posted shows no bar (the screen hides it): its card still ends a margin below
// the answer's time, not on its glyphs, however old the time reads.
TEST_F(CoupleAnswerCell, APostedAnswerWithoutItsBarEndsClearOfItsTime) {
    // Ten seconds and 400 days give two very different time texts, so the margin is checked for
    // both.
    for (const auto ago : {std::chrono::seconds(10), std::chrono::seconds(24 * 3600 * 400)}) {
        auto a = detailtest::answer("fakeID", "护国寺小吃的豆汁和焦圈，南锣鼓巷的炸酱面都值得一试。");
        a->time = NSDateNow() - ago;
        a->fake = true;
        a->mine = true;
        // For an own answer to an open question the answerer's bar would show; this flag must win
        // over that choice.
        a->hideBottomBar = true;
        auto cell = build(a);
        ASSERT_EQ(shownBar(*cell), CoupleBar::None);
        const CGRect time = detailtest::textRectOf(*cell->timeLabel, *cell);
        const CGRect card = cell->answerContentView->frame();
        EXPECT_GE(CGRectGetMaxY(card) - CGRectGetMaxY(time), 6) << cell->timeLabel->text();
        // The height rule shortens the card and the cell by different amounts when the bar is
        // hidden, so the cell could end up too short for its card.
        EXPECT_GE(cell->frame().size.height, CGRectGetMaxY(card)) << "the row holds the card";
    }
}

// The dumps pin the whole view tree, including parts without a number of their own in the other
// tests. Times are set relative to now so that the text of the time labels doesn't change between
// runs.
TEST_F(CoupleAnswerCell, ViewTreeDumps) {
    auto a = detailtest::answer("a1", "长城在太空中肉眼看不到，它太窄了。");
    a->time = NSDateNow() - std::chrono::seconds(3600);
    a->followUp = {followUp(true, "那用望远镜呢？"), followUp(false, "用长焦镜头可以拍到。")};
    // Only the addition gets a picture, so one dump holds a row with pictures and a row without.
    a->followUp[1]->fake = true;
    a->followUp[1]->fakeImageDatas = {{1, 2, 3}};
    EXPECT_EQ(
        testenv::compareWithDump(build(a)->recursiveDescription(), "Yovenaiphone/detail", "couple-cell-follow-ups"),
        "");

    // Own, anonymous and with the extra bar open: this dump joins the anonymous mark, the
    // answerer's bar and the extra bar in one tree.
    auto own = detailtest::answer("a2", "我的匿名回答");
    own->time = NSDateNow() - std::chrono::seconds(60);
    own->anonymous = true;
    own->mine = true;
    own->transformed = true;
    EXPECT_EQ(testenv::compareWithDump(build(own)->recursiveDescription(), "Yovenaiphone/detail",
                                       "couple-cell-own-extra-bar"),
              "");
}

// A follow-up row is built here without its cell. Its height matters beyond the row, because the
// cell stacks rows by the height they report.
TEST_F(CoupleAnswerCell, FollowUpRowNumbers) {
    struct Case {
        bool ask;
        size_t pictures;
        bool last;
        const char* prefix;
    } cases[] = {{true, 0, false, "追问："}, {false, 2, true, "补充："}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prefix);
        auto f = followUp(c.ask, "内容");
        if (c.pictures) {
            f->fake = true;
            f->fakeImageDatas.assign(c.pictures, std::vector<uint8_t>{1});
        }
        auto row = YVAnswerSupplementView::loadFromInterfaceFile();
        // Set before initData, which lays out the row and decides whether its line shows.
        row->setJudgeLastSupplement(c.last);
        row->initData(f);
        const CGRect text = row->contentTextView->frame();
        EXPECT_EQ(row->contentTextView->text(), std::string(c.prefix) + "内容");
        EXPECT_EQ(text.origin, CGPointMake(58, 5));
        EXPECT_EQ(text.size.width, 250);
        // With a text 30 high, two pictures and a time label 15 high, T runs 35, then 85 after the
        // pictures, which start at 34. The time starts at 82, T becomes 105 for the line, and the
        // row ends at 105.5.
        double T = 5 + text.size.height;
        if (c.pictures) {
            ASSERT_TRUE(row->imageArrayView);
            EXPECT_EQ(row->imageArrayView->frame(), CGRectMake(58, T - 1, 250, 44));
            T += -1 + 44 + 7;
        }
        EXPECT_EQ(row->timeLabel->frame().origin, CGPointMake(58, T - 3));
        T += -3 + row->timeLabel->frame().size.height + 8;
        // The line gets its frame even in the last row, where it is hidden, so the last row is as
        // high as it would be with the line.
        EXPECT_EQ(row->supplementBreakLine->frame(), CGRectMake(58, T, 247, 0.5));
        EXPECT_EQ(row->supplementBreakLine->isHidden(), c.last);
        EXPECT_EQ(row->frame().size.height, T + 0.5);
    }
}

// The stamp falls only for an adopted answer that asks for the animation and isn't elite. Elite
// wins over adopted: it brings its own image and no fall, even with the animation flag set.
TEST_F(CoupleAnswerCell, AdoptStampFallsOntoItsPlace) {
    struct Case {
        const char* name;
        bool elite, selected, animation;
        const char* image;  // "" hidden
        bool plays;
    } cases[] = {
        {"adopted with the stamp", false, true, true, "newAdoptStop.png", true},
        {"adopted without the stamp", false, true, false, "newAdoptStop.png", false},
        {"elite and adopted", true, true, true, "newEpicImg.png", false},
        {"neither", false, false, true, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto a = detailtest::answer("a1", "内容");
        a->elite = c.elite;
        a->selected = c.selected;
        a->selectedAnimation = c.animation;
        auto cell = build(a);
        window->addSubview(cell);
        // This reads the first character of the name, which is the terminating zero when no image
        // is expected.
        EXPECT_EQ(cell->answerTagImg->isHidden(), !*c.image);
        if (*c.image) {
            EXPECT_EQ(cell->answerTagImg->image(), UIImage::imageNamed(c.image));
        }
        // What shows at the start: the model is already in place, the stamp is still falling.
        auto shown = cell->answerTagImg->layer()->presentationLayer();
        const CGAffineTransform start = shown->affineTransform();
        // The presentation layer tells the cases apart: a stamp that plays starts out transformed,
        // while one that doesn't is at identity from the beginning.
        EXPECT_EQ(!CGAffineTransformIsIdentity(start), c.plays);
        EXPECT_EQ(cell->stampPlayed, c.plays);
        if (c.plays) {
            // The stamp starts at five times its size, turned by 0.7 radians, about 40 degrees. As
            // the scale is the same both ways, the order of the two transforms makes no
            // difference.
            const auto expected =
                CGAffineTransformConcat(CGAffineTransformMakeScale(5, 5), CGAffineTransformMakeRotation(0.7));
            EXPECT_TRUE(start == expected);
        }
        // The wait must outlast the fall: everything after it describes the stamp at rest. A
        // longer animation needs a longer wait here.
        testenv::settle(1.8);
        shown = cell->answerTagImg->layer()->presentationLayer();
        EXPECT_TRUE(CGAffineTransformIsIdentity(shown->affineTransform()));
        // The anchor must end at the centre, the layer's default. Any other value would shift the
        // stamp the next time its frame or transform is set.
        EXPECT_EQ(cell->answerTagImg->layer()->anchorPoint(), CGPointMake(0.5, 0.5));
        EXPECT_FALSE(cell->answerTagImg->layer()->hasAnimations());
        EXPECT_TRUE(a->selectedAnimation == c.animation) << "the cell leaves the flag to the screen";
        cell->removeFromSuperview();
    }
}

namespace {
// It derives from NSObject as well as from the delegate interface because the cell's delegate also
// accepts a plain object without that interface. The rows are kept in call order, so repeated
// calls show.
struct CoupleMoreListener : NSObject, YVCoupleQuestionAnswerTableViewCellDelegate {
    std::vector<int32_t> rows;
    void answerCellClickMoreBtnWithRow(YVCoupleQuestionAnswerTableViewCell*, int32_t row) override {
        rows.push_back(row);
    }
};
}  // namespace

// Each viewer gets the controls of their own bar. Votes and comments carry the answer's id "a5",
// while the name button carries the author's id "20002".
TEST_F(CoupleAnswerCell, ControlsPostTheirNotificationsAndMoreAsksTheDelegate) {
    struct Case {
        const char* name;
        bool mine, myQuestion, transformed;
        std::vector<std::string> expected;
    } cases[] = {
        {"somebody else",
         false,
         false,
         false,
         {"agreeAnswerNoti:a5", "disAgreeAnswerNoti:a5", "commentAnswerNoti:a5", "gotoGuestStatue:20002"}},
        {"asker, extra bar open",
         false,
         true,
         true,
         {"adoptAnswerNoti:a5", "publishFollowUpQuestion:a5", "agreeAnswerNoti:a5", "disAgreeAnswerNoti:a5",
          "commentAnswerNoti:a5"}},
        {"answerer", true, false, false, {"publishFollowUpAnswer:a5"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto a = detailtest::answer("a5", "内容");
        a->mine = c.mine;
        // Open only for the asker, whose vote and comment buttons lie in the extra bar and
        // couldn't be tapped while it is hidden.
        a->transformed = c.transformed;
        auto cell = build(a, c.myQuestion);
        // The delegate is told this row number and not the answer, so the cell must be given it
        // before "more" is pressed.
        cell->theRow = 4;
        window->addSubview(cell);
        std::vector<std::shared_ptr<UIButton>> taps;
        // The taps stand in the same order as the expected notifications, and the comparison below
        // depends on that order.
        if (c.myQuestion)
            taps = {cell->adoptBtn, cell->keepAskBtn, cell->agreeBtn2, cell->shitBtn2, cell->commentBtn2};
        else if (c.mine)
            taps = {cell->followUpAnswerButton};
        else
            taps = {cell->agreeBtn1, cell->shitBtn1, cell->commentBtn1, cell->nameBtn};
        const auto posted = postedDuring([&] {
            for (auto& b : taps) ASSERT_TRUE(yv::UITouchSimulation::tapView(*b));
        });
        EXPECT_EQ(posted, c.expected);

        // "More" of the bar on show reaches only a delegate that implements it.
        auto& more = c.myQuestion ? cell->askerMoreBtn : cell->answererMoreBtn;
        // Somebody else's answer shows the default bar, for which no "more" button is tapped here.
        if (c.myQuestion || c.mine) {
            // A delegate without the interface must be passed over: the tap lands and nothing is
            // called.
            auto plain = std::make_shared<NSObject>();
            cell->delegate = plain;
            ASSERT_TRUE(yv::UITouchSimulation::tapView(*more));
            auto listener = std::make_shared<CoupleMoreListener>();
            cell->delegate = listener;
            ASSERT_TRUE(yv::UITouchSimulation::tapView(*more));
            // Exactly one 4 shows that the second tap was reported once and that the first wasn't
            // kept for the later delegate.
            EXPECT_EQ(listener->rows, std::vector<int32_t>{4});
        }
        cell->removeFromSuperview();
    }
}
