// The campaign pages: the anniversary invitation page (layout, its login, and the campaign page
// that takes its place only for a web address), the highlights hub's campaign entries by
// campaign and login state, the festival greeting page (background, texts, actions) and the
// festival banner.
#include <gtest/gtest.h>

#include "Yovenaiphone/answertab/YVRemarkableViewController.h"
#include "Yovenaiphone/data/YVModelRegistration.h"
#include "Yovenaiphone/data/YVRequestSetup.h"
#include "Yovenaiphone/data/YVServerURL.h"
#include "Yovenaiphone/data/models/YVUserObject.h"
#include "Yovenaiphone/games/YV7YearLoginViewController.h"
#include "Yovenaiphone/games/YVAcrosticViewController.h"
#include "Yovenaiphone/games/YVCampaignEntry.h"
#include "Yovenaiphone/games/YVFestivalView.h"
#include "Yovenaiphone/games/YVFestivalViewController.h"
#include "Yovenaiphone/games/YVYearCelebrateViewController.h"
#include "Yovenaiphone/login/YVQQLoginViewController.h"
#include "Yovenaiphone/robot/YVNewQAViewController.h"
#include "Yovenaiphone/services/YVActivityManager.h"
#include "Yovenaiphone/services/YVLoginManager.h"
#include "Yovenaiphone/widgets/YVWebViewController.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Luminance.h"
#include "platform/graphics/UIImage.h"
#include "platform/net/HTTPRequestOperation.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UITouchSimulation.h"
#include "tests/support/KeyWindow.h"
#include "tests/support/Settle.h"
#include "tests/support/TestServer.h"

namespace {
using testenv::TestServer;

// Drives real view controllers in a key window over a fixture-owned test server, so navigation,
// layout and requests run as in the app. Tests put campaign and user state straight into shared
// managers, push a screen, then fire control events or notifications and look at the navigation
// stack. Those managers outlive a test: the campaign is reset before and after each one, the user
// after it. Frames and stack are read after push(), which has laid out the window and drained the
// main run loop.
class CampaignPages : public ::testing::Test {
protected:
    void SetUp() override {
        // The fixture's members are built before SetUp runs, so the server's base URL is already
        // known when it goes into the shared configuration.
        YVRegisterAllModels();
        yv::AppConfig::shared().apiServer = server.baseURL();
        YVServerURL::resetToProduction();
        YVSetupRequestLayer();
        YVActivityManager::sharedManager()->resetForTesting();
        window = testenv::keyWindow(0, UIColor::whiteColor());
        // The plain root controller stays at the bottom of the stack, so a pushed screen makes two
        // entries and popping it leaves one. The size checks in the tests count on that.
        nav = std::make_shared<UINavigationController>(std::make_shared<UIViewController>());
        window->setRootViewController(nav);
    }
    // Operations are cancelled and the loop settled while the server, window and stack still
    // exist, because members are destroyed only after TearDown returns.
    void TearDown() override {
        YVLoginManager::sharedLoginManager()->userObject.reset();
        YVActivityManager::sharedManager()->resetForTesting();
        yv::HTTPClient::cancelAllOperations();
        testenv::settle();
    }
    // Pushes without animation, so the screen is on top at once. The layout pass gives its views
    // their frames, and the run loop then works off whatever appearing has queued.
    void push(const std::shared_ptr<UIViewController>& screen) {
        nav->pushViewController(screen, false);
        window->layoutIfNeeded();
        yv::RunLoop::main().runUntilIdle();
    }
    // Fills the shared manager by hand, without a request. The period is the string the hub test
    // later expects to find in the invitation's dateString.
    void runCampaign(const std::string& url) {
        auto campaign = YVActivityManager::sharedManager();
        campaign->bActivity = true;
        campaign->activityName = "anniv7";
        campaign->activityPeriod = "12.25~02.01";
        campaign->url = url;
    }
    // The hub's row with the title, or none.
    static std::optional<NSIndexPath> hubRow(YVRemarkableViewController& hub, const std::string& title) {
        // Walks the table by its own section and row answers, so a test does not depend on where a
        // row stands. The first match wins, and an absent title gives nullopt, which callers can
        // assert.
        for (int64_t section = 0; section < hub.numberOfSectionsInTableView(hub.tableView.get()); ++section) {
            const auto rows = hub.rowsOfSection(section);
            for (size_t row = 0; row < rows.size(); ++row)
                if (rows[row]->text == title) return NSIndexPath{section, static_cast<int64_t>(row)};
        }
        return std::nullopt;
    }

