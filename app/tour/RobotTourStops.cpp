#include "Yovenaiphone/robot/YVChengyuViewController.h"
#include "Yovenaiphone/robot/YVExpandCell.h"
#include "Yovenaiphone/robot/YVNewQAViewController.h"
#include "Yovenaiphone/robot/YVPoemDetailViewController.h"
#include "Yovenaiphone/robot/YVQAPoemCell.h"
#include "Yovenaiphone/robot/YVQAPoemView.h"
#include "Yovenaiphone/robot/YVQAPoemViewController.h"
#include "Yovenaiphone/robot/YVShareWebViewController.h"
#include "Yovenaiphone/widgets/YVImageButton.h"
#include "app/tour/CoverTourSteps.h"
#include "app/tour/TourDriver.h"
#include "app/tour/TourStops.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIKeyboard.h"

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
    d.tapView(*cell->cellHeaderView, "the first row's header");
}

// Taps "了解详情" of the first (open) row of the poem list on top: the closed rows below keep
// theirs, clipped away, so the text alone does not name the button.
void openFirstPoemDetail(Driver& d) {
    auto* list = dynamic_cast<YVQAPoemViewController*>(Driver::visibleScreen());
    auto cell = list && list->tableView
                    ? std::dynamic_pointer_cast<YVQAPoemCell>(list->tableView->cellForRowAtIndexPath({0, 0}))
                    : nullptr;
    if (!cell) return d.fail("no first row in the list");
    d.tapView(*cell->detailButton, "the first row's 了解详情");
}
// The answer page's poem card on top, and its first row.
std::shared_ptr<YVQAPoemCell> firstCardPoem(Driver& d) {
    auto* page = dynamic_cast<YVNewQAViewController*>(Driver::visibleScreen());
    auto cell = page && page->card<YVQAPoemView>() && page->card<YVQAPoemView>()->m_tableView
                    ? std::dynamic_pointer_cast<YVQAPoemCell>(
                          page->card<YVQAPoemView>()->m_tableView->cellForRowAtIndexPath({0, 0}))
                    : nullptr;
    if (!cell) d.fail("no poem card with a first row");
    return cell;
}
}  // namespace

// The stops of the answer robot, from the home screen: the answer page with the answers of the
// cover's sample questions (riddles, encyclopedia, nearby, poems, idioms, travel, phone numbers),
// and the longer lists its cards open.
std::vector<Stop> robotStops() {
    return {
        {"robot-riddles", "YVNewQAViewController", [](Driver& d) { tapSampleQuestion(d, "猜个谜语"); }},
        {"robot-riddles-more", "YVRiddleViewController", [](Driver& d) { d.tapText("查看更多"); }},
        {"robot-riddles-back", "YVNewQAViewController", [](Driver& d) { d.tapText("返回"); }},
        {"robot-home", "YVSHomepageViewController", [](Driver& d) { d.tapText("首页"); }},
        {"robot-encyclopedia", "YVNewQAViewController", [](Driver& d) { tapSampleQuestion(d, "长城的历史"); }},
        {"robot-home-2", "YVSHomepageViewController", [](Driver& d) { d.tapText("首页"); }},
        {"robot-nearby", "YVNewQAViewController", [](Driver& d) { tapSampleQuestion(d, "附近有什么好吃的"); }},
        {"robot-home-3", "YVSHomepageViewController", [](Driver& d) { d.tapText("首页"); }},
        {"robot-poems", "YVNewQAViewController", [](Driver& d) { tapSampleQuestion(d, "推荐几首古诗"); }},
        {"robot-poems-more", "YVQAPoemViewController", [](Driver& d) { d.tapText("查看更多"); }},
        {"robot-poems-open", "YVQAPoemViewController", openFirstRow<YVQAPoemViewController, YVQAPoemCell>},
        {"robot-poem-detail", "YVPoemDetailViewController", openFirstPoemDetail},
        {"robot-poem-annotation", "YVPoemDetailViewController",
         [](Driver& d) {
             auto* detail = dynamic_cast<YVPoemDetailViewController*>(Driver::visibleScreen());
             if (detail && detail->annotationButton)
                 d.tapView(*detail->annotationButton, "the annotation button");
             else
                 d.fail("no annotation button");
         }},
        {"robot-poem-annotation-closed", "YVPoemDetailViewController",
         [](Driver& d) { d.tapPicture("qaPoemAnnotationClose.png"); }},
        {"robot-poem-detail-back", "YVQAPoemViewController", [](Driver& d) { d.tapText("返回"); }},
        {"robot-poems-back", "YVNewQAViewController", [](Driver& d) { d.tapText("返回"); }},
        {"robot-home-4", "YVSHomepageViewController", [](Driver& d) { d.tapText("首页"); }},
        {"robot-idioms", "YVNewQAViewController", [](Driver& d) { tapSampleQuestion(d, "带心的成语"); }},
        {"robot-idioms-more", "YVChengyuViewController", [](Driver& d) { d.tapText("查看更多"); }},
        {"robot-idioms-open", "YVChengyuViewController", openFirstRow<YVChengyuViewController, YVExpandCell>},
        {"robot-idioms-back", "YVNewQAViewController", [](Driver& d) { d.tapText("返回"); }},
        {"robot-home-5", "YVSHomepageViewController", [](Driver& d) { d.tapText("首页"); }},
        {"robot-travel", "YVNewQAViewController", [](Driver& d) { tapSampleQuestion(d, "北京到上海怎么走"); }},
        // A transport chosen: the page asks again for flights between the two places.
        {"robot-travel-flights", "YVNewQAViewController", [](Driver& d) { d.tapPicture("qaPlane.png"); }},
        {"robot-home-6", "YVSHomepageViewController", [](Driver& d) { d.tapText("首页"); }},
        {"robot-phone", "YVNewQAViewController", [](Driver& d) { tapSampleQuestion(d, "常用客服电话"); }},
        {"robot-phone-more", "YVNewQAViewController", [](Driver& d) { d.tapText("查看更多"); }},
        {"robot-phone-call", "YVNewQAViewController", [](Driver& d) { d.tapText("中国银行客服"); }},
        {"robot-phone-cancel", "YVNewQAViewController", [](Driver& d) { d.tapText("取消"); }},
        {"robot-home-7", "YVSHomepageViewController", [](Driver& d) { d.tapText("首页"); }},
    };
}

