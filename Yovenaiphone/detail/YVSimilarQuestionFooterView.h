#pragma once
// The related-questions footer of a solved question: a white rounded card with the title bar
// "相关知识" (37 points, a hairline at its foot), one related row (YVSingleSinilarQuestionView)
// for each of the first three related questions and, only from three related questions on, a
// more bar (35 points) whose "更多" posts "showAllSimilarNoti" (no object). setupView lays it out
// and sets its own height: the title bar, the rows, the more bar when there is one.
// Main thread only.
#include <memory>
#include <vector>

#include "platform/uikit/UIView.h"

class UIButton;
class UILabel;
class YVRelatedQuestionObject;

class YVSimilarQuestionFooterView : public UIView {
public:
    static constexpr const char* kShowAllSimilarNotification = "showAllSimilarNoti";
    static constexpr size_t kMaxRows = 3;
    static constexpr double kTitleHeight = 37;
    static constexpr double kMoreBarHeight = 35;

    using UIView::UIView;  // initWithFrame:

    void setSimilarQuestionArray(std::vector<std::shared_ptr<YVRelatedQuestionObject>> questions) {
        similarQuestionArray = std::move(questions);
    }
    void setupView();

    std::vector<std::shared_ptr<YVRelatedQuestionObject>> similarQuestionArray;
    std::shared_ptr<UILabel> titleLabel;
    std::shared_ptr<UIView> moreBar;    // none with fewer than three related questions
    std::shared_ptr<UIButton> moreBtn;  // on moreBar

private:
    void showMoreClick();
};