    // Declared ahead of the window and the stack, hence destroyed after the fixture has let go of
    // both.
    TestServer server;
    std::shared_ptr<UIWindow> window;
    std::shared_ptr<UINavigationController> nav;
};

// Counts taps for the banner test. The test holds the only strong reference of its own, so it can
// drop the delegate and tap once more.
class TapCounter : public YVFestivalViewDelegate {
public:
    void festivalViewDidTap() override { ++taps; }
    int taps = 0;
};
}  // namespace

TEST_F(CampaignPages, TheInvitationPageLaysOutTheCampaign) {
    auto page = std::make_shared<YV7YearLoginViewController>();
    // Set before the push, which lays the page out. The period text expected below is this string
    // behind its caption.
    page->dateString = "12.25~02.01";
    push(page);
    EXPECT_EQ(page->logo()->frame(), CGRectMake(0, 65, 320, 195));
    EXPECT_EQ(page->headline()->frame(), CGRectMake(43, 275, 240, 20));
    EXPECT_EQ(page->headline()->text(), "悠维七周年百万奖品带回家");
    // The headline is one text in three runs: 悠维七周年, the bold 百万奖品, and 带回家. The size is asserted
    // first because the next checks index run 1.
    ASSERT_EQ(page->headline()->attributedText().size(), 3u);
    EXPECT_EQ(page->headline()->attributedText()[1].text, "百万奖品");
    EXPECT_TRUE(page->headline()->attributedText()[1].font->isBold());
    EXPECT_EQ(page->period()->frame(), CGRectMake(35, 325, 240, 20));
    EXPECT_EQ(page->period()->text(), "活动时间：12.25~02.01");
    EXPECT_EQ(page->prizes()->frame(), CGRectMake(35, 349, 260, 60));
    // The second line carries 18 leading spaces inside the text itself, so a change to the label's
    // font also moves that indent.
    EXPECT_EQ(page->prizes()->text(), "活动奖品：iphone5s、iPad Mini、\n" + std::string(18, ' ') + "耳机、Q币红包");
    EXPECT_EQ(page->prizes()->paragraphLineSpacing(), 10);
    // 409 is the lower edge of the prizes label, 349 + 60. The further 37 points put the button at
    // y 446.
    EXPECT_EQ(page->loginButton()->frame(), CGRectMake(15, 409 + 37, 290, 48)) << "37 points lower on a 4-inch screen";

    page->loginButton()->sendActionsForControlEvents(UIControlEventTouchUpInside);
    // The login is presented in a navigation controller of its own, not pushed, so it is looked
    // for as that controller's first screen.
    auto presented = std::dynamic_pointer_cast<UINavigationController>(page->presentedViewController());
    ASSERT_TRUE(presented);
    EXPECT_TRUE(std::dynamic_pointer_cast<YVQQLoginViewController>(presented->viewControllers().front()));
    EXPECT_TRUE(presented->isNavigationBarHidden());
}

