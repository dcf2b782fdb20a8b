#pragma once
// The recommended-answer card: one community question's first answer with the answerer's
// round avatar and name, the answer's text (at most 180 characters, line spacing 4), a badge
// in the top right corner and the footer strip "悠维社区" / "查看更多". A tap on the footer
// button or anywhere else on the card calls the page's googdAnswerSeeMore with the question; a
// tap on the avatar or the name calls avatarBtnClick with the answerer's user id, unless the
// answer is anonymous. The card sends no report. The page has a loader for it that nothing
// calls.
#include <memory>

#include "Yovenaiphone/robot/YVQACardView.h"

class YVImageButton;
class YVSpacingLabel;
class YVQANewQuestion;

class YVQAGoodAnswer : public YVQACardView {
public:
    static constexpr int64_t kNameLength = 13;
    static constexpr int64_t kTextLength = 180;

    using YVQACardView::YVQACardView;
    void build() override;

    std::shared_ptr<YVImageButton> imgBtn;
    std::shared_ptr<YVSpacingLabel> textLabel;
    std::shared_ptr<YVQANewQuestion> question;

    // Fills the card from the question's first answer; the card becomes text height + 102 high.
    void updateWithAnswer(const std::shared_ptr<YVQANewQuestion>& question);
    void seeMore() override;
    void avatarClick();
};
