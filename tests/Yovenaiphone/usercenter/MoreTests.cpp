// The more page against the loopback test server: the version row with and without a newer
// version known, the check's answers and alerts (errors shown as errors), the rule pages, and
// the about page's lines.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "TMCommon/TMUI/TMMessageCenter.h"
#include "Yovenaiphone/services/YVUpdateManager.h"
#include "Yovenaiphone/usercenter/YVAboutViewController.h"
#include "Yovenaiphone/usercenter/YVMoreViewCell.h"
#include "Yovenaiphone/usercenter/YVMoreViewController.h"
#include "Yovenaiphone/usercenter/YVSettingViewController.h"
#include "Yovenaiphone/usercenter/YVStaticViewController.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/HTTPRequestOperation.h"
#include "platform/uikit/UIAlertView.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "tests/Yovenaiphone/usercenter/UsercenterTestSupport.h"
#include "tests/support/Settle.h"

using Reply = testenv::TestServer::Reply;

namespace {

// Builds the service's answer to a version check. Status 0 goes with an empty message, any other
// status with 检查失败. withCode decides whether the code element is there at all. The version is
// inserted without escaping, so it must not contain markup characters.
std::string checkUpdateXML(int status, const std::string& version, bool withCode) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><yovena><result><status>" + std::to_string(status) +
           "</status><message>" + (status ? std::string("检查失败") : std::string()) +
           "</message></result><appInfo><version>" + version + "</version>" + (withCode ? "<code>370</code>" : "") +
           "<description>修复了一些问题</description></appInfo></yovena>";
}

// The update manager, the alerts and the opened addresses are shared by the whole process, while
// the fixture is new for each test. Tests therefore reset the shared state or compare it with an
// earlier value.
class MorePage : public usertest::UserCentreTest, public ::testing::Test {
protected:
    void SetUp() override {
        useServer(server);
        YVUpdateManager::sharedManager()->resetForTesting();
    }
    // Alerts can outlast the screen that raised them, so they are dismissed until none is visible.
    // One left over would be taken by the next test for its own.
    void TearDown() override {
        YVUpdateManager::sharedManager()->resetForTesting();
        while (auto alert = UIAlertView::visibleAlertView()) alert->dismissWithClickedButtonIndex(0, false);
    }
    // The flag is set before the screen is made, so that the version row is built from it. Each
    // call makes a new screen on a new navigation stack with a plain controller below it. The
    // table is laid out last, so that its rows exist when versionRow asks for them.
    void open(bool newer) {
        YVUpdateManager::sharedManager()->bReadForUpdate = newer;
        screen = std::make_shared<YVMoreViewController>();
        nav = std::make_shared<UINavigationController>(std::make_shared<UIViewController>());
        window->setRootViewController(nav);
        nav->pushViewController(screen, false);
        window->layoutIfNeeded();
        screen->moreViewTable->layoutIfNeeded();
    }
    // The index path helper takes the row first: this is row 0 of section 2. The result is null if
    // there is no such row or it is of another class, so callers check it before use.
    std::shared_ptr<YVMoreViewCell> versionRow() {
        return std::dynamic_pointer_cast<YVMoreViewCell>(
            screen->moreViewTable->cellForRowAtIndexPath(NSIndexPath::indexPathForRowInSection(0, 2)));
    }
    // Calls the selection handler directly, without asking whether the row may be highlighted. The
    // check is over once getMsgCntProvider is empty again; if no request was started, that holds
    // at once. A failed ASSERT in this helper returns only from the helper and does not stop the
    // calling test.
    void tapVersion() {
        screen->tableViewDidSelectRowAtIndexPath(screen->moreViewTable.get(),
                                                 NSIndexPath::indexPathForRowInSection(0, 2));
        ASSERT_TRUE(testenv::settle(0, [&] { return !screen->getMsgCntProvider; }));
    }
    testenv::TestServer server;
    std::shared_ptr<YVMoreViewController> screen;
    std::shared_ptr<UINavigationController> nav;
};

