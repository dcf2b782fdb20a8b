// The user's card on the "我的" tab: the reduced numbers, the adoption rate, the introduction's
// clipping, the gender sign, the level badge, and the refresh at "infoChanged".
#include <gtest/gtest.h>

#include "Yovenaiphone/data/models/YVUserObject.h"
#include "Yovenaiphone/services/YVLoginManager.h"
#include "Yovenaiphone/usercenter/YVUserHeaderView.h"
#include "Yovenaiphone/widgets/YVNumberView.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "tests/Yovenaiphone/usercenter/UsercenterTestSupport.h"

namespace {

// The defaults of two best answers out of three give a rate of 66.7%. The counts are passed as
// text because the statistics record holds them that way, while the score is a number.
std::shared_ptr<YVUserObject> headerUser(int64_t score, std::string helped, std::string best = "2",
                                         std::string answers = "3") {
    auto u = std::make_shared<YVUserObject>();
    u->name = "小悠";
    u->level = "12";
    u->score = score;
    u->stats = std::make_shared<YVUserStats>();
    u->stats->numOfHelpedPeople = std::move(helped);
    u->stats->numOfBestAnswers = std::move(best);
    u->stats->numOfAnswers = std::move(answers);
    return u;
}

// Each test gets one header, loaded from the interface file at width 320. Tests feed it several
// records in a row, so an update also has to undo whatever the one before it set.
class Header : public usertest::UserCentreTest, public ::testing::Test {
protected:
    std::shared_ptr<YVUserHeaderView> header = YVUserHeaderView::loadFromInterfaceFile(320);
};

TEST_F(Header, NumbersShrinkTogetherPastFiveCharacters) {
    // Characters are counted, not digits: "-9999" has five with its sign and keeps full size,
    // while 100000 has six. One long number reduces all three views. Reduced and full-size cases
    // alternate, so the scale must also be taken back.
    struct Case {
        int64_t score;
        const char* helped;
        bool reduced;
    } cases[] = {
        {99999, "5", false}, {100000, "5", true}, {12, "123456", true}, {12, "12345", false}, {-9999, "1", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.score);
        header->updateContent(headerUser(c.score, c.helped));
        for (auto* view : {header->scoreNumberView.get(), header->numberView.get(), header->peopleNumberView.get()}) {
            ASSERT_TRUE(view);
            // `a` is the horizontal scale of the transform, and 1 means full size.
            EXPECT_EQ(view->transform().a != 1, c.reduced);
            // Scaling works about the centre, so the middle of the digits stays half a digit
            // height below the top whether or not the number is reduced.
            EXPECT_DOUBLE_EQ(view->center().y, YVUserHeaderView::kNumberTop + YVNumberView::kDigitHeight / 2);
        }
        // Each number sits over its caption.
        EXPECT_DOUBLE_EQ(header->scoreNumberView->center().x, header->userWealthLabel->center().x);
        EXPECT_DOUBLE_EQ(header->numberView->center().x, header->userAdoptionLabel->center().x);
        EXPECT_DOUBLE_EQ(header->peopleNumberView->center().x, header->userHelpPersonNumLabel->center().x);
    }
}

TEST(HeaderRate, OneDecimalAndNeverNotANumber) {
    // 2 of 3 is 66.66…, rounded to 66.7%. No answers would mean dividing by zero, so "0" of "0"
    // and even "3" of "0" give 0.0%. Empty text and text that is not a number give the same.
    struct Case {
        const char* best;
        const char* answers;
        const char* text;
    } cases[] = {
        {"2", "3", "66.7%"},  {"1", "3", "33.3%"}, {"0", "0", "0.0%"}, {"3", "0", "0.0%"},
        {"5", "5", "100.0%"}, {"", "", "0.0%"},    {"x", "4", "0.0%"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(YVUserHeaderView::adoptionRateText(c.best, c.answers), c.text) << c.best << " of " << c.answers;
    }
}

TEST_F(Header, IntroductionGenderAndLevel) {
    const std::string twentyEight(28, 'a');
    // 28 characters fit. With 29 the first 27 are kept and an ellipsis follows, which makes 28
    // again. Only an unset introduction shows the prompt; an empty one stays empty. A gender other
    // than "男", such as "保密", gets the female picture, and only an unset one hides the sign.
    struct Case {
        std::optional<std::string> introduction;
        std::string shown;
        std::optional<std::string> gender;
        std::optional<std::string> picture;  // none: the sign is hidden
    } cases[] = {
        {twentyEight, twentyEight, "男", "male.png"},
        {twentyEight + "b", std::string(27, 'a') + "…", "女", "female.png"},
        {"", "", "保密", "female.png"},
        {std::nullopt, "点击编辑个人简介", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        auto u = headerUser(10, "1");
        u->introduction = c.introduction;
        u->gender = c.gender;
        header->updateContent(u);
        EXPECT_EQ(header->userIntroduce->text(), c.shown);
        EXPECT_EQ(header->userSexy->isHidden(), !c.picture);
        if (c.picture) {
            EXPECT_EQ(header->userSexy->image(), UIImage::imageNamed(*c.picture));
        }
    }
    EXPECT_EQ(header->userLevel->text(), "LV12");
    // The badge is 10 wider than the level text, so label and picture have to be sized in the same
    // update.
    EXPECT_DOUBLE_EQ(header->levelImgView->frame().size.width, header->userLevel->frame().size.width + 10);
}

TEST_F(Header, ProfileChangesRefreshItFromTheSignedInRecord) {
    header->updateContent(headerUser(1, "1"));
    // A null record must leave the card as it was, which the name from the update before shows.
    header->updateContent(nullptr);
    EXPECT_EQ(header->userNameLabel->text(), "小悠") << "no record changes nothing";
    auto renamed = headerUser(1, "1");
    renamed->name = "新名字";
    // The notification is posted without a record, so the header has to fetch it from the login
    // manager. The new record must therefore be in place before the post.
    YVLoginManager::sharedLoginManager()->userObject = renamed;
    NSNotificationCenter::defaultCenter().postNotificationName("infoChanged");
    EXPECT_EQ(header->userNameLabel->text(), "新名字");
}

}  // namespace
