#include "Yovenaiphone/robot/YVChengyuViewController.h"
#include "Yovenaiphone/robot/YVExpandCell.h"
#include "Yovenaiphone/robot/YVQAPoemCell.h"
#include "Yovenaiphone/robot/YVQAPoemViewController.h"
#include "app/tour/TourDriver.h"
#include "app/tour/TourStops.h"
#include "platform/uikit/UIButton.h"

namespace yv::tour {

namespace {
// Taps the header of the first row of the longer list on top.
template <class List, class Cell>
void openFirstRow(Driver& d) {
    auto* list = dynamic_cast<List*>(Driver::visibleScreen());
    auto cell = list && list->tableView
                    ? std::dynamic_pointer_cast<Cell>(list->tableView->cellForRowAtIndexPath({0, 0}))
                    : nullptr;
    if (!cell) return d.fail("no first row in the list");
    d.tapView(*cell->headerButton, "the first row's header");
}
}  // namespace

// The stops of the answer robot, from the home screen: the answer page with the answers of the
// cover's sample questions, and the longer lists its cards open.
std::vector<Stop> robotStops() {
    return {
        {"robot-riddles", "YVNewQAViewController", [](Driver& d) { d.tapText("猜个谜语"); }},
        {"robot-riddles-more", "YVRiddleViewController", [](Driver& d) { d.tapText("查看更多"); }},
        {"robot-riddles-back", "YVNewQAViewController", [](Driver& d) { d.tapText("返回"); }},
        {"robot-home", "YVSHomepageViewController", [](Driver& d) { d.tapText("首页"); }},
        {"robot-encyclopedia", "YVNewQAViewController", [](Driver& d) { d.tapText("长城的历史"); }},
        {"robot-home-2", "YVSHomepageViewController", [](Driver& d) { d.tapText("首页"); }},
        {"robot-nearby", "YVNewQAViewController", [](Driver& d) { d.tapText("附近有什么好吃的"); }},
        {"robot-home-3", "YVSHomepageViewController", [](Driver& d) { d.tapText("首页"); }},
        {"robot-poems", "YVNewQAViewController", [](Driver& d) { d.tapText("推荐几首古诗"); }},
        {"robot-poems-more", "YVQAPoemViewController", [](Driver& d) { d.tapText("查看更多"); }},
        {"robot-poems-open", "YVQAPoemViewController", openFirstRow<YVQAPoemViewController, YVQAPoemCell>},
        {"robot-poem-detail", "YVPoemDetailViewController", [](Driver& d) { d.tapText("了解详情"); }},
        {"robot-poem-annotation", "YVPoemDetailViewController", [](Driver& d) { d.tapText("注释"); }},
        {"robot-poem-detail-back", "YVQAPoemViewController", [](Driver& d) { d.tapText("返回"); }},
        {"robot-poems-back", "YVNewQAViewController", [](Driver& d) { d.tapText("返回"); }},
        {"robot-home-4", "YVSHomepageViewController", [](Driver& d) { d.tapText("首页"); }},
        {"robot-idioms", "YVNewQAViewController", [](Driver& d) { d.tapText("带心的成语"); }},
        {"robot-idioms-more", "YVChengyuViewController", [](Driver& d) { d.tapText("查看更多"); }},
        {"robot-idioms-open", "YVChengyuViewController", openFirstRow<YVChengyuViewController, YVExpandCell>},
        {"robot-idioms-back", "YVNewQAViewController", [](Driver& d) { d.tapText("返回"); }},
        {"robot-home-5", "YVSHomepageViewController", [](Driver& d) { d.tapText("首页"); }},
        {"robot-travel", "YVNewQAViewController", [](Driver& d) { d.tapText("北京到上海怎么走"); }},
    };
}

}  // namespace yv::tour
