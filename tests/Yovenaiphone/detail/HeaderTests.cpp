// The question detail header: its heights with and without supplements and the answerer strip,
// the place and reward badge rules, the asker's name and taps; and the answerers list with its
// adoption rates and the rows of anonymous answers.
#include <gtest/gtest.h>

#include "Yovenaiphone/data/models/YVLocationObject.h"
#include "Yovenaiphone/detail/YVAnswerPeopleShowCell.h"
#include "Yovenaiphone/detail/YVAnswerPeopleShowViewController.h"
#include "Yovenaiphone/detail/YVContentTextView.h"
#include "Yovenaiphone/detail/YVMutipleHeadAnswerView.h"
#include "Yovenaiphone/detail/YVMutipleHeadSupplementSoloView.h"
#include "Yovenaiphone/detail/YVMutipleHeadSupplementView.h"
#include "Yovenaiphone/detail/YVMutipleHeadTitleView.h"
#include "Yovenaiphone/detail/YVMutipleQuestionDetailHeadView.h"
#include "Yovenaiphone/detail/YVSinglePeople.h"
#include "Yovenaiphone/usercenter/YVGuestStatueViewController.h"
#include "Yovenaiphone/widgets/YVAutoResizeLabel.h"
#include "Yovenaiphone/widgets/YVImageArrayView.h"
#include "Yovenaiphone/widgets/YVImageView.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/TextObject.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/CAShapeLayer.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UITouchSimulation.h"
#include "tests/Yovenaiphone/detail/DetailTestSupport.h"

namespace {

class Header : public ::testing::Test, protected detailtest::DetailTest {};

// A question by user "30003" with the given numbers of answers and supplements. Ownership,
// anonymity, reward and place are left as a new record has them; tests that need these set them
// before filling a view.
std::shared_ptr<YVQuestionDetail> question(size_t answers, size_t supplements) {
    auto q = std::make_shared<YVQuestionDetail>();
    q->dataID = "q1";
    q->title = "长城有多长";
    q->content = "听说有两万多公里";
    q->time = NSDateNow();
    q->user = detailtest::user("30003", "提问的人");
    for (size_t i = 0; i < answers; ++i) q->answer.push_back(detailtest::answer("a" + std::to_string(i), "回答"));
    for (size_t i = 0; i < supplements; ++i) {
        auto s = std::make_shared<YVQuestionDetailSupplement>();
        s->content = "补充一点";
        s->time = NSDateNow();
        q->supplement.push_back(s);
    }
    return q;
}

// The couple flag is set before the fill, because initData decides then whether the answerer strip
// is built.
std::shared_ptr<YVMutipleQuestionDetailHeadView> header(const std::shared_ptr<YVQuestionDetail>& q, bool couple) {
    auto h = std::make_shared<YVMutipleQuestionDetailHeadView>(CGRectMake(0, 0, 320, 200));
    h->setForCouple(couple);
    h->initData(q);
    return h;
}

}  // namespace

