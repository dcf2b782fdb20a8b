// Another user's page: the request, the card chosen by the kind of account, what the ordinary
// card shows, the loading cover's texts, and closing (the official card closes its own page
// only). The rule pages: their addresses and the feedback bar.
#include <gtest/gtest.h>

#include "Yovenaiphone/data/models/YVUserObject.h"
#include "Yovenaiphone/data/providers/YVUserInfoProvider.h"
#include "Yovenaiphone/services/YVLoginManager.h"
#include "Yovenaiphone/usercenter/YVFeedBackViewController.h"
#include "Yovenaiphone/usercenter/YVGuestStatueViewController.h"
#include "Yovenaiphone/usercenter/YVOpenPlatformView.h"
#include "Yovenaiphone/usercenter/YVStaticViewController.h"
#include "Yovenaiphone/usercenter/YVUserGusetStatueView.h"
#include "Yovenaiphone/usercenter/YVYovenaGusetStatueView.h"
#include "Yovenaiphone/widgets/YVAutoResizeLabel.h"
#include "Yovenaiphone/widgets/YVGreyNumberView.h"
#include "Yovenaiphone/widgets/YVLoadingCoverManager.h"
#include "Yovenaiphone/widgets/YVNavigationBar.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/RunLoop.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UITouchSimulation.h"
#include "platform/uikit/UIWebView.h"
#include "tests/Yovenaiphone/usercenter/UsercenterTestSupport.h"
#include "tests/support/Settle.h"

using namespace usertest;
using Reply = testenv::TestServer::Reply;

namespace {

// The inner text stands beside the result and not inside it, so status and user can be combined
// freely: an empty inner text gives an answer without a user, and a status other than 0 can still
// carry one. It is inserted as it is and has to be well-formed XML.
std::string userPageXML(const std::string& inner, int status = 0) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><yovena><result><status>" + std::to_string(status) +
           "</status></result>" + inner + "</yovena>";
}

// The page is a member so that open() can push whichever page the test has put there. Tests with
// several cases make a new page for each, so a card left from the case before cannot satisfy a
// check.
class UserPage : public UserCentreTest, public ::testing::Test {
protected:
    void SetUp() override { useServer(server); }
    void open(const std::string& id = "20001") {
        nav = std::make_shared<UINavigationController>(std::make_shared<UIViewController>());
        window->setRootViewController(nav);
        // The id is set before the push, so the page has it when its view loads and the user is
        // requested.
        page->setUserIDStr(id);
        nav->pushViewController(page, false);
        window->layoutIfNeeded();
        // Null is tested first because the provider appears only once the fetch starts. A failed
        // wait returns from open() alone, and the test carries on.
        ASSERT_TRUE(testenv::settle(0, [&] { return page->provider && !page->provider->isLoading(); }));
    }
    // Empty both when the cover is gone and when it has no label. A text other than "" therefore
    // also proves that the cover is up.
    std::string coverText() {
        auto cover = YVLoadingCoverManager::defaultManager();
        return cover->loadingView && cover->textLabel ? cover->textLabel->text() : "";
    }

    testenv::TestServer server;
    std::shared_ptr<UINavigationController> nav;
    std::shared_ptr<YVGuestStatueViewController> page = std::make_shared<YVGuestStatueViewController>();
};

}  // namespace

TEST_F(UserPage, TheKindOfAccountChoosesTheCard) {
    // Has to be set before the pages open, since it goes out with the request as "appledev".
    YVLoginManager::sharedLoginManager()->setDeviceToken("tok");
    // The pseudo flag decides first: when it is false the ordinary card appears whatever the
    // system flag says. When it is true, the system flag chooses between the official card and the
    // third-party one.
    struct Case {
        const char* flags;
        const char* pageName;
    } cases[] = {
        {"<pseudo>false</pseudo><system>false</system>", "PageGuestInfo"},
        {"<pseudo>false</pseudo><system>true</system>", "PageGuestInfo"},
        {"<pseudo>true</pseudo><system>true</system>", "PageOfficialInfo"},
        {"<pseudo>true</pseudo><system>false</system>", "PageThirdPartyInfo"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pageName);
        server.on("/front/user",
                  Reply::text(userPageXML(std::string("<user id=\"20001\"><name>答主</name>") + c.flags + "</user>")));
        page = std::make_shared<YVGuestStatueViewController>();
        open();
        EXPECT_EQ(page->pageName, c.pageName);
        ASSERT_TRUE(page->card);
        EXPECT_EQ(page->card->superview(), page->scrollView);
        EXPECT_FALSE(YVLoadingCoverManager::defaultManager()->loadingView);
        EXPECT_EQ(page->navigationBar->customItem->title(), "详细资料");
    }
    // The last of the four requests stands for all of them, as they are sent with the same id and
    // token.
    auto sent = server.requestsTo("/front/user").back();
    EXPECT_EQ(sent.queryValue("id").value_or(""), "20001");
    EXPECT_EQ(sent.queryValue("appledev").value_or(""), "tok");
}

