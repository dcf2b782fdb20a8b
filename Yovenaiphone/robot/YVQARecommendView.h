#pragma once
// The similar-questions card: one row per community question; "查看更多" (recommendSeeMore);
// with its footer, a button asking the community (ask with no sender). A tapped row sends
// cellClick with its question.
//
// Least form: rows are lines of the question titles (the recommended cell comes with the card).
#include "Yovenaiphone/robot/YVQACardView.h"

class YVQANewQuestion;

class YVQARecommendView : public YVQACardView {
public:
    // initWithFrame:containFooterView:
    YVQARecommendView(const CGRect& frame, bool containFooterView);

    void updateWithQuestionArray(const std::vector<std::shared_ptr<YVQANewQuestion>>& questions, int64_t count);

    const bool containFooterView;
    std::vector<std::shared_ptr<YVQANewQuestion>> questions;
    int64_t count = 0;

    static constexpr double kFooterHeight = 44;

protected:
    void rowClicked(size_t index) override;
    void seeMoreClicked() override;

private:
    void footerTapped();
};
