// The system settings: its groups for each login type, the switches on a fresh installation and
// what switching them stores and registers, the notice status, and signing out from its sheet.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "Yovenaiphone/services/YVLoginManager.h"
#include "Yovenaiphone/usercenter/YVMoreViewSwitchCell.h"
#include "Yovenaiphone/usercenter/YVSettingViewController.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/uikit/UIActionSheet.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UISwitch.h"
#include "tests/Yovenaiphone/usercenter/UsercenterTestSupport.h"

namespace {

// Each open() builds a new screen on a new navigation stack, so a test can change the login type
// or the notice permission and open again to see the effect. rootScreen stays the same and is the
// screen that signing out has to return to.
class Settings : public usertest::UserCentreTest, public ::testing::Test {
protected:
    void open() {
        screen = std::make_shared<YVSettingViewController>();
        nav = std::make_shared<UINavigationController>(rootScreen);
        window->setRootViewController(nav);
        nav->pushViewController(screen, false);
        // The window is laid out first and the table after it, so that the rows have their cells
        // when cell() asks for them.
        window->layoutIfNeeded();
        screen->moreViewTable->layoutIfNeeded();
    }
    // Takes the section first and then the row, while the index path factory takes them the other
    // way round.
    std::shared_ptr<UITableViewCell> cell(int64_t section, int64_t row) {
        return screen->moreViewTable->cellForRowAtIndexPath(NSIndexPath::indexPathForRowInSection(row, section));
    }
    // Gives null when the row has no cell or one of another class, so a test asserts the result
    // before using it.
    std::shared_ptr<YVMoreViewSwitchCell> switchCell(int64_t section, int64_t row) {
        return std::dynamic_pointer_cast<YVMoreViewSwitchCell>(cell(section, row));
    }
    std::shared_ptr<UIViewController> rootScreen = std::make_shared<UIViewController>();
    std::shared_ptr<YVSettingViewController> screen;
    std::shared_ptr<UINavigationController> nav;
};

TEST_F(Settings, GroupsByLoginType) {
    struct Case {
        int64_t loginType;
        // One inner list for each group, in screen order. QQ has three groups; the other two login
        // types have no QQ reminder group, so sound and vibration move up to the second.
        std::vector<std::vector<std::string>> rows;
        // The third height is asked for even where there are two groups; the answer there is 15,
        // the same as for the first header.
        double secondHeader, thirdHeader;
    } cases[] = {
        {YVLoginManager::kLoginTypeQQ, {{"    接收新消息通知"}, {"QQ消息提醒"}, {"声音", "振动"}}, 75, 60},
        {YVLoginManager::kLoginTypeWeChat, {{"    接收新消息通知"}, {"声音", "振动"}}, 75, 15},
        {YVLoginManager::kLoginTypeAccount, {{"    接收新消息通知"}, {"声音", "振动"}}, 75, 15},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.loginType);
        usertest::signIn();
        // Set after signing in and before open(), because the groups are checked on the screen
        // built next.
        YVLoginManager::sharedLoginManager()->loginType = c.loginType;
        open();
        EXPECT_EQ(screen->tableArray, c.rows);
        auto table = screen->moreViewTable.get();
        EXPECT_EQ(screen->tableViewHeightForHeaderInSection(table, 0), 15);
        EXPECT_EQ(screen->tableViewHeightForHeaderInSection(table, 1), c.secondHeader);
        EXPECT_EQ(screen->tableViewHeightForHeaderInSection(table, 2), c.thirdHeader);
        // The description holds the texts of the whole view tree, so the group captions can be
        // looked up without reaching their labels.
        const std::string sheet = screen->view()->recursiveDescription();
        EXPECT_NE(sheet.find("通知中心"), std::string::npos);
        // Both directions are checked: the caption must be there for QQ and must not be there for
        // the other login types.
        EXPECT_EQ(sheet.find("开通QQ提醒") != std::string::npos, c.loginType == YVLoginManager::kLoginTypeQQ);
        // Sound and vibration are in the last group, which is section 2 for QQ and section 1 for
        // the others.
        const int64_t last = static_cast<int64_t>(c.rows.size()) - 1;
        ASSERT_TRUE(switchCell(last, 0) && switchCell(last, 1));
        EXPECT_EQ(switchCell(last, 0)->type, YVMoreViewSwitchCell::kSound);
        EXPECT_EQ(switchCell(last, 1)->type, YVMoreViewSwitchCell::kVibration);
    }
}