// Checks the vertical arithmetic against the heights the parts report themselves, so text metrics
// may change without breaking it. T is the title block, S the supplements (0 without any) and A
// the answerer strip.
TEST_F(Header, HeightsFollowTheBlockTheSupplementsAndTheStrip) {
    struct Case {
        size_t answers, supplements;
        bool couple;
        bool strip;
    } cases[] = {
        {3, 0, false, true}, {3, 0, true, false}, {0, 0, false, false}, {2, 1, false, true}, {1, 3, true, false}};
    for (auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.answers) + " answers, " + std::to_string(c.supplements) + " supplements" +
                     (c.couple ? ", single-answer screen" : ""));
        auto h = header(question(c.answers, c.supplements), c.couple);
        const double T = h->headTitleView->frame().size.height;
        const double S = h->headSupplementView ? h->headSupplementView->frame().size.height : 0;
        EXPECT_EQ(h->headSupplementView != nullptr, c.supplements > 0);
        // The strip needs answers and the ordinary screen together: three answers show it there
        // and not on the single-answer screen, and no answers show none on either.
        EXPECT_EQ(h->answerPeopleView != nullptr, c.strip);
        // The background starts at 5 and is T + S - 5 high, so its lower edge falls exactly at T +
        // S, where title block and supplements end.
        EXPECT_EQ(h->topHeadBackgroundView->frame(), CGRectMake(5, 5, 310, T + S - 5));
        // First in the subview list means drawn first, so the background lies behind the texts and
        // does not cover them.
        EXPECT_EQ(h->subviews().front(), h->topHeadBackgroundView);
        if (c.strip) {
            const double A = h->answerPeopleView->frame().size.height;
            // The strip's backing begins 5 below the card and is A + 5 high, the strip itself
            // sitting 5 down in it. It therefore ends at T + S + A + 10, which is the header's
            // full height.
            EXPECT_EQ(h->mutipleHeadBackView->frame(), CGRectMake(0, T + S + 5, 320, A + 5));
            EXPECT_EQ(h->answerPeopleView->frame().origin.y, 5);
            EXPECT_DOUBLE_EQ(h->frame().size.height, T + S + A + 10);
        } else {
            // Without a strip just the 5 points under the card remain.
            EXPECT_DOUBLE_EQ(h->frame().size.height, T + S + 5);
        }
        if (c.supplements) {
            // Each supplement under the one before it; only the first is marked first and only
            // the last has no break line.
            double y = 0;
            auto& solos = h->headSupplementView->subviews();
            // Stops here on a wrong number, since the loop takes each subview's index as its
            // supplement's place in the list.
            ASSERT_EQ(solos.size(), c.supplements);
            for (size_t i = 0; i < solos.size(); ++i) {
                auto solo = std::dynamic_pointer_cast<YVMutipleHeadSupplementSoloView>(solos[i]);
                EXPECT_EQ(solo->frame().origin.y, y);
                // The first supplement's text starts 10 down and the later ones 5. A lone
                // supplement is first and last at once: it has the 10 and no break line.
                EXPECT_EQ(solo->contentTextView->frame().origin.y, i == 0 ? 10 : 5);
                EXPECT_EQ(solo->breakLine == nullptr, i + 1 == solos.size());
                y += solo->frame().size.height;
            }
            // The block is exactly the sum of its supplements, with no padding of its own.
            EXPECT_DOUBLE_EQ(S, y);
        }
    }
    auto h = header(question(1, 0), true);
    // Rounds the top alone, so that something can join the card below. The work is done by a mask,
    // and the layer's own radius must drop to 0 or the bottom corners would stay round.
    h->setHeadBackGroundViewTopCornerRadiusOnly();
    auto mask = std::dynamic_pointer_cast<CAShapeLayer>(h->topHeadBackgroundView->layer()->mask());
    ASSERT_TRUE(mask);
    EXPECT_EQ(mask->roundedCorners, UIRectCornerTopLeft | UIRectCornerTopRight);
    EXPECT_DOUBLE_EQ(h->topHeadBackgroundView->layer()->cornerRadius(), 0);
}

// The break belongs to the content: empty or absent content adds none, while an absent title still
// leaves the break in front of the content.
TEST_F(Header, TextIsTitleThenContent) {
    struct Case {
        std::optional<std::string> title, content;
        std::string shown;
    } cases[] = {{"标题", "内容", "标题\n内容"},
                 {"标题", "", "标题"},
                 {"标题", std::nullopt, "标题"},
                 {std::nullopt, "内容", "\n内容"}};
    for (auto& c : cases) {
        auto q = question(0, 0);
        q->title = c.title;
        q->content = c.content;
        auto block = YVMutipleHeadTitleView::loadFromInterfaceFile();
        block->initData(q);
        EXPECT_EQ(block->contentTextView->text(), c.shown);
        // The text lines up with the asker's name, although the two are separate views.
        EXPECT_EQ(block->contentTextView->frame().origin.x, block->userName->frame().origin.x);
    }
}

