// The answer cell of the all-answers screen: what each viewer sees and may press, the text cut
// at 500 units (never inside a surrogate pair), the vertical layout, follow-ups, the expanded
// panel, and the notifications of its controls.
#include <gtest/gtest.h>

#include <chrono>

#include "Yovenaiphone/detail/YVAnswerSupplementView.h"
#include "Yovenaiphone/detail/YVContentTextView.h"
#include "Yovenaiphone/detail/YVCoupleQuestionAnswerTableViewCell.h"
#include "Yovenaiphone/detail/YVMutipleQuestionDetailAnswerTableViewCell.h"
#include "Yovenaiphone/widgets/YVAutoResizeLabel.h"
#include "Yovenaiphone/widgets/YVImageArrayView.h"
#include "Yovenaiphone/widgets/YVImageView.h"
#include "platform/foundation/NSDate.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSNumber.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/TextObject.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/CAShapeLayer.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UITouchSimulation.h"
#include "tests/Yovenaiphone/detail/DetailTestSupport.h"

using Cell = YVMutipleQuestionDetailAnswerTableViewCell;

namespace {

// Fills answer cells from model objects and checks what they show, where they put it and what
// their controls send. A test makes an answer, sets its flags, and gets from fill a newly loaded
// cell that has already been through initData; changes to the model after that need another fill.
// Tests that press controls first add the cell to the window, then record notifications through an
// observer and compare the whole list, so order and extra posts count as well. The layout test
// instead follows the rows downwards with a running position.
class AnswerCell : public ::testing::Test, protected detailtest::DetailTest {
protected:
    // The three flags are set before initData, since the choice of bottom bar and the rounded
    // corners depend on them. A new cell each time means that nothing is left over from an earlier
    // answer.
    std::shared_ptr<Cell> fill(const std::shared_ptr<YVQuestionDetailAnswer>& a, bool myQuestion = false,
                               bool solved = false, bool last = false) {
        auto cell = Cell::loadFromInterfaceFile();
        cell->myQuestion = myQuestion;
        cell->questionSolved = solved;
        cell->judgeCornerRadius = last;
        cell->initData(a);
        return cell;
    }
};

// Counts repetitions, not bytes: 500 times "字" is 500 UTF-16 units but 1500 bytes of UTF-8.
std::string repeat(const std::string& unit, size_t n) {
    std::string s;
    for (size_t i = 0; i < n; ++i) s += unit;
    return s;
}

}  // namespace