TEST_F(Settings, FreshInstallSwitchesAndWhatSwitchingStores) {
    usertest::signIn();
    // A login type without the QQ group, which puts sound and vibration in section 1.
    YVLoginManager::sharedLoginManager()->loginType = YVLoginManager::kLoginTypeWeChat;
    open();
    auto sound = switchCell(1, 0);
    auto vibration = switchCell(1, 1);
    ASSERT_TRUE(sound && vibration);
    EXPECT_TRUE(sound->cellSwitch->isOn()) << "absent means on";
    EXPECT_TRUE(vibration->cellSwitch->isOn());
    // The switch thus starts at the table's width less 76: on a table 320 points wide, at 320 -
    // 116 + 40 = 244.
    EXPECT_EQ(sound->cellSwitch->frame().origin.x - 40, screen->moreViewTable->bounds().size.width - 116)
        << "shifted 40 points on system 7 and later";

    auto& defaults = NSUserDefaults::standardUserDefaults();
    auto app = UIApplication::sharedApplication();
    // The types are registered again only when "notiSwitchValue" is stored as true; absent and
    // false both leave the registration alone. When it happens, badge and alert are included
    // either way, and sound joins them only when the switch is on.
    struct Case {
        std::optional<bool> notices;  // "notiSwitchValue"; none: absent
        bool on;
        std::optional<uint32_t> registered;  // the types registered again; none: no registration
    } cases[] = {
        {std::nullopt, false, std::nullopt},
        {false, false, std::nullopt},
        {true, false, UIUserNotificationTypeBadge | UIUserNotificationTypeAlert},
        {true, true, UIUserNotificationTypeBadge | UIUserNotificationTypeAlert | UIUserNotificationTypeSound},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.on);
        if (c.notices)
            defaults.setBool(*c.notices, "notiSwitchValue");
        else
            defaults.removeObjectForKey("notiSwitchValue");
        // Copied before the switch is moved, so that a case without a registration can be compared
        // with the types it started from.
        const auto before = app->currentUserNotificationSettings();
        const auto registrationsBefore = app->remoteRegistrationRequests();
        sound->cellSwitch->setOn(c.on);
        sound->doSwitch(sound->cellSwitch.get());
        // The choice is stored in each case, also when notices are off and nothing is registered.
        EXPECT_EQ(defaults.objectForKey("alertSwitchValue"), nlohmann::json(c.on));
        EXPECT_EQ(app->remoteRegistrationRequests(), registrationsBefore + (c.registered ? 1 : 0));
        if (c.registered) {
            EXPECT_EQ(app->currentUserNotificationSettings().types, *c.registered);
        } else {
            EXPECT_EQ(app->currentUserNotificationSettings().types, before.types);
        }
    }
    vibration->cellSwitch->setOn(false);
    vibration->doSwitch(vibration->cellSwitch.get());
    // Compared with a stored false and not just with "off": an absent key would read as on.
    EXPECT_EQ(defaults.objectForKey("vibrateSwitchValue"), nlohmann::json(false));
    EXPECT_FALSE(YVMoreViewSwitchCell::storedChoice("vibrateSwitchValue"));
}

TEST_F(Settings, TheNoticeStatusIsTheSystemsChoice) {
    usertest::signIn();
    auto app = UIApplication::sharedApplication();
    for (bool allowed : {true, false}) {
        SCOPED_TRACE(allowed);
        // The token is delivered in both passes, so the permission is the one thing that differs
        // between them and must decide the row's text.
        app->deliverDeviceToken({1, 2, 3, 4});
        // Has to come before open(), since the text is read from the screen built there.
        app->setUserNotificationsAllowed(allowed);
        open();
        const std::string row = cell(0, 0)->recursiveDescription();
        EXPECT_NE(row.find(allowed ? "已开启" : "已关闭"), std::string::npos);
        // A null index path from the will-select call means that the row cannot be selected.
        EXPECT_FALSE(screen->tableViewWillSelectRowAtIndexPath(screen->moreViewTable.get(),
                                                               NSIndexPath::indexPathForRowInSection(0, 0)));
    }
}

TEST_F(Settings, TheSheetSignsOutAndReturnsToTheFirstScreen) {
    int logouts = 0;
    auto listener = std::make_shared<NSObject>();
    NSNotificationCenter::defaultCenter().addObserver(listener, "logout", [&](const NSNotification&) { ++logouts; });
    usertest::signIn();
    open();
    screen->logoutClick();
    auto sheet = UIActionSheet::visibleActionSheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->buttonTitleAtIndex(sheet->cancelButtonIndex()), "取消");
    EXPECT_EQ(sheet->buttonTitleAtIndex(sheet->destructiveButtonIndex()), "退出当前帐号");
    // Cancelling comes first, to show that it leaves the user signed in and the screen on top.
    ASSERT_TRUE(sheet->tapButtonAtIndex(sheet->cancelButtonIndex()));
    EXPECT_TRUE(YVLoginManager::sharedLoginManager()->userObject);
    EXPECT_EQ(nav->topViewController(), screen);

    screen->logoutClick();
    // Fetched again because the cancelled sheet is closed and logoutClick() has put up another.
    sheet = UIActionSheet::visibleActionSheet();
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(sheet->tapButtonAtIndex(sheet->destructiveButtonIndex()));
    EXPECT_FALSE(YVLoginManager::sharedLoginManager()->userObject);
    // Counted over both sheets, so 1 also shows that cancelling posted no "logout".
    EXPECT_EQ(logouts, 1);
    EXPECT_EQ(nav->topViewController(), rootScreen);
}

}  // namespace
