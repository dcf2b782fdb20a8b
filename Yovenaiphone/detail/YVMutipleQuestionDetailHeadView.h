#pragma once
// The block at the top of a question detail: the question block (YVMutipleHeadTitleView, height
// T), the supplements below it (YVMutipleHeadSupplementView, height S, only with supplements) on
// a white card (5, 5, 310, T + S − 5, corner radius 5, the mark "problemDetails_qMart.png" in its
// top-right corner), and, unless forCouple is set and when the question has answers, the strip
// of answerers (YVMutipleHeadAnswerView, height A) in a clear holder at y T + S + 5. After
// initData the height is T + S + 5, plus A + 5 with the strip. A tap on the strip posts
// "headAnswersViewClickNoti". Main thread only.
#include <memory>

#include "Yovenaiphone/detail/YVMutipleHeadAnswerView.h"
#include "platform/uikit/UIView.h"

class YVMutipleHeadSupplementView;
class YVMutipleHeadTitleView;
class YVQuestionDetail;

class YVMutipleQuestionDetailHeadView : public UIView, public YVMutipleHeadAnswerViewDelegate {
public:
    static constexpr const char* kHeadAnswersViewClickNotification = "headAnswersViewClickNoti";

    using UIView::UIView;

    std::shared_ptr<YVMutipleHeadTitleView> headTitleView;
    std::shared_ptr<YVMutipleHeadSupplementView> headSupplementView;
    std::shared_ptr<YVMutipleHeadAnswerView> answerPeopleView;
    std::shared_ptr<UIView> mutipleHeadBackView;
    std::shared_ptr<UIView> topHeadBackgroundView;
    bool forCouple = false;

    void setForCouple(bool value) { forCouple = value; }
    void initData(const std::shared_ptr<YVQuestionDetail>& question);
    // After initData: the white card is rounded at its top corners only.
    void setHeadBackGroundViewTopCornerRadiusOnly();

    void headAnswerViewClick() override;
};
