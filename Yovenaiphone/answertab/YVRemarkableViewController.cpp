#include "Yovenaiphone/answertab/YVRemarkableViewController.h"

#include <iterator>

#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "Yovenaiphone/cover/YVSTopWorldViewController.h"
#include "Yovenaiphone/games/YVAcrosticViewController.h"
#include "Yovenaiphone/games/YVCampaignEntry.h"
#include "Yovenaiphone/games/YVIdiomGameViewController.h"
#include "Yovenaiphone/games/YVNewDailyViewController.h"
#include "Yovenaiphone/games/YVRiddleGameViewController.h"
#include "platform/graphics/UIFont.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"

namespace {
std::shared_ptr<UIViewController> makeWorldRecords() {
    return std::make_shared<YVSTopWorldViewController>(YVSTopWorldViewController::kInterfaceFile);
}
std::shared_ptr<UIViewController> makeAcrosticWriter() { return YVAcrosticViewController::create(); }

template <class Screen>
std::shared_ptr<UIViewController> makeScreen() {
    return std::make_shared<Screen>();
}
}  // namespace

// In the hub's order.
const YVRemarkableViewController::Entry YVRemarkableViewController::kEntries[] = {
    {"悠维日刊", &makeScreen<YVNewDailyViewController>},
    {"世界之最", &makeWorldRecords},
    {"成语树下", &makeScreen<YVIdiomGameViewController>},
    {"灯谜会", &makeScreen<YVRiddleGameViewController>},
    {"藏头诗", &makeAcrosticWriter},
    {YVCampaignEntry::kAnniversaryTitle, &YVCampaignEntry::makeAnniversary, &YVCampaignEntry::anniversaryShown},
    {YVCampaignEntry::kFestivalTitle, &YVCampaignEntry::makeFestival},
};

YVRemarkableViewController::YVRemarkableViewController() : YVPlaceholderViewController("精彩") {}

void YVRemarkableViewController::viewDidLoad() {
    YVPlaceholderViewController::viewDidLoad();
    const double width = view()->bounds().size.width;
    double y = YVTopBarHeight() + 12;
    for (size_t i = 0; i < std::size(kEntries); ++i) {
        if (kEntries[i].shown && !kEntries[i].shown()) continue;
        auto row = UIButton::buttonWithType(UIButtonType::Custom);
        row->setFrame(CGRectMake(12, y, width - 24, 48));
        row->setBackgroundColor(UIColor::whiteColor());
        row->layer()->setCornerRadius(4);
        row->setTitle(kEntries[i].title, UIControlStateNormal);
        row->setTitleColor(colorFromHexString("#333333"), UIControlStateNormal);
        row->titleLabel()->setFont(UIFont::systemFontOfSize(16));
        row->setTag(static_cast<int64_t>(i));
        row->addTarget(self<YVRemarkableViewController>(), &YVRemarkableViewController::entryTapped,
                       UIControlEventTouchUpInside);
        view()->addSubview(row);
        y += 56;
    }
}

void YVRemarkableViewController::entryTapped(UIButton* sender) {
    if (sender) openEntry(static_cast<size_t>(sender->tag()));
}

void YVRemarkableViewController::openEntry(size_t index) {
    if (index >= std::size(kEntries)) return;
    auto screen = kEntries[index].make();
    screen->setHidesBottomBarWhenPushed(true);
    if (auto nav = navigationController()) nav->pushViewController(screen, true);
}

void YVRemarkableViewController::gotoAcrosticViewControllerFromAppDelegate() {
    auto nav = navigationController();
    if (!nav) return;
    nav->popToRootViewControllerAnimated(false);
    auto writer = YVAcrosticViewController::create();
    writer->setHidesBottomBarWhenPushed(true);
    nav->pushViewController(writer, true);
}