TEST_F(Header, PlaceAndBadgeRules) {
    // Three rules are tested here. A reward badge exists whenever there is a score, but has a
    // picture only for some scores. A place is cut to its first two words and then to 16 UTF-16
    // units plus three dots. The place is hidden only by the exact text "true". The emoji case has
    // 15 units and then a character of two, so a cut at 16 would split it and the text ends after
    // 15.
    struct Case {
        const char* name;
        std::optional<std::string> score;
        std::optional<std::string> place;
        std::optional<std::string> judgeHide;
        bool badgeImage;
        std::string placeShown;  // "" when the place row is removed
    } cases[] = {
        {"20 points, no place", "20", std::nullopt, std::nullopt, true, ""},
        {"30 points beside a place", "30", "北京市 海淀区", std::nullopt, false, "北京市 海淀区"},
        {"0 points", "0", "上海", std::nullopt, false, "上海"},
        {"no reward, three words", std::nullopt, "北京市 海淀区 中关村", std::nullopt, false, "北京市 海淀区"},
        {"16 units whole", std::nullopt, "一二三四五六七八九十一二三四五六", std::nullopt, false,
         "一二三四五六七八九十一二三四五六"},
        {"17 units cut", std::nullopt, "一二三四五六七八九十一二三四五六七", std::nullopt, false,
         "一二三四五六七八九十一二三四五六..."},
        {"emoji across 16", std::nullopt, "一二三四五六七八九十一二三四五😀", std::nullopt, false,
         "一二三四五六七八九十一二三四五..."},
        {"hidden", std::nullopt, "上海", "true", false, ""},
        {"TRUE is not hidden", std::nullopt, "上海", "TRUE", false, "上海"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto q = question(0, 0);
        q->score = c.score;
        if (c.place) {
            q->location = std::make_shared<YVQuestionDetailLocation>();
            q->location->name = c.place;
            q->location->latitude = "39.9";
            q->location->longitude = "116.3";
            q->location->judgeHide = c.judgeHide;
        }
        auto block = YVMutipleHeadTitleView::loadFromInterfaceFile();
        block->initData(q);
        // The badge view follows the presence of a score, not its value: "0" and "30" create one
        // too, just without a picture.
        EXPECT_EQ(block->rewardView != nullptr, c.score.has_value());
        if (block->rewardView) {
            EXPECT_EQ(block->rewardView->image() != nullptr, c.badgeImage);
        }
        const bool shown = !c.placeShown.empty();
        // An unwanted place row is taken out of the block altogether and not just hidden, hence
        // the look at its superview.
        EXPECT_EQ(block->positionView->superview().get() == block.get(), shown);
        if (!shown) continue;
        EXPECT_EQ(block->positionLabel->text(), c.placeShown);
        CGRect p = block->positionView->frame();
        if (block->rewardView) {
            CGRect r = block->rewardView->frame();
            // Next to a badge the place starts 9 points after the badge's right edge and 1 point
            // above its top.
            EXPECT_EQ(p.origin, CGPointMake(r.origin.x + r.size.width + 9, r.origin.y - 1));
        } else {
            EXPECT_EQ(p.origin.x, 57);
            // Without a badge the place row stands at 57 and the time goes under it, by the place
            // label's height plus 6, so a taller label pushes the time down.
            EXPECT_EQ(block->timeLabel->frame().origin.y, p.origin.y + block->positionLabel->frame().size.height + 6);
        }
    }
    EXPECT_EQ(YVMutipleHeadTitleView::offerScoreImageName(20).value_or(""), "score20.png");
    EXPECT_FALSE(YVMutipleHeadTitleView::offerScoreImageName(0));
    EXPECT_FALSE(YVMutipleHeadTitleView::offerScoreImageName(30));
}

TEST_F(Header, AskerShownAsTheViewerMaySeeAndTapsPostOnlyForOthers) {
    // The signed-in name differs from the name in the question's record, so the cases can tell
    // which of the two the block used.
    detailtest::signIn();
    // All four combinations of ownership and anonymity. Ownership decides first: an own question
    // shows the login's name and level, with an extra icon if it is anonymous. Only for someone
    // else's question does anonymity hide the asker. The avatar tap posts in one case alone,
    // another user's question asked openly.
    struct Case {
        const char* name;
        bool mine, anonymous;
        const char* shownName;
        bool levelShown, icon, anonymousAvatar, posts;
    } cases[] = {
        {"another user's", false, false, "提问的人", true, false, false, true},
        {"another user's anonymous", false, true, "匿名用户", false, false, true, false},
        {"own anonymous", true, true, "小悠", true, true, false, false},
        {"own", true, false, "小悠", true, false, false, false},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto q = question(0, 0);
        q->mine = c.mine;
        q->anonymous = c.anonymous;
        // Every case gets a place, so the position button is on screen and can be tapped in each.
        q->location = std::make_shared<YVQuestionDetailLocation>();
        q->location->name = "北京";
        q->location->latitude = "39.9";
        q->location->longitude = "116.3";
        auto block = YVMutipleHeadTitleView::loadFromInterfaceFile();
        block->initData(q);
        window->addSubview(block);
        EXPECT_EQ(block->userName->text(), c.shownName);
        EXPECT_EQ(block->levelLabel->isHidden(), !c.levelShown);
        EXPECT_EQ(block->anonymousIcon != nullptr, c.icon);
        if (c.icon) {
            EXPECT_EQ(block->anonymousIcon->frame().origin.y, block->userName->frame().origin.y + 3);
        }
        // The anonymous avatar has no address to load, so even a request for the picture cannot
        // give the asker away.
        EXPECT_EQ(block->userAvatar->userAvatar->loadingURL().has_value(), !c.anonymousAvatar);
        EXPECT_EQ(block->userAvatar->frame().origin, CGPointMake(15, 13));

        std::vector<std::string> posted;
        std::shared_ptr<NSObject> place;
        auto observer = std::make_shared<NSObject>();
        NSNotificationCenter::defaultCenter().addObserver(observer, "", [&](const NSNotification& n) {
            auto t = yv::TextObject::textOf(n.object.get());
            // Notifications are kept in order as the name, followed by the text they carry if they
            // carry one. A single comparison then shows a missing, an extra and a misplaced post.
            posted.push_back(n.name + (t ? ":" + *t : std::string()));
            if (n.name == "gotoMapView") place = n.object;
        });
        ASSERT_TRUE(yv::UITouchSimulation::tapView(*block->avatarBtn));
        ASSERT_TRUE(yv::UITouchSimulation::tapView(*block->positionBtn));
        // The avatar is tapped before the place, so its post, where there is one, comes first. The
        // place opens in every case, own and anonymous questions included.
        std::vector<std::string> expected;
        if (c.posts) expected.push_back("gotoGuestStatue:30003");
        expected.push_back("gotoMapView");
        EXPECT_EQ(posted, expected);
        auto location = std::dynamic_pointer_cast<YVLocationObject>(place);
        ASSERT_TRUE(location);
        EXPECT_EQ(location->latitude.value_or(""), "39.9");
        // The posted location carries the coordinates without the name, although the question's
        // own record has one.
        EXPECT_FALSE(location->name);
        // The block captures this case's local variables by reference, so it must be gone before
        // they are.
        NSNotificationCenter::defaultCenter().removeObserver(observer.get());
        block->removeFromSuperview();
    }
}

TEST_F(Header, StripTapPostsOnceAndPostedPicturesComeFromData) {
    auto q = question(2, 0);
    auto h = header(q, false);
    window->addSubview(h);
    int taps = 0;
    auto observer = std::make_shared<NSObject>();
    NSNotificationCenter::defaultCenter().addObserver(observer, "headAnswersViewClickNoti",
                                                      [&](const NSNotification&) { ++taps; });
    // The tap lands on the label, not on a button, and must still count. One tap has to give one
    // post even though several views lie on top of each other there.
    ASSERT_TRUE(yv::UITouchSimulation::tapView(*h->answerPeopleView->answerCountLabel));
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(h->answerPeopleView->answerCountLabel->text(), "有2人参与回答");

    auto posted = question(0, 0);
    posted->fake = true;
    posted->mine = true;
    // One address against two pieces of data: the row remembering two pictures shows that a
    // question just posted from this device uses its local data. The single bytes are not
    // pictures, as only their number matters here.
    posted->image = {"http://127.0.0.1:9/p/x"};
    posted->fakeImageDatas = {{1}, {2}};
    auto block = YVMutipleHeadTitleView::loadFromInterfaceFile();
    block->initData(posted);
    ASSERT_TRUE(block->imageArrayView);
    EXPECT_EQ(block->imageArrayView->imageArrayRemember.size(), 2u);
    EXPECT_EQ(block->imageArrayView->frame().size.height, 40);
}

TEST_F(Header, AnswerersListRatesAndAnonymousRows) {
    // The share is rounded to a whole percent: 3 of 4 gives 75, and 2 of 3 is 66.7 and gives 67.
    // No answers at all must not lead to a division by zero and reads 0%, as does an absent
    // adoption count.
    struct Rate {
        std::optional<std::string> adopted, answers;
        const char* text;
    } rates[] = {{"3", "4", "采纳率 75%"},
                 {"2", "3", "采纳率 67%"},
                 {"0", "5", "采纳率 0%"},
                 {"5", "0", "采纳率 0%"},
                 {std::nullopt, "5", "采纳率 0%"}};
    for (auto& r : rates) EXPECT_EQ(YVAnswerPeopleShowCell::ratioText(r.adopted, r.answers), r.text);

    struct Row {
        const char* name;
        bool anonymous, mine;
        std::optional<std::string> gender;
        const char* shownName;
        bool details;             // level and rate shown
        const char* genderImage;  // "" hidden
        double rateX;
        bool posts;
    } rows[] = {
        {"man", false, false, "男", "答题人", true, "maleGender", 60 + 12 + 10, true},
        {"woman", false, false, "女", "答题人", true, "femaleGender", 60 + 12 + 10, true},
        {"no gender", false, false, std::nullopt, "答题人", true, "", 90, true},
        {"other anonymous", true, false, "男", "热心网友", false, "", 90, false},
        {"own anonymous", true, true, "男", "答题人", true, "maleGender", 60 + 12 + 10, false},
    };
    for (auto& r : rows) {
        SCOPED_TRACE(r.name);
        auto a = detailtest::answer("a1", "回答");
        a->user = detailtest::user("40004", "答题人", "5");
        a->user->gender = r.gender;
        // Three adopted out of four, which is the 75% expected below wherever the rate is shown.
        a->user->numOfBestAnswers = "3";
        a->user->numOfAnswers = "4";
        a->anonymous = r.anonymous;
        a->mine = r.mine;
        auto cell = YVAnswerPeopleShowCell::loadFromInterfaceFile();
        cell->initData(a);
        window->addSubview(cell);
        EXPECT_EQ(cell->userName->text(), r.shownName);
        EXPECT_EQ(cell->levelLabel->isHidden(), !r.details);
        EXPECT_EQ(cell->ratioLabel->isHidden(), !r.details);
        if (r.details) {
            EXPECT_EQ(cell->levelLabel->text(), "LV5");
            EXPECT_EQ(cell->ratioLabel->text(), "采纳率 75%");
        }
        // The expectation is read from the first character: an empty name starts with the
        // terminating zero, which means no gender picture.
        EXPECT_EQ(cell->genderView->isHidden(), !*r.genderImage);
        // The rate makes room for the gender picture: it starts at 60 + 12 + 10 = 82 beside one
        // and at 90 when there is none.
        EXPECT_EQ(cell->ratioLabel->frame().origin.x, r.rateX);
        EXPECT_EQ(cell->endLine->frame().size.height, 0.5);
        int posted = 0;
        auto observer = std::make_shared<NSObject>();
        NSNotificationCenter::defaultCenter().addObserver(observer, "gotoGuestStatue",
                                                          [&](const NSNotification&) { ++posted; });
        ASSERT_TRUE(yv::UITouchSimulation::tapView(*cell->avatarButton));
        EXPECT_EQ(posted, r.posts ? 1 : 0);
        // The counter is local to this case and captured by reference, so the observer goes before
        // the next row is built.
        NSNotificationCenter::defaultCenter().removeObserver(observer.get());
        cell->removeFromSuperview();
    }
}

// The list screen listens for the same notification that its rows post, and so may other screens
// below it in the stack. It may act only while it is the top screen, or one tap could push several
// pages.
TEST_F(Header, AnswerersListOpensUserPagesOnlyWhileOnTop) {
    auto list = std::make_shared<YVAnswerPeopleShowViewController>();
    auto a = detailtest::answer("a1", "回答");
    // The answers are handed over before the push, so the table has its rows when it is first laid
    // out.
    list->setDataArray({a, detailtest::answer("a2", "回答")});
    auto nav = std::make_shared<UINavigationController>(std::make_shared<UIViewController>());
    window->setRootViewController(nav);
    nav->pushViewController(list, false);
    window->layoutIfNeeded();
    // Moves the run loop's time on by a second so that work scheduled by the push is done before
    // frames are read.
    yv::RunLoop::main().fastForwardBy(1);
    EXPECT_EQ(list->peopleTableView->frame(), CGRectMake(0, 65, 320, 568 - 64));
    EXPECT_EQ(list->tableViewNumberOfRowsInSection(list->peopleTableView.get(), 0), 2);
    EXPECT_EQ(list->tableViewHeightForRowAtIndexPath(list->peopleTableView.get(), NSIndexPath{0, 1}), 67);

    // Posted directly instead of by tapping a row, so this tests the screen's reaction apart from
    // the cell's rules.
    NSNotificationCenter::defaultCenter().postNotificationName("gotoGuestStatue",
                                                               std::make_shared<yv::TextObject>("40004"));
    yv::RunLoop::main().fastForwardBy(1);
    auto page = std::dynamic_pointer_cast<YVGuestStatueViewController>(nav->topViewController());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->userIDStr, "40004");
    // Covered by the user page, the list opens nothing more.
    NSNotificationCenter::defaultCenter().postNotificationName("gotoGuestStatue",
                                                               std::make_shared<yv::TextObject>("50005"));
    yv::RunLoop::main().fastForwardBy(1);
    // The root, the list and the one user page. A fourth controller would mean that the covered
    // list had reacted to the second id.
    EXPECT_EQ(nav->viewControllers().size(), 3u);
}

TEST_F(Header, EmptyAnswerListGivesNoStripAndAnEmptyAnswerersTable) {
    auto h = header(question(0, 0), false);
    EXPECT_FALSE(h->answerPeopleView);
    EXPECT_FALSE(h->mutipleHeadBackView);
    // setDataArray is deliberately not called, so this covers a screen that was never given any
    // answers: it must come up with zero rows and no cells.
    auto list = std::make_shared<YVAnswerPeopleShowViewController>();
    auto nav = std::make_shared<UINavigationController>(std::make_shared<UIViewController>());
    window->setRootViewController(nav);
    nav->pushViewController(list, false);
    window->layoutIfNeeded();
    yv::RunLoop::main().fastForwardBy(1);
    EXPECT_EQ(list->tableViewNumberOfRowsInSection(list->peopleTableView.get(), 0), 0);
    EXPECT_TRUE(list->peopleTableView->visibleCells().empty());
}
