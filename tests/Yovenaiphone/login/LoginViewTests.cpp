// The login view: its geometry in each style on both screen heights (view-tree dumps kept under
// tests/login/dumps/, and the positions the design names), and what its buttons start.
#include <gtest/gtest.h>

#include "TMCommon/TMUI/TMMessageCenter.h"
#include "Yovenaiphone/login/YVQQLoginView.h"
#include "Yovenaiphone/services/YVLoginHooks.h"
#include "Yovenaiphone/services/YVLoginManager.h"
#include "Yovenaiphone/widgets/YVImageView.h"
#include "platform/clients/OutsideApplication.h"
#include "platform/foundation/Bundle.h"
#include "platform/net/Reachability.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UITouchSimulation.h"
#include "tests/Yovenaiphone/login/LoginTestSupport.h"

using namespace logintest;

namespace {
// One object plays both roles because the view hands its target to the login manager as delegate.
// The sign-in success callback is left empty, so log holds nothing but the view's requests to its
// target.
class Target : public NSObject, public YVQQLoginViewTarget, public YVLoginManagerDelegate {
public:
    std::vector<std::string> log;
    void ignoreLogin() override { log.push_back("ignoreLogin"); }
    void closeBtnClick() override { log.push_back("closeBtnClick"); }
    void weixinJumpClose() override { log.push_back("weixinJumpClose"); }
    void pushInputViewController() override { log.push_back("pushInputViewController"); }
    void loginSuccessWithuinKey(const std::string&, const std::string&) override {}
};

// Builds a login view for one combination of style, screen height and WeChat presence. Height and
// presence are process-wide settings and are set before the view is created, as its layout depends
// on them. A later Built changes them for everything that follows, so finish with one view before
// building the next when its behaviour depends on them.
struct Built {
    std::shared_ptr<Target> target = std::make_shared<Target>();
    std::shared_ptr<YVQQLoginView> view;
    Built(int32_t style, double height, bool weixin) {
        yv::DeviceProfile::current().screenHeight = height;
        yv::OutsideApplication::setInstalled(yv::OutsideApplication::App::WeChat, weixin);
        view = YVQQLoginView::createWithFrameDelegateStyle(CGRectMake(0, 0, 320, height), target, style);
    }
    // The tag must exist in the view, since the lookup is used unchecked.
    double y(int64_t tag) const { return view->viewWithTag(tag)->frame().origin.y; }
    // Looks at direct subviews alone and compares the exact class name. n counts from zero and
    // goes down on matching views only, because the class test comes first: n = 2 with "UIButton"
    // finds the third button, whatever lies between. Fewer matches give null.
    std::shared_ptr<UIView> subviewOfClass(const std::string& cls, int n = 0) const {
        for (auto& v : view->subviews())
            if (v->className() == cls && n-- == 0) return v;
        return nullptr;
    }
};
}  // namespace

// Six cases on two heights make twelve dumps, named like "style0-wechat-568". The checks are
// expectations, not assertions, so one run reports each layout that differs.
TEST(LoginView, GeometryOfEachStyleOnBothScreenHeights) {
    struct Case {
        int32_t style;
        bool weixin;
        const char* name;
    } cases[] = {{0, true, "style0-wechat"}, {0, false, "style0"}, {1, true, "style1-wechat"},
                 {1, false, "style1"},       {2, true, "style2"},  {3, true, "style3"}};
    for (double height : {568.0, 480.0}) {
        for (const auto& c : cases) {
            const std::string name = std::string(c.name) + "-" + std::to_string(static_cast<int>(height));
            SCOPED_TRACE(name);
            Built b(c.style, height, c.weixin);
            // An empty string means the dump matched; otherwise the difference itself is printed
            // as the failure.
            EXPECT_EQ(compareWithDump(b.view->recursiveDescription(), name), "");
            EXPECT_EQ(b.view->m_style, c.style);
        }
    }
}

