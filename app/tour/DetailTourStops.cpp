#include "Yovenaiphone/detail/YVMutipleQuestionDetailAnswerTableViewCell.h"
#include "Yovenaiphone/detail/YVMutipleQuestionDetailViewController.h"
#include "Yovenaiphone/detail/YVSQuestionDetailViewController.h"
#include "app/tour/TourDriver.h"
#include "app/tour/TourStops.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UINavigationController.h"

namespace yv::tour {
namespace {
// The comment button of the first answer on screen (the bar the viewer sees).
void tapFirstCommentButton(Driver& d) {
    auto* screen = Driver::visibleScreen();
    const UIView* found =
        screen ? Driver::findVisible(*screen->view(),
                                     [](const UIView& v) {
                                         return dynamic_cast<const YVMutipleQuestionDetailAnswerTableViewCell*>(&v) !=
                                                nullptr;
                                     })
               : nullptr;
    auto* cell = dynamic_cast<const YVMutipleQuestionDetailAnswerTableViewCell*>(found);
    if (!cell) return d.fail("no answer cell on screen");
    const auto& button = cell->defaultBottomBar->isHidden() ? cell->commentBtn2 : cell->commentBtn1;
    d.tapView(*button, "the first answer's comment button");
}

// Nothing in the application opens the newer part's detail screen, so the tour pushes it for
// the question on screen.
void pushNewerDetailScreen(Driver& d) {
    auto* detail = dynamic_cast<YVMutipleQuestionDetailViewController*>(Driver::visibleScreen());
    auto nav = detail ? detail->navigationController() : nullptr;
    if (!nav) return d.fail("the all-answers screen is not on top");
    auto newer = std::make_shared<YVSQuestionDetailViewController>();
    newer->setQuestionID(detail->questionID());
    nav->pushViewController(newer, true);
}

// A tap on the first answer row (on its time, which is no control) opens that single answer.
void tapFirstAnswerRow(Driver& d) {
    auto* screen = Driver::visibleScreen();
    const UIView* found =
        screen ? Driver::findVisible(*screen->view(),
                                     [](const UIView& v) {
                                         return dynamic_cast<const YVMutipleQuestionDetailAnswerTableViewCell*>(&v) !=
                                                nullptr;
                                     })
               : nullptr;
    auto* cell = dynamic_cast<const YVMutipleQuestionDetailAnswerTableViewCell*>(found);
    if (!cell) return d.fail("no answer cell on screen");
    d.tapView(*cell->timeLabel, "the first answer's row");
}
}  // namespace

// The stops of the question detail screens, from the home screen: a community question the
// answer robot found, opened with its header and answer cells, its answerers list, the comments
// of its first answer, the newer part's detail screen of the same question, one answer on its
// own screen and that screen's share panel.
std::vector<Stop> detailStops() {
    return {
        {"detail-robot-answer", "YVNewQAViewController", [](Driver& d) { d.tapText("长城"); }},
        {"detail-question", "YVMutipleQuestionDetailViewController",
         [](Driver& d) { d.tapText("长城到底是不是从太空能看到？"); }},
        {"detail-answerers", "YVAnswerPeopleShowViewController", [](Driver& d) { d.tapText("有2人参与回答"); }},
        {"detail-answerers-back", "YVMutipleQuestionDetailViewController", [](Driver& d) { d.tapText("返回"); }},
        {"detail-comments", "YVCommentsViewController", [](Driver& d) { tapFirstCommentButton(d); }},
        {"detail-comments-back", "YVMutipleQuestionDetailViewController", [](Driver& d) { d.tapText("返回"); }},
        {"detail-newer-screen", "YVSQuestionDetailViewController", [](Driver& d) { pushNewerDetailScreen(d); }},
        {"detail-newer-back", "YVMutipleQuestionDetailViewController", [](Driver& d) { d.tapText("返回"); }},
        {"detail-single-answer", "YVCoupleQuestionDetailViewController", [](Driver& d) { tapFirstAnswerRow(d); }},
        {"detail-share-panel", "YVCoupleQuestionDetailViewController",
         [](Driver& d) { d.tapPicture("questionShareImg.png"); }},
    };
}

}  // namespace yv::tour
