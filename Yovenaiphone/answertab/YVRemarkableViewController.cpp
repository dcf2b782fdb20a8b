#include "Yovenaiphone/answertab/YVRemarkableViewController.h"

#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "Yovenaiphone/games/YVIdiomGameViewController.h"
#include "Yovenaiphone/games/YVNewDailyViewController.h"
#include "Yovenaiphone/games/YVRiddleGameSearchViewController.h"
#include "Yovenaiphone/shell/YVStatisticsManager.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UINavigationController.h"

namespace {
template <class Screen>
std::shared_ptr<UIViewController> makeScreen() {
    return std::make_shared<Screen>();
}

// The hub's rows whose screens exist, in the hub's order.
constexpr YVRemarkableViewController::Entry kEntries[] = {
    {"悠维日刊", "dailyBtn", &makeScreen<YVNewDailyViewController>},
    {"成语树下", "idiomGame", &makeScreen<YVIdiomGameViewController>},
    // The riddle game's entry menu comes with the riddle quiz; until then the row opens the
    // riddle search that the menu leads to.
    {"灯谜会", "riddleGame", &makeScreen<YVRiddleGameSearchViewController>},
};
}  // namespace

YVRemarkableViewController::YVRemarkableViewController() : YVPlaceholderViewController("精彩") {}

void YVRemarkableViewController::viewDidLoad() {
    YVPlaceholderViewController::viewDidLoad();
    auto root = view();
    const double W = root->bounds().size.width;
    double y = YVTopBarHeight() + 20;
    for (size_t i = 0; i < std::size(kEntries); ++i) {
        auto row = UIButton::buttonWithType(UIButtonType::Custom);
        row->setFrame(CGRectMake(0, y, W, kRowHeight));
        row->setBackgroundColor(UIColor::whiteColor());
        row->setTitle(kEntries[i].text, UIControlStateNormal);
        row->setTitleColor(UIColor::blackColor(), UIControlStateNormal);
        row->setContentHorizontalAlignment(UIControlContentHorizontalAlignment::Left);
        row->setContentEdgeInsets(UIEdgeInsets{0, 15, 0, 0});
        row->setTag(static_cast<int64_t>(i));
        row->addTarget(self<YVRemarkableViewController>(), &YVRemarkableViewController::openEntry,
                       UIControlEventTouchUpInside);
        root->addSubview(row);
        auto line = std::make_shared<UIView>(CGRectMake(0, y + kRowHeight - 0.5, W, 0.5));
        line->setBackgroundColor(colorFromHexString("#c8c8c8"));
        root->addSubview(line);
        y += kRowHeight;
    }
}

void YVRemarkableViewController::openEntry(UIButton* row) {
    if (!row || row->tag() < 0 || row->tag() >= static_cast<int64_t>(std::size(kEntries))) return;
    const Entry& entry = kEntries[row->tag()];
    auto screen = entry.make();
    screen->setHidesBottomBarWhenPushed(true);
    if (auto nav = navigationController()) nav->pushViewController(screen, true);
    YVStatisticsManager::buttonClickedAtPageExtra(entry.clickName, "DailyViewController", std::nullopt);
}

void YVRemarkableViewController::gotoAcrosticViewControllerFromAppDelegate() {
    if (auto nav = navigationController()) nav->popToRootViewControllerAnimated(false);
}