TEST_F(MorePage, TheVersionRowWithAndWithoutANewerVersion) {
    server.on("/front/checkupdate", Reply::text(checkUpdateXML(0, "3.7.0", true)));
    for (bool newer : {false, true}) {
        SCOPED_TRACE(newer);
        // The server lives through both passes, so its record is emptied to make the count below
        // belong to one pass.
        server.clearRequests();
        open(newer);
        auto row = versionRow();
        ASSERT_TRUE(row);
        EXPECT_EQ(row->signImage->isHidden(), !newer);
        EXPECT_EQ(row->mDetailLabel->isHidden(), newer);
        // The text is the same in both passes; only the hidden state of the label tells whether it
        // applies.
        EXPECT_EQ(row->mDetailLabel->text(), "已是最新版本");
        EXPECT_EQ(row->accessoryView()->isHidden(), !newer);
        EXPECT_EQ(screen->tableViewShouldHighlightRowAtIndexPath(screen->moreViewTable.get(),
                                                                 NSIndexPath::indexPathForRowInSection(0, 2)),
                  newer);
        // The row is tapped even when it refuses the highlight, which shows that the handler
        // itself sends no request when no newer version is known.
        tapVersion();
        EXPECT_EQ(server.requestCountTo("/front/checkupdate"), newer ? 1u : 0u);
        EXPECT_EQ(static_cast<bool>(UIAlertView::visibleAlertView()), newer);
        if (auto alert = UIAlertView::visibleAlertView()) alert->dismissWithClickedButtonIndex(0, false);
    }
}

