#include "Yovenaiphone/detail/YVMutipleQuestionDetailAnswerTableViewCell.h"
#include "Yovenaiphone/detail/YVMutipleQuestionDetailViewController.h"
#include "Yovenaiphone/detail/YVSQuestionDetailViewController.h"
#include "Yovenaiphone/detail/YVSimilarQuestionFooterView.h"
#include "app/tour/CoverTourSteps.h"
#include "app/tour/TourDriver.h"
#include "app/tour/TourStops.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UITouchSimulation.h"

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

// The related-questions footer under the answers of the question on top, or null.
const YVSimilarQuestionFooterView* relatedFooter() {
    auto* screen = Driver::visibleScreen();
    const UIView* found =
        screen ? Driver::findVisible(
                     *screen->view(),
                     [](const UIView& v) { return dynamic_cast<const YVSimilarQuestionFooterView*>(&v) != nullptr; })
               : nullptr;
    return dynamic_cast<const YVSimilarQuestionFooterView*>(found);
}

// A finger sweeps the all-answers screen up until its related-questions footer is on screen.
void scrollToRelatedFooter(Driver& d) {
    for (int sweep = 0; sweep < 6; ++sweep) {
        const auto* footer = relatedFooter();
        if (!footer) return d.fail("the question has no related-questions footer");
        const CGRect onScreen = footer->convertRectToView(footer->bounds(), nullptr);
        if (onScreen.origin.y + onScreen.size.height <= 560) return;
        UITouchSimulation::drag(CGPointMake(160, 460), CGPointMake(160, 160), 10);
        d.settle(1.0);
    }
    d.fail("the related-questions footer stays below the screen");
}
}  // namespace

// The robot's answer to "长城" is the way in: its sample question in view on the cover page.
void prepareDetail(Driver& d) { showSampleQuestion(d, "长城"); }

// The stops of the question detail screens, from the home screen: a community question the
// answer robot found, opened with its header and answer cells, its answerers list, the comments
// of its first answer, the newer part's detail screen of the same question, one answer on its
// own screen and that screen's share panel; back on the question, its related questions below
// the answers and their whole list.
std::vector<Stop> detailStops() {
    return {
        {"detail-robot-answer", "YVNewQAViewController", [](Driver& d) { d.tapText("长城"); }},
        {"detail-question", "YVMutipleQuestionDetailViewController",
         [](Driver& d) { d.tapText("长城到底是不是从太空能看到？"); }},
        {"detail-answerers", "YVAnswerPeopleShowViewController", [](Driver& d) { d.tapText("有2人参与回答"); }},
        {"detail-answerers-back", "YVMutipleQuestionDetailViewController", [](Driver& d) { d.tapText("返回"); }},
        {"detail-comments", "YVCommentsViewController", [](Driver& d) { tapFirstCommentButton(d); }},
        {"detail-comments-back", "YVMutipleQuestionDetailViewController", [](Driver& d) { d.tapText("返回"); }},
        {"detail-newer-screen", "YVSQuestionDetailViewController", [](Driver& d) { pushNewerDetailScreen(d); }, true},
        {"detail-newer-back", "YVMutipleQuestionDetailViewController", [](Driver& d) { d.tapText("返回"); }},
        {"detail-single-answer", "YVCoupleQuestionDetailViewController", [](Driver& d) { tapFirstAnswerRow(d); }},
        {"detail-share-panel", "YVCoupleQuestionDetailViewController",
         [](Driver& d) { d.tapPicture("questionShareImg.png"); }},
        // Back on the all-answers screen, down to the related questions of a solved question and
        // their whole list.
        {"detail-related-footer", "YVMutipleQuestionDetailViewController",
         [](Driver& d) {
             d.tapText("取消");
             d.settle(0.5);
             d.tapText("返回");
             d.settle(1.0);
             scrollToRelatedFooter(d);
         }},
        {"detail-similar-list", "YVSimilarQuestionViewController",
         [](Driver& d) {
             const auto* footer = relatedFooter();
             if (!footer || !footer->moreBtn) return d.fail("no related-questions footer with its 更多");
             d.tapView(*footer->moreBtn, "the related questions' 更多");
         }},
        {"detail-similar-list-back", "YVMutipleQuestionDetailViewController", [](Driver& d) { d.tapText("返回"); }},
    };
}

}  // namespace yv::tour
