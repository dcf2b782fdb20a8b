// The answerer strip of the question header: only the count line up to 3 answers, the avatar row
// from 4 on (positions, content width, badges, anonymous avatars and their taps), and the
// supplement stack's rows as first and last.
#include <gtest/gtest.h>

#include "Yovenaiphone/detail/YVHeadAnswerSoloView.h"
#include "Yovenaiphone/detail/YVMutipleHeadAnswerView.h"
#include "Yovenaiphone/detail/YVMutipleHeadSupplementSoloView.h"
#include "Yovenaiphone/detail/YVMutipleHeadSupplementView.h"
#include "Yovenaiphone/widgets/YVImageView.h"
#include "platform/foundation/NSDate.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/TextObject.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/CAShapeLayer.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/UITouchSimulation.h"
#include "tests/Yovenaiphone/detail/DetailTestSupport.h"
#include "tests/support/DumpGolden.h"

namespace {

// The test bodies derive from this class, so the protected base gives them its window, which the
// tap test adds its strips to.
class AnswererStrip : public ::testing::Test, protected detailtest::DetailTest {};

// Builds new objects on each call, so a test may change one answer without touching another case's
// list. The index goes into both ids: the third answer is "a2" by user "20002", the id the tap
// test waits for.
std::vector<std::shared_ptr<YVQuestionDetailAnswer>> stripAnswers(size_t n) {
    std::vector<std::shared_ptr<YVQuestionDetailAnswer>> list;
    for (size_t i = 0; i < n; ++i) {
        auto a = detailtest::answer("a" + std::to_string(i), "回答");
        a->user = detailtest::user("2000" + std::to_string(i), "答题人");
        list.push_back(a);
    }
    return list;
}

// Returns the avatars in subview order and leaves out what else the scroll view holds, such as the
// badges. The tests use that order as the answer order: avatarsOf(strip)[2] stands for list[2].
std::vector<std::shared_ptr<YVHeadAnswerSoloView>> avatarsOf(const YVMutipleHeadAnswerView& strip) {
    std::vector<std::shared_ptr<YVHeadAnswerSoloView>> out;
    for (auto& v : strip.answerPeopleScrollView->subviews())
        if (auto solo = std::dynamic_pointer_cast<YVHeadAnswerSoloView>(v)) out.push_back(solo);
    return out;
}

// Badges have no type of their own here. An image view counts as one when its first subview is a
// label, and the label's text is returned. The test for an empty subview list has to come before
// front(), which is undefined on an empty list.
std::vector<std::string> badgesOf(const YVMutipleHeadAnswerView& strip) {
    std::vector<std::string> out;
    for (auto& v : strip.answerPeopleScrollView->subviews())
        if (auto badge = std::dynamic_pointer_cast<UIImageView>(v); badge && !badge->subviews().empty())
            if (auto label = std::dynamic_pointer_cast<UILabel>(badge->subviews().front()))
                out.push_back(label->text());
    return out;
}

}  // namespace