TEST_F(UserPage, AnswersWithoutAUserAndFailuresShowOnTheCover) {
    // The status does not matter when there is no user: 0 and 404 lead to the same text. A broken
    // connection gives the transport's own wording, so there only the presence of a text is asked
    // for.
    struct Case {
        const char* what;
        Reply reply;
        const char* text;  // null: any text
    } cases[] = {
        {"no user", Reply::text(userPageXML("", 0)), YVGuestStatueViewController::kNoUser},
        {"refused without user", Reply::text(userPageXML("", 404)), YVGuestStatueViewController::kNoUser},
        {"transport failure", Reply::closing(), nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        server.on("/front/user", c.reply);
        page = std::make_shared<YVGuestStatueViewController>();
        open();
        EXPECT_FALSE(page->card);
        if (c.text)
            EXPECT_EQ(coverText(), c.text);
        else
            EXPECT_NE(coverText(), "");
        // Moves the run loop's time on instead of waiting, long enough for the cover to take
        // itself away.
        yv::RunLoop::main().fastForwardBy(3);
        EXPECT_FALSE(YVLoadingCoverManager::defaultManager()->loadingView);
    }
    // A refused status with a user record still shows the card.
    server.on("/front/user", Reply::text(userPageXML("<user id=\"1\"><name>甲</name></user>", 101)));
    page = std::make_shared<YVGuestStatueViewController>();
    open();
    // The record has neither flag, and without them the account counts as an ordinary one.
    EXPECT_EQ(page->pageName, "PageGuestInfo");
}

TEST_F(UserPage, TheOrdinaryCardShowsTheUser) {
    struct Case {
        const char* what;
        const char* fields;
        // Best answers out of all answers, rounded to a whole per cent: 1 of 3 is 33.3 and shows
        // 33%, 2 of 3 is 66.7 and shows 67%. With no answers at all it is 0%, so nothing is
        // divided by zero.
        const char* ratio;
        // Whether the icon is visible. "保密" hides it just as an absent gender does.
        bool gender;
        // An empty location counts as none, so the icon is hidden in the last two cases.
        bool place;
        bool level;
        const char* introduction;
    } cases[] = {
        {"everything",
         "<gender>女</gender><level>7</level><location>北京 海淀</location><introduction>爱回答</introduction>"
         "<score>1280</score><stats><numOfBestAnswers>1</numOfBestAnswers><numOfAnswers>3</numOfAnswers>"
         "<numOfHelpedPeople>42</numOfHelpedPeople></stats>",
         "33%", true, true, true, "爱回答"},
        {"two of three", "<stats><numOfBestAnswers>2</numOfBestAnswers><numOfAnswers>3</numOfAnswers></stats>", "67%",
         false, false, false, YVUserGusetStatueView::kNoIntroduction},
        {"no answers",
         "<gender>保密</gender><location></location><stats><numOfBestAnswers>0</numOfBestAnswers>"
         "<numOfAnswers>0</numOfAnswers></stats>",
         "0%", false, false, false, YVUserGusetStatueView::kNoIntroduction},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        server.on("/front/user",
                  Reply::text(userPageXML(std::string("<user id=\"20001\"><name>答主</name>") + c.fields + "</user>")));
        page = std::make_shared<YVGuestStatueViewController>();
        open();
        auto card = std::dynamic_pointer_cast<YVUserGusetStatueView>(page->card);
        ASSERT_TRUE(card);
        EXPECT_DOUBLE_EQ(card->frame().origin.y, 44);
        EXPECT_EQ(card->newUserNameLabel->text(), "答主");
        EXPECT_EQ(card->acceptRatioText, c.ratio);
        EXPECT_EQ(!card->userGenderImg->isHidden(), c.gender);
        EXPECT_EQ(!card->locationImg->isHidden(), c.place);
        EXPECT_EQ(!card->userLevelView->isHidden(), c.level);
        EXPECT_EQ(card->userIntroductionLabel->text(), c.introduction);
        // However long the text is, the label may take up at most 80 points.
        EXPECT_LE(card->userIntroductionLabel->frame().size.height, 80);
        if (c.level) {
            EXPECT_EQ(card->userLevelLabel->text(), "LV7");
        }
        if (c.place) {
            // The icon sits 60 points under the name, icon and place centred together.
            const CGRect icon = card->locationImg->frame(), label = card->userLocationLabel->frame();
            EXPECT_DOUBLE_EQ(icon.origin.y,
                             card->userNameLabel->frame().origin.y + card->userNameLabel->frame().size.height + 60);
            // The centred width is the icon, 6 points and the label, while the label starts only 3
            // points after the icon, so 3 points stay free at the end. With an icon of 10 and a
            // label of 60 the width is 76: the icon starts at 160 - 38 = 122, and the label runs
            // from 135 to 195.
            EXPECT_NEAR(icon.origin.x + (icon.size.width + 6 + label.size.width) / 2, 160, 0.01);
            EXPECT_DOUBLE_EQ(label.origin.x, icon.origin.x + icon.size.width + 3);
        }
    }
    auto card = std::dynamic_pointer_cast<YVUserGusetStatueView>(
        std::make_shared<YVGuestStatueViewController>()->card);  // none before an answer
    EXPECT_FALSE(card);
    // Without a number of answers there is nothing to divide by, and the ratio falls back to 0%.
    EXPECT_EQ(YVUserGusetStatueView::acceptRatio("5", std::nullopt), "0%");
    EXPECT_EQ(YVUserGusetStatueView::acceptRatio("3", "3"), "100%");
}

TEST_F(UserPage, TheOfficialCardAndTheBackArrowCloseOnlyThisPage) {
    server.on("/front/user",
              Reply::text(userPageXML("<user id=\"1\"><pseudo>true</pseudo><system>true</system></user>")));
    open();
    // Another page on another stack stays where it is.
    auto otherNav = std::make_shared<UINavigationController>(std::make_shared<UIViewController>());
    // A page of the same class on a separate stack: closing by class or through some shared
    // notification would take it away as well.
    auto other = std::make_shared<YVGuestStatueViewController>();
    otherNav->pushViewController(other, false);
    auto card = std::dynamic_pointer_cast<YVYovenaGusetStatueView>(page->card);
    ASSERT_TRUE(card);
    card->goBackBtn();
    EXPECT_NE(nav->topViewController(), page);
    EXPECT_EQ(otherNav->topViewController(), other);

    page = std::make_shared<YVGuestStatueViewController>();
    // The answer trickles in, so the page is still loading when the cover's text is read.
    server.on("/front/user", Reply::text(userPageXML("<user id=\"1\"><name>甲</name></user>")).dripping(0.05));
    nav->pushViewController(page, false);
    // Here the id follows the push, the reverse of open(), and the loading text has to appear all
    // the same.
    page->setUserIDStr("1");
    window->layoutIfNeeded();
    EXPECT_EQ(coverText(), YVGuestStatueViewController::kLoading);
    page->navigationBarShouldPopItem(nullptr, nullptr);
    // Leaving takes the cover away at once, without waiting for the rest of the answer.
    EXPECT_FALSE(YVLoadingCoverManager::defaultManager()->loadingView);
    EXPECT_NE(nav->topViewController(), page);
}

TEST_F(UserPage, TheOpenPlatformCardQuotesTheIntroduction) {
    server.on("/front/user",
              Reply::text(userPageXML("<user id=\"1\"><name>天气服务</name><introduction>每天的天气</introduction>"
                                      "<pseudo>true</pseudo><system>false</system></user>")));
    open();
    auto card = std::dynamic_pointer_cast<YVOpenPlatformView>(page->card);
    ASSERT_TRUE(card);
    EXPECT_EQ(card->openName->text(), "天气服务");
    // The quotation marks are added by the card; the introduction in the answer has none.
    EXPECT_EQ(card->openIntroduction->text(), "“每天的天气”");
    // The middle of a screen 320 points wide, allowing for rounding in the measured text.
    EXPECT_NEAR(card->openName->frame().origin.x + card->openName->frame().size.width / 2, 160, 0.01);
}

TEST_F(UserPage, EveryScreenAtLeastAsHighAsTheFourInchOneGetsTheTallLayout) {
    // The limit is the height of 568 points: 480 stays below it, while 568, 667 and 736 all count
    // as tall. The scale plays no part in the expected values.
    struct Case {
        double width, height, scale;
        bool tall;
    } cases[] = {{320, 480, 2, false}, {320, 568, 2, true}, {375, 667, 2, true}, {414, 736, 3, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.height);
        auto& profile = yv::DeviceProfile::current();
        profile.screenWidth = c.width;
        profile.screenHeight = c.height;
        profile.screenScale = c.scale;
        // The window has to follow the profile, as the page is laid out inside it.
        window->setFrame(CGRectMake(0, 0, c.width, c.height));
        server.on("/front/user", Reply::text(userPageXML("<user id=\"1\"><name>天气服务</name>"
                                                         "<pseudo>true</pseudo><system>false</system></user>")));
        // Made after the profile is changed, so that the page sees the new screen size from the
        // start.
        page = std::make_shared<YVGuestStatueViewController>();
        open();
        EXPECT_EQ(YVGuestStatueViewController::isTallScreen(), c.tall);
        // A tall page takes the full height of the screen, 667 for the third case; the short
        // layout is 480 high.
        EXPECT_EQ(page->view()->frame().size.height, c.tall ? c.height : 480);
        ASSERT_TRUE(page->card);
        EXPECT_EQ(page->card->frame().origin.y, c.tall ? 44 : 0) << "the open-platform card moves down on tall screens";
    }
}

// Needs no window or server: the address is worked out by setStatisticType() and can be read from
// a page that is not shown.
TEST(RulePages, TypesChooseTheirPageAndOnlyAskedForBarsShow) {
    // The site ends in a slash here, and the expected addresses show that joining it to the path
    // does not double it.
    yv::AppConfig::shared().staticPageSite = "http://rules.example/";
    struct Case {
        int64_t type;
        const char* url;  // "" for none
    } cases[] = {
        {1, "http://rules.example/mobile/yovenaapp/htm/score_rule.htm"},
        {2, "http://rules.example/mobile/yovenaapp/htm/audit_rule.htm"},
        {3, "http://rules.example/mobile/yovenaapp/htm/exp_rule.htm"},
        {4, "http://rules.example/mobile/yovenaapp/htm/penalize_rule.htm"},
        {0, ""},
        {5, ""},
    };
    for (const auto& c : cases) {
        YVStaticViewController page;
        page.setStatisticType(c.type);
        // Types 0 and 5 lie just outside the range 1 to 4 and leave the address without a value,
        // which value_or turns into the empty text of the table.
        EXPECT_EQ(page.url.value_or(""), c.url) << c.type;
        // The type is kept as given, even when no page belongs to it.
        EXPECT_EQ(page.statisticType, c.type);
    }
    // With no site configured, the address is built from the API server, and the slash before the
    // path is then supplied.
    yv::AppConfig::shared().staticPageSite.clear();
    EXPECT_EQ(YVStaticViewController::rulePageURL("a.htm"),
              yv::AppConfig::shared().apiServer + "/mobile/yovenaapp/htm/a.htm");
}

TEST_F(UserPage, TheAuditRulesLeadToTheFeedbackForm) {
    for (bool withBar : {true, false}) {
        SCOPED_TRACE(withBar);
        auto rules = std::make_shared<YVStaticViewController>();
        rules->setTitleStr("审核规则");
        rules->setStatisticType(2);
        // Only the value set before the page is shown counts, because the bar is built together
        // with the view.
        rules->setNeedFeedBackBtn(withBar);
        nav = std::make_shared<UINavigationController>(std::make_shared<UIViewController>());
        window->setRootViewController(nav);
        nav->pushViewController(rules, false);
        window->layoutIfNeeded();
        // Turned round after the layout in both passes: it must neither remove the bar that is
        // there nor add one.
        rules->setNeedFeedBackBtn(!withBar);  // too late to change anything
        EXPECT_EQ(rules->navigationBar()->customItem->title(), "审核规则");
        // The button is created only when it was asked for, so the pointer itself tells whether
        // there is a bar.
        EXPECT_EQ(static_cast<bool>(rules->feedBackBtn), withBar);
        if (!withBar) continue;
        const double bar = YVTopBarHeight();
        EXPECT_DOUBLE_EQ(rules->feedBackBtn->frame().size.height, bar);
        // The web view ends exactly where the bar begins, so the bar hides no part of the rules.
        EXPECT_DOUBLE_EQ(rules->webView->frame().origin.y + rules->webView->frame().size.height,
                         rules->feedBackBtn->frame().origin.y);
        EXPECT_NE(rules->feedBackBtn->recursiveDescription().find("我要反馈"), std::string::npos);
        // Called directly in place of a tap on the bar; the form then has to be on top of the same
        // navigation stack.
        rules->gotoFeedback();
        EXPECT_TRUE(std::dynamic_pointer_cast<YVFeedBackViewController>(nav->topViewController()));
    }
}
