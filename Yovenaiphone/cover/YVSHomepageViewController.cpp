#include "Yovenaiphone/cover/YVSHomepageViewController.h"

#include <algorithm>

#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "Yovenaiphone/robot/YVNewQAViewController.h"
#include "platform/graphics/UIFont.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIStoryboard.h"

YVSHomepageViewController::YVSHomepageViewController() : YVPlaceholderViewController("悠维") {}

void YVSHomepageViewController::registerStoryboard() {
    UIStoryboard::registerViewController(kStoryboardName, kIdentifier,
                                         [] { return std::make_shared<YVSHomepageViewController>(); });
}

const std::vector<std::string>& YVSHomepageViewController::sampleQuestions() {
    static const std::vector<std::string> questions = {
        "猜个谜语",     "长城",       "长城的历史",     "附近有什么好吃的", "北京到上海怎么走",
        "推荐几首古诗", "带心的成语", "世界上最高的山", "中国移动客服电话", "常用客服电话",
        "苹果",         "北京天气",   "？？？",
    };
    return questions;
}

void YVSHomepageViewController::viewDidLoad() {
    YVPlaceholderViewController::viewDidLoad();
    const double width = view()->bounds().size.width;
    double y = navigationBar->frame().size.height + 12;
    const auto& questions = sampleQuestions();
    // The column fits above the tab bar (49) whatever the number of samples.
    const double step =
        std::min(42.0, (view()->bounds().size.height - y - 49 - 8) / static_cast<double>(questions.size()));
    for (size_t i = 0; i < questions.size(); ++i) {
        auto button = UIButton::buttonWithType(UIButtonType::Custom);
        button->setFrame(CGRectMake(20, y, width - 40, step - 6));
        button->setTag(static_cast<int64_t>(i));
        button->setBackgroundColor(UIColor::whiteColor());
        button->setTitle(questions[i], UIControlStateNormal);
        button->setTitleColor(colorFromHexString("#0c82da"), UIControlStateNormal);
        button->titleLabel()->setFont(UIFont::systemFontOfSize(15));
        button->addTarget(self<YVSHomepageViewController>(), &YVSHomepageViewController::sampleTapped,
                          UIControlEventTouchUpInside);
        view()->addSubview(button);
        y += step;
    }
}

void YVSHomepageViewController::sampleTapped(UIButton* button) {
    if (!button) return;
    const auto& questions = sampleQuestions();
    const auto index = static_cast<size_t>(button->tag());
    if (index < questions.size()) openAnswerPage(questions[index]);
}

void YVSHomepageViewController::openAnswerPage(const std::string& question) {
    auto nav = navigationController();
    if (!nav) return;
    auto page = std::make_shared<YVNewQAViewController>();
    page->setQString(question);
    nav->pushViewController(page, true);
}