// The rest of the robot's answers, from the home screen: word meanings, a weighted entry, web
// results, an empty answer, the world records with their shared web page, the poem card and the
// pointer to similar community questions.
std::vector<Stop> robotMoreStops() {
    return {
        {"robot-meanings", "YVNewQAViewController", [](Driver& d) { tapSampleQuestion(d, "苹果"); }},
        {"robot-meanings-open", "YVNewQAViewController", [](Driver& d) { d.tapText("更多义项"); }},
        {"robot-meanings-second", "YVNewQAViewController", [](Driver& d) { d.tapText("企业"); }},
        {"robot-home-8", "YVSHomepageViewController", [](Driver& d) { d.tapText("首页"); }},
        {"robot-weighted-entry", "YVNewQAViewController", [](Driver& d) { tapSampleQuestion(d, "长城"); }},
        {"robot-home-9", "YVSHomepageViewController", [](Driver& d) { d.tapText("首页"); }},
        {"robot-web-results", "YVNewQAViewController", [](Driver& d) { tapSampleQuestion(d, "北京天气"); }},
        {"robot-home-10", "YVSHomepageViewController", [](Driver& d) { d.tapText("首页"); }},
        // A question without a word the robot can read, typed into the cover's search.
        {"robot-empty", "YVNewQAViewController",
         [](Driver& d) {
             d.tapText("请输入您的问题");
             d.settle(0.5);
             d.typeText("？？？");
             if (!UIKeyboard::typeReturn()) d.fail("the keyboard takes no return");
         }},
        {"robot-home-11", "YVSHomepageViewController", [](Driver& d) { d.tapText("首页"); }},
        {"robot-world-records", "YVNewQAViewController", [](Driver& d) { tapSampleQuestion(d, "世界上最高的山"); }},
        {"robot-share-web", "YVShareWebViewController", [](Driver& d) { d.tapText("世界上最高的山峰"); }},
        {"robot-share-panel", "YVShareWebViewController",
         [](Driver& d) {
             auto* page = dynamic_cast<YVShareWebViewController*>(Driver::visibleScreen());
             if (page && page->shareButton)
                 d.tapView(*page->shareButton, "the share button");
             else
                 d.fail("no share button");
         }},
        {"robot-share-panel-cancel", "YVShareWebViewController", [](Driver& d) { d.tapText("取消"); }},
        {"robot-share-web-back", "YVNewQAViewController", [](Driver& d) { d.tapText("返回"); }},
        {"robot-home-12", "YVSHomepageViewController", [](Driver& d) { d.tapText("首页"); }},
        {"robot-poem-card", "YVNewQAViewController", [](Driver& d) { tapSampleQuestion(d, "推荐几首古诗"); }},
        {"robot-poem-card-open", "YVNewQAViewController",
         [](Driver& d) {
             if (auto cell = firstCardPoem(d)) d.tapView(*cell->cellHeaderView, "the poem card's first row");
         }},
        {"robot-poem-card-detail", "YVPoemDetailViewController",
         [](Driver& d) {
             if (auto cell = firstCardPoem(d)) d.tapView(*cell->detailButton, "the first poem's 了解详情");
         }},
        {"robot-poem-card-detail-back", "YVNewQAViewController", [](Driver& d) { d.tapText("返回"); }},
        {"robot-home-13", "YVSHomepageViewController", [](Driver& d) { d.tapText("首页"); }},
        {"robot-similar-pointer", "YVNewQAViewController", [](Driver& d) { tapSampleQuestion(d, "长城的历史"); }},
        {"robot-similar-list", "YVRecommendViewController", [](Driver& d) { d.tapText("查看更多悠维社区相似问题 "); }},
        {"robot-similar-list-back", "YVNewQAViewController", [](Driver& d) { d.tapText("返回"); }},
        // The world records again, so the list leaves the cover's samples where it left them before.
        {"robot-home-14", "YVSHomepageViewController", [](Driver& d) { d.tapText("首页"); }},
        {"robot-world-records-again", "YVNewQAViewController",
         [](Driver& d) { tapSampleQuestion(d, "世界上最高的山"); }},
    };
}

}  // namespace yv::tour