// The sizes 3 and 4 sit on either side of the switch from the bare count line to the avatar row;
// 1, 2 and 6 show that the rule holds further out.
TEST_F(AnswererStrip, CountLineUpToThreeAnswersAndTheRowFromFour) {
    for (size_t n : {1, 2, 3, 4, 6}) {
        SCOPED_TRACE(std::to_string(n) + " answers");
        auto strip = YVMutipleHeadAnswerView::loadFromInterfaceFile();
        strip->initAnswerPeopleWithData(stripAnswers(n));
        EXPECT_EQ(strip->answerCountLabel->text(), "有" + std::to_string(n) + "人参与回答");
        EXPECT_EQ(strip->answerPeopleCount, static_cast<int64_t>(n));
        // Measured after the strip is filled, and the base of the heights below: the strip is
        // exactly this high without a row and this plus the row's height with one.
        const double top = strip->headAnswerTopView->frame().size.height;
        EXPECT_TRUE(strip->clipsToBounds());
        auto mask = std::dynamic_pointer_cast<CAShapeLayer>(strip->backGroundView->layer()->mask());
        ASSERT_TRUE(mask);
        EXPECT_EQ(mask->roundedCorners, UIRectCornerTopLeft | UIRectCornerTopRight);
        // The background reaches 15 points past the top view. With up to three answers that makes
        // it taller than the strip itself, which is why the strip has to clip to its bounds.
        EXPECT_EQ(strip->backGroundView->frame().size.height, top + 15);
        if (n <= 3) {
            EXPECT_TRUE(strip->answerPeopleScrollView->isHidden());
            EXPECT_TRUE(strip->headAnswerBottomView->isHidden());
            EXPECT_TRUE(avatarsOf(*strip).empty());
            EXPECT_EQ(strip->frame().size.height, top);
            // Without a row there are no avatars, content size or shade to measure, so the smaller
            // sizes stop here.
            continue;
        }
        const auto avatars = avatarsOf(*strip);
        // Stops the test on a wrong count, because the loop below indexes avatars up to n - 1.
        ASSERT_EQ(avatars.size(), n);
        for (size_t i = 0; i < n; ++i) {
            // Avatars are 32 points wide with 20 between them, a step of 52 from a left margin of
            // 12: for four answers x is 12, 64, 116 and 168.
            EXPECT_EQ(avatars[i]->frame(), CGRectMake(12 + 52.0 * i, 3, 32, 32));
            EXPECT_EQ(avatars[i]->layer()->cornerRadius(), 16);
        }
        const CGRect row = strip->answerPeopleScrollView->frame();
        EXPECT_FALSE(strip->answerPeopleScrollView->isHidden());
        // The content ends 10 points after the last avatar. Six answers give 12 + 260 + 32 + 10 =
        // 314.
        EXPECT_EQ(strip->answerPeopleScrollView->contentSize().width, 12 + 52.0 * (n - 1) + 32 + 10);
        EXPECT_EQ(strip->answerPeopleScrollView->contentSize().height, row.size.height - 15);
        EXPECT_EQ(row.origin.y, top);
        EXPECT_EQ(strip->frame().size.height, top + row.size.height);
        ASSERT_TRUE(strip->shadeView);
        EXPECT_EQ(strip->shadeView->center().y, strip->frame().size.height / 2);
        // Puts the shade's right edge 5 points inside the 320-point width, whatever the width of
        // the shade.
        EXPECT_EQ(strip->shadeView->center().x, 320 - strip->shadeView->frame().size.width / 2 - 5);
    }
    auto four = YVMutipleHeadAnswerView::loadFromInterfaceFile();
    four->initAnswerPeopleWithData(stripAnswers(4));
    // The same width as a plain number, 12 + 156 + 32 + 10, so that the formula above is not the
    // only measure of it.
    EXPECT_EQ(four->answerPeopleScrollView->contentSize().width, 210);
    EXPECT_EQ(testenv::compareWithDump(four->recursiveDescription(), "Yovenaiphone/detail", "answerer-strip-four"), "");
}

