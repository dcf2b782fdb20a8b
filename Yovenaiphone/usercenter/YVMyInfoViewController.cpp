#include "Yovenaiphone/usercenter/YVMyInfoViewController.h"

#include <iterator>

#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "Yovenaiphone/login/YVLoginManager.h"
#include "Yovenaiphone/login/YVQQLoginViewController.h"
#include "Yovenaiphone/usercenter/YVFeedBackViewController.h"
#include "Yovenaiphone/usercenter/YVMsgViewController.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/WeakBind.h"
#include "platform/graphics/UIFont.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"

namespace {
template <class Screen>
std::shared_ptr<UIViewController> makeScreen() {
    return std::make_shared<Screen>();
}
}  // namespace

// In the user centre's order.
const YVMyInfoViewController::Entry YVMyInfoViewController::kEntries[] = {
    {"我的消息", &makeScreen<YVMsgViewController>, true},
    {"意见反馈", &makeScreen<YVFeedBackViewController>, false},
};

YVMyInfoViewController::YVMyInfoViewController() : YVPlaceholderViewController("我的") {}

void YVMyInfoViewController::viewDidLoad() {
    YVPlaceholderViewController::viewDidLoad();
    const double width = view()->bounds().size.width;
    double y = YVTopBarHeight() + 12;
    for (size_t i = 0; i < std::size(kEntries); ++i, y += 56) {
        auto row = UIButton::buttonWithType(UIButtonType::Custom);
        row->setFrame(CGRectMake(12, y, width - 24, 48));
        row->setBackgroundColor(UIColor::whiteColor());
        row->layer()->setCornerRadius(4);
        row->setTitle(kEntries[i].title, UIControlStateNormal);
        row->setTitleColor(colorFromHexString("#333333"), UIControlStateNormal);
        row->titleLabel()->setFont(UIFont::systemFontOfSize(16));
        row->setTag(static_cast<int64_t>(i));
        row->addTarget(self<YVMyInfoViewController>(), &YVMyInfoViewController::entryTapped,
                       UIControlEventTouchUpInside);
        view()->addSubview(row);
    }
    NSNotificationCenter::defaultCenter().addObserver(self<YVMyInfoViewController>(),
                                                      YVLoginManager::kLoginNotification,
                                                      yv::weakBind(this, &YVMyInfoViewController::loggedIn));
}

void YVMyInfoViewController::loggedIn() {
    if (!pendingEntry_ || !YVLoginManager::sharedLoginManager()->userObject) return;
    openEntry(*pendingEntry_);
}

void YVMyInfoViewController::entryTapped(UIButton* sender) {
    if (sender) openEntry(static_cast<size_t>(sender->tag()));
}

void YVMyInfoViewController::openEntry(size_t index) {
    if (index >= std::size(kEntries)) return;
    if (kEntries[index].needsUser && !YVLoginManager::sharedLoginManager()->userObject) {
        pendingEntry_ = index;
        YVQQLoginViewController::presentFrom(self<YVMyInfoViewController>());
        return;
    }
    pendingEntry_.reset();
    auto screen = kEntries[index].make();
    screen->setHidesBottomBarWhenPushed(true);
    if (auto nav = navigationController()) nav->pushViewController(screen, true);
}
