#pragma once
// The related-questions footer of a solved question: a white rounded box titled "相关知识" with
// one related row (YVSingleSinilarQuestionView) for each of the first three related questions
// and a "更多" button at the title's right that posts "showAllSimilarNoti" (no object).
// setupView lays it out and sets its own height: 40 for the title, then the rows' heights.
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
    static constexpr double kTitleHeight = 40;

    using UIView::UIView;  // initWithFrame:

    void setSimilarQuestionArray(std::vector<std::shared_ptr<YVRelatedQuestionObject>> questions) {
        similarQuestionArray = std::move(questions);
    }
    void setupView();

    std::vector<std::shared_ptr<YVRelatedQuestionObject>> similarQuestionArray;
    std::shared_ptr<UILabel> titleLabel;
    std::shared_ptr<UIButton> moreBtn;

private:
    void moreClick();
};
