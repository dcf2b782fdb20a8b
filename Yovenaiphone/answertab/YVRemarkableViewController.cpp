#include "Yovenaiphone/answertab/YVRemarkableViewController.h"

#include <iterator>

#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "Yovenaiphone/games/YVRiddleGameViewController.h"
#include "platform/graphics/UIFont.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"

namespace {
// The hub's entries that exist so far: the row's text and the screen it pushes.
struct Entry {
    const char* title;
    std::shared_ptr<UIViewController> (*make)();
};

template <class T>
std::shared_ptr<UIViewController> makeScreen() {
    return std::make_shared<T>();
}

const Entry kEntries[] = {
    {"灯谜会", &makeScreen<YVRiddleGameViewController>},
};
}  // namespace

YVRemarkableViewController::YVRemarkableViewController() : YVPlaceholderViewController("精彩") {}

void YVRemarkableViewController::viewDidLoad() {
    YVPlaceholderViewController::viewDidLoad();
    const double width = view()->bounds().size.width;
    double y = navigationBar->frame().size.height + 12;
    for (size_t i = 0; i < std::size(kEntries); ++i) {
        auto button = UIButton::buttonWithType(UIButtonType::Custom);
        button->setFrame(CGRectMake(0, y, width, 44));
        button->setTag(static_cast<int64_t>(i));
        button->setBackgroundColor(UIColor::whiteColor());
        button->setTitle(kEntries[i].title, UIControlStateNormal);
        button->setTitleColor(UIColor::blackColor(), UIControlStateNormal);
        button->titleLabel()->setFont(UIFont::systemFontOfSize(17));
        button->addTarget(self<YVRemarkableViewController>(), &YVRemarkableViewController::entryTapped,
                          UIControlEventTouchUpInside);
        view()->addSubview(button);
        y += 45;
    }
}

void YVRemarkableViewController::entryTapped(UIButton* button) {
    auto nav = navigationController();
    if (!button || !nav) return;
    const auto index = static_cast<size_t>(button->tag());
    if (index >= std::size(kEntries)) return;
    auto screen = kEntries[index].make();
    screen->setHidesBottomBarWhenPushed(true);
    nav->pushViewController(screen, true);
}

void YVRemarkableViewController::gotoAcrosticViewControllerFromAppDelegate() {
    if (auto nav = navigationController()) nav->popToRootViewControllerAnimated(false);
}