TEST_F(AnswerCell, ShowsWhatEachViewerMaySeeAndPress) {
    struct Case {
        const char* name;
        bool anonymous, mine, myQuestion, solved, agreed;
        const char* shownName;
        const char* nameColor;
        // The level is hidden only on somebody else's anonymous answer, and the marker is shown
        // only to the author of an anonymous one. The asker's bar needs an own question that is
        // still unsolved. Votes are closed on one's own answer and after a vote.
        bool levelShown, markerShown, askerBar, votesEnabled;
        // Pressing the avatar opens nothing for one's own answer or for an anonymous one.
        bool avatarPosts;
    } cases[] = {
        {"own anonymous", true, true, false, false, false, "小答", "#98a4b4", true, true, false, false, false},
        {"other anonymous", true, false, false, false, false, "匿名用户", "#98a4b4", false, false, false, true, false},
        {"own plain", false, true, false, false, false, "小答", "#98a4b4", true, false, false, false, false},
        {"asker, unsolved", false, false, true, false, false, "小答", "#0c82da", true, false, true, true, true},
        {"asker, solved", false, false, true, true, false, "小答", "#0c82da", true, false, false, true, true},
        {"already agreed", false, false, false, false, true, "小答", "#0c82da", true, false, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto a = detailtest::answer("a7", "回答的内容");
        // The space is there on purpose: the cell shows "小 答" as "小答".
        a->user = detailtest::user("20002", "小 答");
        a->anonymous = c.anonymous;
        a->mine = c.mine;
        a->agreed = c.agreed;
        auto cell = fill(a, c.myQuestion, c.solved);
        window->addSubview(cell);

        EXPECT_EQ(cell->userName->text(), c.shownName);
        EXPECT_EQ(detailtest::colorOf(*cell->userName), c.nameColor);
        EXPECT_EQ(cell->levelLabel->isHidden(), !c.levelShown);
        if (c.levelShown) {
            EXPECT_EQ(cell->levelLabel->text(), "LV3");
        }
        EXPECT_EQ(cell->pAnonymousView->isHidden(), !c.markerShown);
        // For an anonymous answer of somebody else the avatar must not even have an address to
        // load, as that would reveal the person.
        const bool hiddenPerson = c.anonymous && !c.mine;
        EXPECT_EQ(cell->newUserAvatar->loadingURL().has_value(), !hiddenPerson);
        EXPECT_EQ(cell->myQuestionNotDoneBottomBar->isHidden(), !c.askerBar);
        EXPECT_EQ(cell->defaultBottomBar->isHidden(), c.askerBar);
        // Each bar has buttons of its own, those ending in 1 for the default bar and in 2 for the
        // asker's, and only the visible set is checked and pressed.
        auto& agree = c.askerBar ? cell->agreeBtn2 : cell->agreeBtn1;
        auto& disagree = c.askerBar ? cell->shitBtn2 : cell->shitBtn1;
        auto& comment = c.askerBar ? cell->commentBtn2 : cell->commentBtn1;
        EXPECT_EQ(agree->isEnabled(), c.votesEnabled);
        EXPECT_EQ(disagree->isEnabled(), c.votesEnabled);
        EXPECT_TRUE(comment->isEnabled());
        EXPECT_EQ(agree->titleForState(UIControlStateNormal), "12");
        EXPECT_EQ(disagree->titleForState(UIControlStateNormal), "");  // "0" shows nothing
        EXPECT_EQ(comment->titleForState(UIControlStateNormal), "3");

        std::vector<std::string> posted;
        auto observer = std::make_shared<NSObject>();
        // The empty name listens to every notification, so an unexpected one fails the comparison
        // too. The handler writes to a local vector by reference and is removed before that vector
        // goes out of scope.
        NSNotificationCenter::defaultCenter().addObserver(observer, "", [&](const NSNotification& n) {
            auto t = yv::TextObject::textOf(n.object.get());
            posted.push_back(n.name + ":" + (t ? *t : std::string()));
        });
        // Pressed in every case, also where nothing may be posted. The press itself must land, so
        // a silent avatar is not mistaken for one that was missed.
        ASSERT_TRUE(yv::UITouchSimulation::tapView(*cell->newUserAvatar));
        ASSERT_TRUE(yv::UITouchSimulation::tapView(*comment));
        std::vector<std::string> expected;
        if (c.avatarPosts) expected.push_back("gotoGuestStatue:20002");
        expected.push_back("commentAnswerNoti:a7");
        EXPECT_EQ(posted, expected);
        NSNotificationCenter::defaultCenter().removeObserver(observer.get());
        // Takes the cell out of the window, so that the cells of earlier cases do not pile up
        // there.
        cell->removeFromSuperview();
    }
}

namespace {
// What a vote button shows: its picture, whether the picture is drawn faint, its title's colour.
struct VoteLook {
    std::string picture;
    bool faint = false;
    std::string titleColour;
    bool operator==(const VoteLook&) const = default;
};
// A button without a picture gives an empty name, and an alpha anywhere below 1 counts as faint.
VoteLook lookOf(UIButton& button) {
    auto picture = button.imageView()->image();
    return {picture ? picture->name() : "", button.imageView()->alpha() < 1, detailtest::colorOf(*button.titleLabel())};
}
}  // namespace

// On both answer cells a vote already given stands out: its button shows the given picture in
// the strong blue, while the vote not given is drawn faint (both stay closed, as designed); with
// no vote both show as they always do.
TEST_F(AnswerCell, AVoteGivenLooksGiven) {
    // Faintness and title colour are separate signs: a vote that is closed but not given has a
    // faint picture and keeps the light title, while a given one has a full picture and the strong
    // title.
    const VoteLook open{"answerAgree.png", false, "#81c0e7"}, openNo{"answerDisagree.png", false, "#81c0e7"};
    const VoteLook given{"answerAgreeGiven.png", false, "#0c82da"},
        givenNo{"answerDisagreeGiven.png", false, "#0c82da"};
    const VoteLook closed{"answerAgree.png", true, "#81c0e7"}, closedNo{"answerDisagree.png", true, "#81c0e7"};
    struct Case {
        const char* name;
        bool agreed, disagreed;
        VoteLook agree, disagree;
    } cases[] = {
        {"no vote", false, false, open, openNo},
        {"agreed", true, false, given, closedNo},
        {"disagreed", false, true, closed, givenNo},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto a = detailtest::answer("a7", "回答的内容");
        a->agreed = c.agreed;
        a->disagreed = c.disagreed;
        auto all = fill(a);
        EXPECT_EQ(lookOf(*all->agreeBtn1), c.agree) << "all answers";
        EXPECT_EQ(lookOf(*all->shitBtn1), c.disagree) << "all answers";
        // The second cell class is filled from the same model and must give the same looks, so a
        // change to one cell has to be made in the other as well.
        auto single = YVCoupleQuestionAnswerTableViewCell::loadFromInterfaceFile();
        single->initData(a);
        EXPECT_EQ(lookOf(*single->agreeBtn1), c.agree) << "single answer";
        EXPECT_EQ(lookOf(*single->shitBtn1), c.disagree) << "single answer";
        // Either vote closes the button, so a reader who disagreed cannot agree afterwards.
        EXPECT_EQ(all->agreeBtn1->isEnabled(), !c.agreed && !c.disagreed);
    }
}

TEST_F(AnswerCell, OwnAnonymousMarkerSitsNinePointsAfterTheNameText) {
    auto a = detailtest::answer("a1", "内容");
    // Both flags are needed, because the marker appears only to the author of an anonymous answer.
    a->anonymous = a->mine = true;
    auto cell = fill(a);
    CGRect name = cell->userName->frame();
    // A name wider than its label is clipped, so the marker follows the visible part. With a label
    // 120 wide, a text of 80 puts it at 80 + 9 and a text of 150 at 120 + 9, counted from the
    // label's left edge.
    double textWidth = std::min<double>(cell->userName->contentWidth, name.size.width);
    EXPECT_NEAR(cell->pAnonymousView->frame().origin.x, name.origin.x + textWidth + 9, 1);
    EXPECT_DOUBLE_EQ(cell->pAnonymousView->center().y, cell->userName->center().y);
}

TEST_F(AnswerCell, CutsTheTextAt500UnitsWithoutSplittingAPair) {
    const std::string emoji = "😀";  // two UTF-16 units
    // The limit counts UTF-16 units. After 499 characters an emoji would take units 500 and 501,
    // so the cut moves back to 499 and drops the emoji whole. After 498 characters it ends exactly
    // at 500 and stays. The dots are added on top of the limit and only when something was cut.
    struct Case {
        const char* name;
        std::string text;
        bool showAll;
        bool cut;
        std::string shown;
    } cases[] = {
        {"500 units", repeat("字", 500), false, false, repeat("字", 500)},
        {"501 units", repeat("字", 501), false, true, repeat("字", 500) + "..."},
        {"501 units, all asked for", repeat("字", 501), true, false, repeat("字", 501)},
        {"emoji across the boundary", repeat("字", 499) + emoji + "尾", false, true, repeat("字", 499) + "..."},
        {"emoji ending at 500", repeat("字", 498) + emoji + "尾", false, true, repeat("字", 498) + emoji + "..."},
        {"no content", "", false, false, ""},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto a = detailtest::answer("a1", c.text);
        a->judgeShowAllContent = c.showAll;
        auto cell = fill(a);
        EXPECT_EQ(cell->questionContentTextView->text(), c.shown);
        // Half of a surrogate pair has no valid UTF-8 form, so a cut through the emoji would show
        // up here.
        EXPECT_TRUE(yv::Text::isValidUTF8(cell->questionContentTextView->text()));
        // The label and the button that offer the whole text go with the cut: they are hidden both
        // for a short text and for a long one already shown in full.
        EXPECT_EQ(cell->showAllContentLabel->isHidden(), !c.cut);
        EXPECT_EQ(cell->showAllContentBtn->isHidden(), !c.cut);
    }
}

TEST_F(AnswerCell, LaysOutFromTopToBottomAndSizesTheRow) {
    struct Case {
        const char* name;
        size_t pictures;
        size_t followUps;
        bool transformed;
        bool last;
    } cases[] = {
        {"plain", 0, 0, false, false},
        {"pictures", 3, 0, false, false},
        {"follow-ups", 0, 2, false, true},
        {"expanded last row", 1, 1, true, true},
        {"expanded, not last", 0, 0, true, false},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto a = detailtest::answer("a1", "第一行\n第二行");
        // Only the number of pictures matters: the strip is expected to be 44 points high with one
        // picture or with three, whether or not any of them load.
        for (size_t i = 0; i < c.pictures; ++i) a->image.push_back("http://127.0.0.1:9/p/pic" + std::to_string(i));
        for (size_t i = 0; i < c.followUps; ++i) {
            auto f = std::make_shared<YVQuestionDetailAnswerFollowUp>();
            // The first follow-up is a question and the second is not, so both kinds are laid out
            // in the row with two.
            f->ask = i == 0;
            f->content = "再问一句";
            a->followUp.push_back(f);
        }
        a->transformed = c.transformed;
        auto cell = fill(a, false, false, c.last);

        CGRect name = cell->userName->frame();
        EXPECT_EQ(name.origin.y, cell->newUserAvatar->frame().origin.y);
        CGRect text = cell->questionContentTextView->frame();
        EXPECT_EQ(text.origin.x, name.origin.x + 5) << "the text starts 5 points right of the name";
        EXPECT_EQ(text.origin.y, name.origin.y + name.size.height + 4);
        // T is the running position down the cell: each block is expected at T, or at a fixed
        // offset from it, and then moves T on by its height. It starts 3 points above the bottom
        // of the text view.
        double T = text.origin.y + text.size.height - 3;
        EXPECT_EQ(cell->imageArrayView->isHidden(), c.pictures == 0);
        // The strip starts 5 points above T, but T still moves on by the full 44. With the text
        // ending at 100, T is 97, the strip runs from 92 to 136, T becomes 141 and the time starts
        // at 137; without pictures the time would start at 93.
        if (c.pictures) {
            EXPECT_EQ(cell->imageArrayView->frame(), CGRectMake(text.origin.x, T - 5, text.size.width, 44));
            T += 44;
        }
        T -= 4;
        EXPECT_EQ(cell->timeLabel->frame().origin.y, T);
        T += cell->timeLabel->frame().size.height - 4;
        EXPECT_EQ(cell->extraAskLine->isHidden(), c.followUps == 0);
        // The gap of 8 exists only with follow-ups, whereas the height of the line below is added
        // in either case.
        if (c.followUps) T += 8;
        T += cell->extraAskLine->frame().size.height;  // counted even when hidden
        EXPECT_EQ(cell->supplementBG->isHidden(), c.followUps == 0);
        if (c.followUps) {
            // There must be one view for each follow-up, and the one added last must know that it
            // is last.
            ASSERT_EQ(cell->supplementBG->subviews().size(), c.followUps);
            auto lastView = std::dynamic_pointer_cast<YVAnswerSupplementView>(cell->supplementBG->subviews().back());
            EXPECT_TRUE(lastView->judgeLastSupplement);
            EXPECT_EQ(cell->supplementBG->frame().origin.y, T);
            T += cell->supplementBG->frame().size.height;
        }
        EXPECT_EQ(cell->defaultBottomBar->frame().origin.y, T);
        T += cell->defaultBottomBar->frame().size.height;
        // With T at 200 the content is 196 high and the panel starts at 201. An open panel of 50
        // then makes the row 251 high, ending exactly at the panel's bottom edge; with the panel
        // closed the row is 201.
        EXPECT_EQ(cell->answerContentView->frame().size.height, T - 4);
        const double panel = cell->answerExtraView->frame().size.height;
        EXPECT_DOUBLE_EQ(cell->frame().size.height, T + 1 + (c.transformed ? panel : 0));
        EXPECT_EQ(cell->answerExtraView->isHidden(), !c.transformed);
        EXPECT_EQ(cell->extraArrow->isHidden(), !c.transformed);
        if (c.transformed) {
            EXPECT_EQ(cell->answerExtraView->frame().origin.y, T - 4 + 5);
            // The arrow starts 7.5 points above the top of the panel and so reaches up towards the
            // content.
            EXPECT_EQ(cell->extraArrow->frame().origin.y, T - 4 + 5 - 7.5);
        }
        auto contentMask = std::dynamic_pointer_cast<CAShapeLayer>(cell->answerContentView->layer()->mask());
        auto panelMask = std::dynamic_pointer_cast<CAShapeLayer>(cell->answerExtraView->layer()->mask());
        // Both views keep a mask in every case; square corners are a mask with radius 0 and not a
        // missing one.
        ASSERT_TRUE(contentMask && panelMask);
        // Only the lowest visible block of the last row is rounded: the content while the panel is
        // closed, the panel once it is open.
        EXPECT_DOUBLE_EQ(contentMask->cornerRadius, c.last && !c.transformed ? 5 : 0);
        EXPECT_DOUBLE_EQ(panelMask->cornerRadius, c.last && c.transformed ? 5 : 0);
    }
}

// The text starts 5 points right of the name and ends inside the card, the time under it and the
// asker's bar under that start on the line of the name; the bar keeps off the time.
TEST_F(AnswerCell, TextTimeAndBarKeepToTheNamesLine) {
    // The asker sees a different bottom bar from everybody else, so the spacing is checked once
    // for each bar.
    for (const bool asker : {false, true}) {
        SCOPED_TRACE(asker ? "the asker" : "anybody");
        auto a = detailtest::answer(
            "a1", "这是一个流传很广的误会。长城虽然很长，但宽度只有几米，在近地轨道上用肉眼几乎看不到。");
        a->time = NSDateNow() - std::chrono::hours(24 * 400);
        auto cell = fill(a, asker);
        const CGRect name = cell->userName->frame();
        const CGRect text = cell->questionContentTextView->frame();
        EXPECT_EQ(text.origin.x, name.origin.x + 5) << "the text starts 5 points right of the name";
        EXPECT_EQ(cell->timeLabel->frame().origin.x, name.origin.x);
        EXPECT_LE(CGRectGetMaxX(text), CGRectGetMaxX(cell->answerContentView->frame()));
        // Takes the rectangle of the text in the cell's coordinates, the same ones used for the
        // bar's contents, so the two can be compared directly.
        const CGRect time = detailtest::textRectOf(*cell->timeLabel, *cell);
        UIView& bar = asker ? *cell->myQuestionNotDoneBottomBar : *cell->defaultBottomBar;
        ASSERT_FALSE(bar.isHidden());
        const auto contents = detailtest::barContents(bar, *cell);
        ASSERT_FALSE(contents.empty());
        for (const auto& [what, r] : contents) {
            // Being clear in one direction is enough. If the time text ends at x 120 and y 140, an
            // item at x 124 may sit at any height, while one at x 60 must start at y 144 or lower.
            EXPECT_TRUE(r.origin.x >= CGRectGetMaxX(time) + 4 || r.origin.y >= CGRectGetMaxY(time) + 4) << what;
        }
        if (asker) {
            EXPECT_EQ(contents.front().first, "采纳");
            EXPECT_NEAR(contents.front().second.origin.x, name.origin.x, 1) << "the bar's first caption";
        }
    }
}

TEST_F(AnswerCell, TagsAndPostedAnswers) {
    struct Case {
        bool elite, selected;
        const char* tag;  // "" hidden
    } tags[] = {{true, true, "newEpicImg.png"}, {false, true, "newAdoptStop.png"}, {false, false, ""}};
    for (auto& c : tags) {
        auto a = detailtest::answer("a1", "内容");
        a->elite = c.elite;
        a->selected = c.selected;
        auto cell = fill(a);
        // The first character is the terminating zero only for the empty name, so the name doubles
        // as the expected visibility and marks the row in a failure message.
        EXPECT_EQ(cell->answerTagImg->isHidden(), !*c.tag) << c.tag;
    }

    // A posted answer shows its own picture data and cannot be commented yet.
    auto posted = detailtest::answer("fakeID", "刚发的回答");
    posted->fake = true;
    // This address must be passed over, because a posted answer takes its pictures from
    // fakeImageDatas.
    posted->image = {"http://127.0.0.1:9/p/ignored"};
    posted->fakeImageDatas = {{1, 2, 3}};
    auto cell = fill(posted);
    EXPECT_FALSE(cell->imageArrayView->isHidden());
    ASSERT_EQ(cell->imageArrayView->imageArrayRemember.size(), 1u);
    // Raw bytes in the list, rather than an address, prove which of the two sources was used.
    EXPECT_TRUE(std::holds_alternative<std::vector<uint8_t>>(cell->imageArrayView->imageArrayRemember[0]));
    EXPECT_FALSE(cell->commentBtn1->isEnabled());
    EXPECT_FALSE(cell->commentBtn2->isEnabled());
    // With the data gone the strip must hide although the address is still set, so there is no
    // falling back to it.
    posted->fakeImageDatas.clear();
    cell = fill(posted);
    EXPECT_TRUE(cell->imageArrayView->isHidden());
}

namespace {
// Derives from both types: NSObject so that the cell can hold it as its delegate, and the delegate
// interface so that the cell finds the method to call.
struct MoreListener : NSObject, YVMutipleQuestionDetailAnswerTableViewCellDelegate {
    std::vector<int32_t> rows;
    void answerCellClickMoreBtnWithRow(YVMutipleQuestionDetailAnswerTableViewCell*, int32_t row) override {
        rows.push_back(row);
    }
};
}  // namespace

TEST_F(AnswerCell, ControlsOfTheAskersBarPostTheirNotifications) {
    // At 600 characters the text is cut, which brings up the button for the whole text that is
    // pressed below.
    auto a = detailtest::answer("a5", repeat("字", 600));
    auto cell = fill(a, true, false);
    // This is the number the listener must be given when the fold is pressed.
    cell->theRow = 4;
    window->addSubview(cell);
    // The long text puts the bar below the screen: move the cell up until it shows.
    CGRect f = cell->frame();
    // Shifts the cell so that the top of the bar lands at y 300. A bar at 700 inside the cell puts
    // the cell itself at -400; the size stays as it was.
    cell->setFrame(
        CGRectMake(0, 300 - cell->myQuestionNotDoneBottomBar->frame().origin.y, f.size.width, f.size.height));
    std::vector<std::string> posted;
    auto observer = std::make_shared<NSObject>();
    NSNotificationCenter::defaultCenter().addObserver(observer, "", [&](const NSNotification& n) {
        auto t = yv::TextObject::textOf(n.object.get());
        // An object that holds no text is written as its integer value, which is how the last
        // entry comes to read "showAllContentNoti:0".
        posted.push_back(n.name + ":" + (t ? *t : std::to_string(NSNumber::intValueOf(n.object.get()))));
    });
    // The presses are made in the order of the expected list, and each one must land on its
    // button.
    for (auto& b : {cell->agreeBtn2, cell->shitBtn2, cell->adoptBtn, cell->keepAskBtn, cell->showAllContentBtn})
        ASSERT_TRUE(yv::UITouchSimulation::tapView(*b));
    EXPECT_EQ(posted, (std::vector<std::string>{"agreeAnswerNoti:a5", "disAgreeAnswerNoti:a5", "adoptAnswerNoti:a5",
                                                "publishFollowUpQuestion:a5", "showAllContentNoti:0"}));

    // The fold reaches only a delegate that implements it.
    auto plain = std::make_shared<NSObject>();
    cell->delegate = plain;
    // A delegate without the method must simply be passed over; this call leaves no trace.
    cell->doTransform();
    auto listener = std::make_shared<MoreListener>();
    cell->delegate = listener;
    cell->doTransform();
    // A single entry shows that only the second call was reported, and 4 is the row set on the
    // cell above.
    EXPECT_EQ(listener->rows, std::vector<int32_t>{4});
}