TEST_F(CampaignPages, ALoginReplacesTheInvitationByTheCampaignPage) {
    struct Case {
        const char* what;
        // nullopt stands for a campaign without any address, which is a different input from an
        // address with an unsuitable scheme.
        std::optional<std::string> url;
        bool replaced;
    };
    const Case cases[] = {
        {"a web address", "http://127.0.0.1:1/anniv7/index.jsp", true},
        {"a secure web address", "https://127.0.0.1:1/anniv7/index.jsp", true},
        {"another scheme", "javascript:alert(1)", false},
        {"no address", std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from the root alone. A page left from the case before would make the
        // stack deeper than the two entries asserted below.
        nav->popToRootViewControllerAnimated(false);
        YVActivityManager::sharedManager()->url = c.url;
        auto page = std::make_shared<YV7YearLoginViewController>();
        push(page);
        // Posting the notification stands in for a login; no user object is set. The stack is
        // checked with no run loop turn in between, so the swap has to happen while the
        // notification is being delivered.
        NSNotificationCenter::defaultCenter().postNotificationName("login");
        // Two entries in every case: the root plus either the invitation or the web page. Three
        // would mean the web page was stacked on the invitation, and going back would return to
        // it.
        ASSERT_EQ(nav->viewControllers().size(), 2u);
        if (c.replaced) {
            auto web = std::dynamic_pointer_cast<YVWebViewController>(nav->topViewController());
            ASSERT_TRUE(web);
            EXPECT_EQ(web->url, c.url);
            EXPECT_TRUE(web->hidesBottomBarWhenPushed());
        } else {
            EXPECT_EQ(nav->topViewController(), page);
        }
    }
    // A page that has gone hears no more logins.
    YVActivityManager::sharedManager()->url = "http://127.0.0.1:1/anniv7/index.jsp";
    // The last case left its invitation on the stack. Popping it and running the loop lets it go,
    // and the address set above is one that would cause a swap if the page were still listening.
    nav->popToRootViewControllerAnimated(false);
    yv::RunLoop::main().runUntilIdle();
    NSNotificationCenter::defaultCenter().postNotificationName("login");
    EXPECT_EQ(nav->viewControllers().size(), 1u);
}

TEST_F(CampaignPages, TheHubListsTheRunningCampaignForTheUsersState) {
    struct Case {
        const char* what;
        bool running;
        bool signedIn;
        // What a tap on the anniversary row leads to. NotListed means there is no row to tap,
        // whether or not a user is signed in.
        enum { NotListed, Invitation, Envelopes } opens;
    };
    const Case cases[] = {
        {"no campaign", false, false, Case::NotListed},
        {"no campaign, signed in", false, true, Case::NotListed},
        {"running, signed out", true, false, Case::Invitation},
        {"running, signed in", true, true, Case::Envelopes},
    };
    // Gives requests without a handler of their own an empty but well-formed document, so the hub
    // and the pages it opens get an answer.
    server.setDefaultReply(TestServer::Reply::text("<yovena></yovena>"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        nav->popToRootViewControllerAnimated(false);
        YVActivityManager::sharedManager()->resetForTesting();
        if (c.running) runCampaign("http://127.0.0.1:1/anniv7/index.jsp");
        // An empty user object is enough to count as signed in here. Campaign and user are both
        // set before the hub is created, so the test covers the state at opening, not a change
        // while the hub is shown.
        if (c.signedIn)
            YVLoginManager::sharedLoginManager()->userObject = std::make_shared<YVUserObject>();
        else
            YVLoginManager::sharedLoginManager()->userObject.reset();
        auto hub = std::make_shared<YVRemarkableViewController>();
        push(hub);
        EXPECT_TRUE(hubRow(*hub, YVCampaignEntry::kFestivalTitle)) << "the festival page is always listed";
        auto row = hubRow(*hub, YVCampaignEntry::kAnniversaryTitle);
        ASSERT_EQ(row.has_value(), c.opens != Case::NotListed);
        if (!row) continue;
        // Calls the table's delegate method with the path found by title, so the row need not be
        // scrolled into view or touched.
        hub->tableViewDidSelectRowAtIndexPath(hub->tableView.get(), *row);
        auto top = nav->topViewController();
        ASSERT_TRUE(top);
        // Both types are checked in each listed case, so opening the wrong page fails twice: once
        // for the page that is missing and once for the one that came.
        EXPECT_EQ(std::dynamic_pointer_cast<YV7YearLoginViewController>(top) != nullptr, c.opens == Case::Invitation);
        EXPECT_EQ(std::dynamic_pointer_cast<YVYearCelebrateViewController>(top) != nullptr, c.opens == Case::Envelopes);
        EXPECT_TRUE(top->hidesBottomBarWhenPushed());
        if (auto invitation = std::dynamic_pointer_cast<YV7YearLoginViewController>(top)) {
            EXPECT_EQ(invitation->dateString, "12.25~02.01");
        }
    }
}

TEST_F(CampaignPages, TheFestivalPageBackgroundTextsAndActions) {
    server.setDefaultReply(TestServer::Reply::text("<yovena></yovena>"));
    const auto picture = UIImage::imageWithPixels(4, 4, std::vector<uint32_t>(16, 0xFF336699));
    struct Case {
        const char* what;
        bool image, imageUrl;
        // "shows" counts only together with "image". In the address-only case the server answers
        // with the default text, not a picture, so no image is expected and just the request is
        // checked.
        bool shows, loads;
    };
    const Case cases[] = {
        {"both", true, true, true, false},
        {"an address only", false, true, true, true},
        {"neither", false, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The server lives through all cases, so its record is emptied before each one. With both
        // sources given, the picture at hand wins and the address must not be requested.
        server.clearRequests();
        auto page = std::make_shared<YVFestivalViewController>();
        page->name = "教师节";
        page->titleBeforeDetail = "老师，您辛苦了！";
        page->detail = "一支粉笔，两袖清风。";
        if (c.image) page->image = picture;
        if (c.imageUrl) page->imageUrl = server.url("/p/yvcover/festival.png");
        push(page);
        testenv::settle();
        EXPECT_EQ(page->backGroundImg->image() != nullptr, c.shows && c.image);
        if (c.image) {
            EXPECT_NE(page->backGroundImg->image(), picture) << "a blurred copy";
        }
        EXPECT_EQ(server.requestCountTo("/p/yvcover/festival.png") > 0, c.loads);
        EXPECT_EQ(page->titleLabel->text(), "教师节");
        EXPECT_EQ(page->contentTitleLabel->text(), "老师，您辛苦了！");
        EXPECT_EQ(page->contentView->text(), "一支粉笔，两袖清风。");
        EXPECT_EQ(page->poemBtn->titleForState(UIControlStateNormal), YVFestivalViewController::kPoemButtonTitle);
        // Asks the page directly as the text view's layout delegate. The expected 3 points do not
        // depend on the rectangle, so a zero one will do.
        EXPECT_EQ(page->layoutManagerLineSpacingAfterGlyphAtIndexWithProposedLineFragmentRect(page->contentView.get(),
                                                                                              0, CGRectZero),
                  3.0);
        nav->popToRootViewControllerAnimated(false);
    }

    // "了解更多" asks the robot about the festival; the poem button opens the writer; "返回" pops
    // a pushed page and dismisses a presented one.
    auto page = std::dynamic_pointer_cast<YVFestivalViewController>(YVCampaignEntry::makeFestival());
    // This one page stays on the stack for all three buttons. Each screen it opens is popped
    // before the next button is pressed, and the back button finally leaves just the root.
    push(page);
    page->moreBtn->sendActionsForControlEvents(UIControlEventTouchUpInside);
    auto robot = std::dynamic_pointer_cast<YVNewQAViewController>(nav->topViewController());
    ASSERT_TRUE(robot);
    EXPECT_EQ(robot->question(), YVCampaignEntry::kFestivalTitle);
    nav->popViewControllerAnimated(false);
    page->poemBtn->sendActionsForControlEvents(UIControlEventTouchUpInside);
    EXPECT_TRUE(std::dynamic_pointer_cast<YVAcrosticViewController>(nav->topViewController()));
    nav->popViewControllerAnimated(false);
    page->backBtn->sendActionsForControlEvents(UIControlEventTouchUpInside);
    EXPECT_EQ(nav->viewControllers().size(), 1u);

    auto presented = std::make_shared<YVFestivalViewController>();
    // As the first screen of its own controller the page has nothing beneath it to pop to, so the
    // back button has to dismiss the holder.
    auto holder = std::make_shared<UINavigationController>(presented);
    holder->setNavigationBarHidden(true);
    holder->modalTransitionStyle = UIModalTransitionStyle::FlipHorizontal;
    nav->presentViewController(holder, false);
    yv::RunLoop::main().runUntilIdle();
    ASSERT_EQ(nav->presentedViewController(), holder);
    presented->backBtn->sendActionsForControlEvents(UIControlEventTouchUpInside);
    // Moves the run loop on by a second, so a dismissal that animates has ended before the check.
    yv::RunLoop::main().fastForwardBy(1.0);
    EXPECT_FALSE(nav->presentedViewController());
}

// The page's title and "返回" lie on a strip of a colour of its own and the greeting on an opaque
// panel, so they read over any picture: a pale one (the festival's is pale at its top) as well as
// a dark one.
TEST_F(CampaignPages, TheFestivalPagesTextsReadOverAnyPicture) {
    auto page = std::make_shared<YVFestivalViewController>();
    page->image = UIImage::imageWithPixels(4, 4, std::vector<uint32_t>(16, 0xFFF5EBDC));
    push(page);
    testenv::settle();
    const UIView& strip = *page->titleBar;
    ASSERT_TRUE(strip.backgroundColor());
    // The contrast below is worked out from the strip's colour alone. That holds only for an
    // opaque strip, since a translucent one would mix with the picture behind it.
    EXPECT_EQ(strip.backgroundColor()->alpha, 1);
    const double stripLuminance = yv::relativeLuminance(*strip.backgroundColor());
    for (const UILabel* text : {page->titleLabel.get(), page->backBtn->titleLabel().get()}) {
        SCOPED_TRACE(text->text());
        // The back button's label lies inside the button, so its bounds are converted to the
        // page's view before being compared with the strip's frame.
        EXPECT_TRUE(CGRectContainsRect(strip.frame(), text->convertRectToView(text->bounds(), page->view().get())));
        EXPECT_GE(yv::contrastRatio(yv::relativeLuminance(*text->textColor()), stripLuminance), yv::kReadableContrast);
    }
    ASSERT_TRUE(page->panel->backgroundColor());
    EXPECT_EQ(page->panel->backgroundColor()->alpha, 1);
    const double panelLuminance = yv::relativeLuminance(*page->panel->backgroundColor());
    // These frames are compared without conversion, which is valid only while the greeting views
    // share the panel's superview.
    for (const UIView* greeting : {static_cast<const UIView*>(page->contentTitleLabel.get()),
                                   static_cast<const UIView*>(page->contentView.get())})
        EXPECT_TRUE(CGRectContainsRect(page->panel->frame(), greeting->frame()));
    EXPECT_GE(yv::contrastRatio(yv::relativeLuminance(*page->contentTitleLabel->textColor()), panelLuminance),
              yv::kReadableContrast);
    ASSERT_TRUE(page->contentView->textColor());
    EXPECT_GE(yv::contrastRatio(yv::relativeLuminance(*page->contentView->textColor()), panelLuminance),
              yv::kReadableContrast);
    // The board ends above the buttons with room for the picture's still life between them.
    EXPECT_GE(page->moreBtn->frame().origin.y - CGRectGetMaxY(page->panel->frame()), 90);
}

TEST_F(CampaignPages, TheBannerTellsItsDelegateOnly) {
    auto banner = YVFestivalView::create(CGRectMake(10, 100, 200, 40));
    window->addSubview(banner);
    // The label's frame is in the banner's own coordinates, so it begins at 0,0 and not at 10,100.
    EXPECT_EQ(banner->nameLabel->frame(), CGRectMake(0, 0, 200, 40));
    EXPECT_EQ(banner->nameLabel->textAlignment(), NSTextAlignment::Center);
    banner->nameLabel->setText("中秋节");
    EXPECT_TRUE(yv::UITouchSimulation::tapView(*banner));  // no delegate: nothing happens
    auto counter = std::make_shared<TapCounter>();
    banner->setDelegate(counter);
    EXPECT_TRUE(yv::UITouchSimulation::tapView(*banner));
    yv::RunLoop::main().runUntilIdle();
    // One and not two: the tap made before the delegate was set is not kept and delivered later.
    EXPECT_EQ(counter->taps, 1);
    counter.reset();
    EXPECT_TRUE(yv::UITouchSimulation::tapView(*banner));  // a delegate that has gone hears nothing
}
