/*
 * Shows the anniversary event with a login button and, after a login, puts the event's web page in
 * its own place. viewDidLoad builds the page from top to bottom and then starts listening for
 * "login". The button only presents the login screen; the result comes back through that
 * notification to loginSuccess. There the address is taken from the shared activity manager and
 * the navigation stack is rewritten.
 */
#include "Yovenaiphone/games/YV7YearLoginViewController.h"

#include <algorithm>

#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "Yovenaiphone/games/YVLuckyDetailViewController.h"
#include "Yovenaiphone/login/YVQQLoginViewController.h"
#include "Yovenaiphone/robot/YVRobotLinks.h"
#include "Yovenaiphone/services/YVActivityManager.h"
#include "Yovenaiphone/widgets/YVLocalizedString.h"
#include "Yovenaiphone/widgets/YVViewMakers.h"
#include "Yovenaiphone/widgets/YVWebViewController.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/WeakBind.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIScreen.h"

namespace {
constexpr const char* k7YearGrey = "#796D6D";

}  // namespace

YV7YearLoginViewController::~YV7YearLoginViewController() {
    // Ends the registration made in viewDidLoad.
    NSNotificationCenter::defaultCenter().removeObserver(this);
}

void YV7YearLoginViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    auto root = view();
    root->setBackgroundColor(colorFromHexString("#F1F1F1"));
    const double W = root->frame().size.width;

    navigationBar_ = std::make_shared<YVNavigationBar>(CGRectMake(0, 0, W, 64));
    navigationBar_->setLeftArrowBackItemWithWord(YVLocalizedString("返回"), YVLocalizedString(kTitle),
                                                 self<YV7YearLoginViewController>());
    root->addSubview(navigationBar_);

    // Starts one point below the bar, at y = 65, and ends at 260.
    logo_ = std::make_shared<UIImageView>(CGRectMake(0, CGRectGetMaxY(navigationBar_->frame()) + 1, W, 195));
    logo_->setImage(UIImage::imageNamed("yearLoginLogo.png"));
    root->addSubview(logo_);

    const yv::LabelOptions pageLabelLook{.background = UIColor::clearColor()};
    // The headline has a fixed place at y = 275, while the labels and the button below it are each
    // placed from the view above. The period starts at 295 + 30 = 325 and the prizes at 345 + 4 =
    // 349.
    headline_ = yv::makeLabel(pageLabelLook, {.font = UIFont::systemFontOfSize(18),
                                              .color = colorFromHexString("#333333"),
                                              .frame = CGRectMake(43, 275, 240, 20)});
    headline_->setAttributedText(
        YVLuckyDetailViewController::highlighted("悠维七周年", "百万奖品", "带回家", 18, "#333333"));
    root->addSubview(headline_);

    period_ = yv::makeLabel(pageLabelLook, {.font = UIFont::systemFontOfSize(16),
                                            .color = colorFromHexString(k7YearGrey),
                                            .frame = CGRectMake(35, CGRectGetMaxY(headline_->frame()) + 30, 240, 20)});
    // dateString is read once, here, so it has to be set before the view loads. Without it the
    // caption stands alone.
    period_->setText("活动时间：" + dateString.value_or(""));
    root->addSubview(period_);

    prizes_ = yv::makeLabel(pageLabelLook, {.font = UIFont::systemFontOfSize(16),
                                            .color = colorFromHexString(k7YearGrey),
                                            .frame = CGRectMake(35, CGRectGetMaxY(period_->frame()) + 4, 260, 60)});
    prizes_->setNumberOfLines(0);
    prizes_->setLineBreakMode(NSLineBreakMode::ByWordWrapping);
    // The second line starts with 18 spaces to bring its text in under the prizes of the first
    // line, after the caption.
    prizes_->setAttributedText({{"活动奖品：iphone5s、iPad Mini、\n" + std::string(18, ' ') + "耳机、Q币红包",
                                 UIFont::systemFontOfSize(16), colorFromHexString(k7YearGrey)}},
                               10);
    root->addSubview(prizes_);

    const CGSize pixels = UIScreen::mainScreen()->currentMode().size;
    // The mode's size is in pixels, not points. The prizes end at y = 409, so a 640 by 1136 screen
    // puts the button at 446 and other screens put it directly at 409.
    const bool fourInch = pixels.width == 640 && pixels.height == 1136;
    loginButton_ = UIButton::buttonWithType(UIButtonType::Custom);
    loginButton_->setFrame(CGRectMake(15, CGRectGetMaxY(prizes_->frame()) + (fourInch ? 37 : 0), W - 30, 48));
    loginButton_->setBackgroundImage(UIImage::imageNamed("luckyBtnBg.png"), UIControlStateNormal);
    loginButton_->setTitle(kLoginTitle, UIControlStateNormal);
    loginButton_->addTarget(self<YV7YearLoginViewController>(), &YV7YearLoginViewController::loginBtnClick,
                            UIControlEventTouchUpInside);
    root->addSubview(loginButton_);

    // loginSuccess answers each "login" notification, including one from a login that was not
    // started with this page's button.
    NSNotificationCenter::defaultCenter().addObserver(self(), "login",
                                                      yv::weakBind(this, &YV7YearLoginViewController::loginSuccess));
}

void YV7YearLoginViewController::loginBtnClick() { YVQQLoginViewController::presentFrom(self<UIViewController>()); }

void YV7YearLoginViewController::loginSuccess(const NSNotification&) {
    auto nav = navigationController();
    // Read when the login arrives and not when the page loads, so an address received in between
    // is used. If it is missing or is not a web address, this page stays open.
    const auto url = YVActivityManager::sharedManager()->url;
    // The address comes from the service's answer: only a web page opens in the application.
    if (!nav || !url || !YVRobotIsWebAddress(*url)) return;
    auto page = std::make_shared<YVWebViewController>();
    page->url = url;
    // Set before the page enters the stack, because the navigation controller looks at it when
    // showing the page.
    page->setHidesBottomBarWhenPushed(true);
    auto stack = nav->viewControllers();
    // Taking this page out while adding the web page turns a stack of home and this page into home
    // and the web page. Going back from the web page then skips the login page.
    stack.erase(std::remove(stack.begin(), stack.end(), self<UIViewController>()), stack.end());
    stack.push_back(page);
    nav->setViewControllers(stack, false);
}

bool YV7YearLoginViewController::navigationBarShouldPopItem(UINavigationBar*, UINavigationItem*) {
    // The bar belongs to this page and not to the navigation controller, so its back item has to
    // pop the page itself.
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
    return true;
}