TEST_F(AnswererStrip, AnonymousAndLevelRulesAndTaps) {
    // The first fields are what the third answer is given, the last three what its avatar must
    // show and do. The user's own anonymous answer differs from both neighbours: it keeps the real
    // avatar and the tap, but loses the level badge.
    struct Case {
        const char* name;
        bool anonymous, mine;
        std::optional<std::string> level;
        bool anonymousAvatar, badge, posts;
    } cases[] = {
        {"plain", false, false, "3", false, true, true},
        {"somebody else's anonymous answer", true, false, "3", true, false, false},
        {"own anonymous answer", true, true, "3", false, false, true},
        {"no level", false, false, std::nullopt, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto list = stripAnswers(4);
        // Only the third answer changes, and before the strip is filled from the list. The other
        // three stay plain and serve as the constant part of the badge count.
        list[2]->anonymous = c.anonymous;
        list[2]->mine = c.mine;
        list[2]->user->level = c.level;
        auto strip = YVMutipleHeadAnswerView::loadFromInterfaceFile();
        strip->initAnswerPeopleWithData(list);
        window->addSubview(strip);
        auto avatar = avatarsOf(*strip)[2];
        EXPECT_EQ(avatar->peopleImageView->image() == UIImage::imageNamed("anonymousAvatar"), c.anonymousAvatar);
        // The anonymous picture comes from a named image, so no URL may be loading behind it,
        // which could otherwise put the real face in its place.
        EXPECT_EQ(avatar->peopleImageView->loadingURL().has_value(), !c.anonymousAvatar);
        // The three unchanged answers keep their badges, so the total is 4 with the third one's
        // badge and 3 without it.
        EXPECT_EQ(badgesOf(*strip).size(), c.badge ? 4u : 3u);
        if (c.badge) {
            // The badge hangs 3 points under its avatar, centred on it.
            for (auto& v : strip->answerPeopleScrollView->subviews()) {
                auto badge = std::dynamic_pointer_cast<UIImageView>(v);
                // A badge is matched to its avatar by the centre alone. The third avatar starts at
                // 116 and is 32 wide, so its badge is the one centred on x = 132.
                if (!badge || badge->subviews().empty() || badge->center().x != avatar->center().x) continue;
                EXPECT_EQ(badge->frame().origin.y, 3 + 32 + 3);
                auto label = std::dynamic_pointer_cast<UILabel>(badge->subviews().front());
                EXPECT_EQ(label->text(), "LV3");
                EXPECT_EQ(label->frame(), CGRectMake(0, 0.5, badge->frame().size.width, badge->frame().size.height));
            }
        }
        std::vector<std::string> posted;
        auto observer = std::make_shared<NSObject>();
        // The block writes to the local vector by reference, so the observer is removed below
        // before the vector goes out of scope at the end of the case.
        NSNotificationCenter::defaultCenter().addObserver(observer, "gotoGuestStatue", [&](const NSNotification& n) {
            auto t = yv::TextObject::textOf(n.object.get());
            // A post without text is still recorded, as an empty string, so it cannot pass for no
            // post at all.
            posted.push_back(t ? *t : "");
        });
        // Where a tap must do nothing there is no button at all, rather than one that ignores the
        // touch.
        EXPECT_EQ(avatar->tapButton != nullptr, c.posts);
        if (avatar->tapButton) {
            ASSERT_TRUE(yv::UITouchSimulation::tapView(*avatar->tapButton));
        }
        EXPECT_EQ(posted, c.posts ? std::vector<std::string>{"20002"} : std::vector<std::string>{});
        NSNotificationCenter::defaultCenter().removeObserver(observer.get());
        // Keeps the strips of finished cases from piling up in the shared window.
        strip->removeFromSuperview();
    }
}

TEST_F(AnswererStrip, SupplementStackMarksFirstAndLastRows) {
    // No rows, one row that is first and last at once, and three rows, whose middle one must be
    // neither.
    for (size_t n : {0, 1, 3}) {
        SCOPED_TRACE(std::to_string(n) + " supplements");
        auto q = std::make_shared<YVQuestionDetail>();
        for (size_t i = 0; i < n; ++i) {
            auto s = std::make_shared<YVQuestionDetailSupplement>();
            s->content = "补充" + std::to_string(i);
            s->time = NSDateNow();
            q->supplement.push_back(s);
        }
        // Starts with no height, so the final height comes from initData alone; with no
        // supplements it stays 0.
        auto stack = std::make_shared<YVMutipleHeadSupplementView>(CGRectMake(0, 40, 320, 0));
        stack->initData(q);
        double y = 0;
        ASSERT_EQ(stack->subviews().size(), n);
        for (size_t i = 0; i < n; ++i) {
            auto solo = std::dynamic_pointer_cast<YVMutipleHeadSupplementSoloView>(stack->subviews()[i]);
            ASSERT_TRUE(solo);
            EXPECT_EQ(solo->judgeFirstSupplement, i == 0);
            EXPECT_EQ(solo->judgeLastSupplement, i + 1 == n);
            // Rows are placed in the stack's own coordinates: the first is at 0, not at the
            // stack's 40, and each later one starts where the one before it ends.
            EXPECT_EQ(solo->frame().origin, CGPointMake(0, y));
            EXPECT_EQ(solo->frame().size.width, 320);
            y += solo->frame().size.height;
        }
        // Filling the stack may change its height only: origin and width stay as given, and the
        // height is the sum of the rows.
        EXPECT_EQ(stack->frame(), CGRectMake(0, 40, 320, y));
    }
}