// On the short screen the logo sits 57 points higher, the buttons 20 and the skip button 69. The
// link's top is 73 below the WeChat button's top, 310 + 73 = 383, or without WeChat 73 below the
// QQ button's unshifted top, 243 + 73 = 316, although that button is then at 263.
TEST(LoginView, FirstTimeStylePositionsOnBothScreens) {
    struct Case {
        double height;
        bool weixin;
        double logo, qq, weixinButton, skip, link;
    } cases[] = {
        {568, true, 112, 243, 310, 509, 310 + 43 + 30},
        {480, true, 55, 223, 290, 440, 290 + 43 + 30},
        // Without WeChat the QQ button moves down by 20; the link keeps to its old bottom edge.
        {568, false, 112, 263, 310, 509, 243 + 43 + 30},
        {480, false, 55, 243, 290, 440, 223 + 43 + 30},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.height) + (c.weixin ? " with WeChat" : " without WeChat"));
        Built b(0, c.height, c.weixin);
        EXPECT_EQ(b.view->LogoImgView->frame().origin.y, c.logo);
        EXPECT_EQ(b.y(YVQQLoginView::kQQButtonTag), c.qq);
        EXPECT_EQ(b.y(YVQQLoginView::kWeixinButtonTag), c.weixinButton);
        // Without WeChat the button is hidden and not removed, so its tag and frame can still be
        // checked.
        EXPECT_EQ(b.view->viewWithTag(YVQQLoginView::kWeixinButtonTag)->isHidden(), !c.weixin);
        // The skip button is found by position, as the third UIButton among the subviews. Adding a
        // button before it in the view shifts this index, here and in the tests below.
        auto skip = std::dynamic_pointer_cast<UIButton>(b.subviewOfClass("UIButton", 2));
        ASSERT_TRUE(skip);
        EXPECT_EQ(skip->frame(), CGRectMake(100, c.skip, 120, 25));
        auto link = b.subviewOfClass("YVLinkLabel");
        ASSERT_TRUE(link);
        EXPECT_EQ(link->frame().origin.y, c.link);
        // The link's width comes from its text, so the check is on its centre: half of the 320
        // point width, within half a point.
        EXPECT_NEAR(link->frame().origin.x + link->frame().size.width / 2, 160, 0.5) << "centred";
    }
    // The other styles place the logo at 114 on any screen and have no skip button.
    Built presented(1, 480, false);
    // The short height is the telling one, because style 0 would put the logo at 55 there.
    EXPECT_EQ(presented.view->LogoImgView->frame().origin.y, 114);
    EXPECT_FALSE(presented.subviewOfClass("UIButton", 2));
}

// Covers styles 2 and 3, where the button hangs below a label whose height follows its text.
// Expected positions are therefore computed from the label's actual frame instead of being fixed
// numbers.
TEST(LoginView, WeChatLinkStyles) {
    Built notSignedIn(2, 568, false);
    EXPECT_EQ(notSignedIn.view->avatarImg->frame(), CGRectMake(126, 166, 68, 55));
    auto label = std::dynamic_pointer_cast<UILabel>(notSignedIn.subviewOfClass("YVAutoResizeLabel"));
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), "您还没有登录哦！");
    auto button = std::dynamic_pointer_cast<UIButton>(notSignedIn.subviewOfClass("UIButton"));
    ASSERT_TRUE(button);
    EXPECT_EQ(button->frame().origin.y, CGRectGetMaxY(label->frame()) + 31);
    EXPECT_FALSE(button->isEnabled()) << "WeChat not installed";

    Built mismatch(3, 568, true);
    label = std::dynamic_pointer_cast<UILabel>(mismatch.subviewOfClass("YVAutoResizeLabel"));
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), "访问页面账号与当前微信账号不符，建议您使用当前微信账号登陆。");
    EXPECT_GT(label->frame().size.height, 30) << "two lines at 300 points";
    button = std::dynamic_pointer_cast<UIButton>(mismatch.subviewOfClass("UIButton"));
    EXPECT_EQ(button->frame().origin.y, CGRectGetMaxY(label->frame()) + 38) << "follows the final text";
    EXPECT_TRUE(button->isEnabled());
    EXPECT_EQ(mismatch.view->avatarImg->layer()->cornerRadius(), 44.5);
    auto keep = std::dynamic_pointer_cast<UIButton>(mismatch.subviewOfClass("UIButton", 1));
    ASSERT_TRUE(keep);
    EXPECT_EQ(keep->frame().origin.y, CGRectGetMaxY(button->frame()) + 89);
    // The gap between the two buttons falls from 89 points to 10 on the screen that is 88 points
    // shorter. Building this view changes the shared screen height, so it comes after the checks
    // on the tall one.
    Built shortScreen(3, 480, true);
    auto shortButton = std::dynamic_pointer_cast<UIButton>(shortScreen.subviewOfClass("UIButton"));
    EXPECT_EQ(shortScreen.subviewOfClass("UIButton", 1)->frame().origin.y, CGRectGetMaxY(shortButton->frame()) + 10);
}