TEST_F(MorePage, TheChecksAnswers) {
    struct Case {
        const char* name;
        Reply reply;
        const char* alertMessage;  // none: no alert
        // A question mark stands for any non-empty toast, and an empty string means that no toast
        // may appear.
        const char* toast;
    } cases[] = {
        {"newer", Reply::text(checkUpdateXML(0, "3.7.0", true)), "修复了一些问题", ""},
        {"the same", Reply::text(checkUpdateXML(0, "3.6.0", true)), nullptr, ""},
        {"no code", Reply::text(checkUpdateXML(0, "3.7.0", false)), "您使用的已经是最新版本", ""},
        {"refused", Reply::text(checkUpdateXML(5, "", false)), nullptr, "检查失败"},
        {"no connection", Reply::closing(), nullptr, "?"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the toast of the case before, which would otherwise be read as the answer to this
        // one.
        TMMessageCenter::resetForTesting();
        server.on("/front/checkupdate", c.reply);
        // The flag has to be on: without it the tap sends nothing, and the prepared reply would
        // never be asked for.
        open(true);
        tapVersion();
        auto alert = UIAlertView::visibleAlertView();
        // What the alert says depends on the code element as well as the version: 3.7.0 with a
        // code shows the description, and without one it says that the version is the latest.
        // 3.6.0 gives neither an alert nor a toast.
        EXPECT_EQ(static_cast<bool>(alert), c.alertMessage != nullptr);
        if (alert) {
            EXPECT_EQ(alert->message(), c.alertMessage);
            alert->dismissWithClickedButtonIndex(0, false);
        }
        // The wording of a connection failure is left open; the check is only that the user is
        // told something.
        if (std::string(c.toast) == "?") {
            EXPECT_NE(usertest::toast(), "") << "a failed check is shown as a failure";
        } else {
            EXPECT_EQ(usertest::toast(), c.toast);
        }
    }
}

TEST_F(MorePage, EveryAlertButtonStoresTheAnswerTime) {
    struct Case {
        const char* name;
        bool withCode;
        int64_t button;
        bool opensStore;
    } cases[] = {{"latest, 确定", false, 0, false}, {"暂不更新", true, 0, false}, {"立即更新", true, 1, true}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Removed for each case, so that finding the key afterwards proves that this button stored
        // it and not an earlier one.
        NSUserDefaults::standardUserDefaults().removeObjectForKey("updateLastDate");
        server.on("/front/checkupdate", Reply::text(checkUpdateXML(0, "3.7.0", c.withCode)));
        // The list of opened addresses grows over the cases, so only its growth is checked: by one
        // for 立即更新, by nothing for the other two.
        const size_t opened = UIApplication::sharedApplication()->openedURLs().size();
        open(true);
        tapVersion();
        auto alert = UIAlertView::visibleAlertView();
        ASSERT_TRUE(alert);
        ASSERT_TRUE(alert->tapButtonAtIndex(c.button));
        // Moves the main loop on by half a second, so that work the tap put off within that time
        // has run before the checks.
        yv::RunLoop::main().fastForwardBy(0.5);
        EXPECT_TRUE(NSUserDefaults::standardUserDefaults().objectForKey("updateLastDate"));
        EXPECT_EQ(UIApplication::sharedApplication()->openedURLs().size(), opened + (c.opensStore ? 1 : 0));
    }
}

TEST_F(MorePage, RowsOpenTheirScreens) {
    // One screen serves all the rows below, so each tap has to replace the page that the tap
    // before it left in statisticView.
    open(false);
    struct Case {
        int64_t section, row;
        const char* title;
        int64_t ruleType;  // 0: not a rule page
    } cases[] = {{1, 0, "积分规则", 1}, {1, 1, "审核规则", 2}, {1, 2, "经验值与等级", 3}, {1, 3, "作弊与处罚", 4}};
    std::shared_ptr<YVStaticViewController> previous;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        // The struct lists the section first, but the index path helper takes the row first, hence
        // the swapped order.
        screen->tableViewDidSelectRowAtIndexPath(screen->moreViewTable.get(),
                                                 NSIndexPath::indexPathForRowInSection(c.row, c.section));
        auto page = std::dynamic_pointer_cast<YVStaticViewController>(nav->topViewController());
        ASSERT_TRUE(page);
        EXPECT_EQ(page, screen->statisticView);
        // Each tap makes a new page. Holding the old one in previous keeps it alive, so the new
        // page cannot be given the same address and pass for the old one.
        EXPECT_NE(page, previous);
        EXPECT_EQ(page->titleStr, c.title);
        EXPECT_EQ(page->statisticType, c.ruleType);
        EXPECT_FALSE(page->needFeedBackBtn);
        EXPECT_TRUE(page->hidesBottomBarWhenPushed());
        previous = page;
        // Goes back without animation, so that the more page is on top again before the next tap
        // and topViewController shows what that tap pushed.
        nav->popViewControllerAnimated(false);
    }
    screen->tableViewDidSelectRowAtIndexPath(screen->moreViewTable.get(), NSIndexPath::indexPathForRowInSection(0, 0));
    EXPECT_TRUE(std::dynamic_pointer_cast<YVSettingViewController>(nav->topViewController()));
    nav->popViewControllerAnimated(false);
    screen->tableViewDidSelectRowAtIndexPath(screen->moreViewTable.get(), NSIndexPath::indexPathForRowInSection(1, 2));
    EXPECT_TRUE(std::dynamic_pointer_cast<YVAboutViewController>(nav->topViewController()));
}

TEST_F(MorePage, TheAboutPageShowsTheBundleVersion) {
    // The bundle information is shared by the whole process. The checks below are EXPECTs, which
    // do not leave the test when they fail, so the reset on its last line is still reached.
    yv::BundleInfo::main().buildVersion = "360.2";
    auto about = std::make_shared<YVAboutViewController>();
    nav = std::make_shared<UINavigationController>(about);
    window->setRootViewController(nav);
    window->layoutIfNeeded();
    EXPECT_EQ(about->versionLabel->text(), "360.2") << "the bundle version as it is, not the short version";
    EXPECT_DOUBLE_EQ(about->versionLabel->center().y, 311);
    const double height = about->view()->bounds().size.height;
    EXPECT_DOUBLE_EQ(about->copyrightLabel->center().y, height - 37);
    EXPECT_EQ(about->copyrightLabel->text(), yv::AppConfig::shared().copyrightLine);
    EXPECT_DOUBLE_EQ(about->reserverLabel->center().y, height - 25);
    EXPECT_EQ(about->reserverLabel->text(), "All Rights Reserved");
    yv::BundleInfo::resetToDefaults();
}

}  // namespace