// Taps the buttons of one style 0 view in turn. The steps depend on each other: the login type
// left by one tap is what the next step checks against.
TEST(LoginView, ButtonsSetTheLoginTypeAndStartTheOutsideLogins) {
    Screen screen;
    int weixinLogIns = 0, kazelLogins = 0;
    // The hooks stand in for the outside logins and count the calls. They refer to local
    // variables, so they must not be called once this test has returned; the per-test reset
    // replaces them.
    YVLoginHooks::shared().weixinLogIn = [&] { ++weixinLogIns; };
    YVLoginHooks::shared().kazelLogin = [&] { ++kazelLogins; };
    Built b(0, 568, true);
    // The view has to be in the key window for simulated touches to reach it.
    screen.root->view()->addSubview(b.view);
    auto login = YVLoginManager::sharedLoginManager();
    EXPECT_EQ(login->delegate().get(), b.target.get()) << "the target took the manager's delegate";

    // No quick login possible: the QQ account screen is asked for.
    yv::OutsideApplication::setInstalled(yv::OutsideApplication::App::QQ, false);
    ASSERT_TRUE(yv::UITouchSimulation::tapView(*b.view->viewWithTag(YVQQLoginView::kQQButtonTag)));
    EXPECT_EQ(login->loginType, YVLoginManager::kLoginTypeQQ);
    // Comparing the whole log also shows that the tap caused a single callback.
    EXPECT_EQ(b.target->log, std::vector<std::string>{"pushInputViewController"});

    ASSERT_TRUE(yv::UITouchSimulation::tapView(*b.view->viewWithTag(YVQQLoginView::kWeixinButtonTag)));
    EXPECT_EQ(login->loginType, YVLoginManager::kLoginTypeWeChat);
    EXPECT_EQ(weixinLogIns, 1);

    // The maker-account link: only its linked part reacts; no network, no change.
    auto link = std::dynamic_pointer_cast<YVLinkLabel>(b.subviewOfClass("YVLinkLabel"));
    ASSERT_TRUE(link);
    ASSERT_EQ(link->links().size(), 1u);
    // The range starts after the two characters "使用" and covers the four of "卡泽账号".
    EXPECT_EQ(link->links()[0].range, NSMakeRange(2, 4));
    const CGPoint origin = yv::UITouchSimulation::screenCenterOf(*link);
    // The tap points are screen coordinates, so the label's left edge is worked out from its
    // centre and half its width.
    const double left = origin.x - link->frame().size.width / 2;
    Reachability::setForcedStatus(NetworkStatus::NotReachable);
    yv::UITouchSimulation::tap(CGPointMake(left + 5, origin.y));  // "使用"
    EXPECT_EQ(kazelLogins, 0);
    // No toast here means that the plain part did not even get as far as the network check, which
    // would have complained while offline.
    EXPECT_EQ(toast(), "");
    yv::UITouchSimulation::tap(CGPointMake(left + link->frame().size.width / 2, origin.y));  // "卡泽账号"
    EXPECT_EQ(toast(), "网络不给力");
    // The network is checked before the type is set, so the value from the WeChat tap above
    // survives.
    EXPECT_EQ(login->loginType, YVLoginManager::kLoginTypeWeChat) << "unchanged";
    Reachability::setForcedStatus(NetworkStatus::ReachableViaWiFi);
    yv::UITouchSimulation::tap(CGPointMake(left + link->frame().size.width / 2, origin.y));
    // The forced status is global and the reset in LoginTestSupport does not clear it, so it would
    // otherwise carry over into later tests.
    Reachability::clearForcedStatus();
    EXPECT_EQ(kazelLogins, 1);
    EXPECT_EQ(login->loginType, YVLoginManager::kLoginTypeAccount);

    auto skip = b.subviewOfClass("UIButton", 2);
    ASSERT_TRUE(yv::UITouchSimulation::tapView(*skip));
    // The log still holds the QQ tap's entry, so the last one is compared.
    EXPECT_EQ(b.target->log.back(), "ignoreLogin");

    // Offered, unused: the QQ and WeChat buttons move down by 19, the logo by 16.
    b.view->resetBtnsFrame();
    // From this view's starting positions: 243 + 19 = 262, 310 + 19 = 329, and for the logo 112 +
    // 16 = 128.
    EXPECT_EQ(b.y(YVQQLoginView::kQQButtonTag), 262);
    EXPECT_EQ(b.y(YVQQLoginView::kWeixinButtonTag), 329);
    EXPECT_EQ(b.view->LogoImgView->frame().origin.y, 128);
}

// Starts from a signed-in WeChat user and checks that changing account ends that session before a
// new WeChat login is begun.
TEST(LoginView, ChangingAccountSignsOutFirst) {
    Screen screen;
    int weixinLogIns = 0;
    YVLoginHooks::shared().weixinLogIn = [&] { ++weixinLogIns; };
    auto login = YVLoginManager::sharedLoginManager();
    login->loginType = YVLoginManager::kLoginTypeWeChat;
    login->ticket = "t";
    login->setLoginUserAndIsNewUser(user("10001"), false);
    // Started after the user is set, so notifications from that setup do not appear in the list
    // compared below.
    auto recorder = Recorder::start();
    Built b(3, 568, true);
    screen.root->view()->addSubview(b.view);
    // The handler is called directly, so this test does not depend on where the button lies.
    b.view->wxChangeAccountLoginBtnClick();
    EXPECT_FALSE(login->userObject);
    // The comparison is exact in order and number: the WeChat sign-out is announced first, then
    // the general one, with no other login notification between or after.
    EXPECT_EQ(recorder->loginNames(), (std::vector<std::string>{"kWeiXinLoginServiceDidLogOutNotification", "logout"}))
        << "the WeChat session is signed out with the user";
    EXPECT_EQ(login->loginType, YVLoginManager::kLoginTypeWeChat);
    // The hook runs once, so signing out is followed by a single new login.
    EXPECT_EQ(weixinLogIns, 1);
}
