#pragma once
// The answerer strip of a question header: a card whose top part says how many people answered
// ("有%d人参与回答" in "#999999"). With more than 3 answers a horizontally scrolling row follows:
// one round avatar (YVHeadAnswerSoloView, 32 × 32) per answer at x 12 + 52 × i, y 3, with a
// "level.png" badge "LV%@" 3 points under it (not for an anonymous answer or a user without a
// level), another user's anonymous answer shown as the anonymous avatar; content width = the last
// avatar's right edge + 10; a shade over the strip's right end. With 3 or fewer the strip is only
// the count line.
//
// Made from its interface file (loadFromInterfaceFile); initAnswerPeopleWithData fills it once
// and sets its final height (the top part's height, plus the row's height + 15 with the row). A
// tap on the card calls headAnswerViewClick on the delegate when the delegate is a
// YVMutipleHeadAnswerViewDelegate. Main thread only.
#include <cstdint>
#include <memory>
#include <vector>

#include "Yovenaiphone/widgets/YVInterfaceFile.h"
#include "platform/uikit/UIView.h"

class UIImageView;
class UILabel;
class UIScrollView;
class YVQuestionDetailAnswer;

class YVMutipleHeadAnswerViewDelegate {
public:
    virtual ~YVMutipleHeadAnswerViewDelegate() = default;
    virtual void headAnswerViewClick() = 0;
};

class YVMutipleHeadAnswerView : public UIView {
public:
    static constexpr const char* kInterfaceFile = "YVMutipleHeadAnswerView";
    static constexpr size_t kMostWithoutRow = 3;

    static std::shared_ptr<YVMutipleHeadAnswerView> loadFromInterfaceFile();
    explicit YVMutipleHeadAnswerView(yv::InterfaceFile file);
    void awakeFromNib();

    // Elements of the interface file.
    std::shared_ptr<UIView> headAnswerTopView;
    std::shared_ptr<UILabel> answerNameLabel;
    std::shared_ptr<UILabel> answerCountLabel;
    std::shared_ptr<UIView> backGroundView;
    std::shared_ptr<UIView> headAnswerBottomView;
    std::shared_ptr<UIScrollView> answerPeopleScrollView;

    std::vector<std::shared_ptr<YVQuestionDetailAnswer>> answerPeopleDataArray;
    int64_t answerPeopleCount = 0;
    std::shared_ptr<UIImageView> shadeView;  // over the right end, made with the row

    void setDelegate(const std::shared_ptr<NSObject>& delegate) { delegate_ = delegate; }
    void initAnswerPeopleWithData(const std::vector<std::shared_ptr<YVQuestionDetailAnswer>>& answers);
    void doTap();

private:
    std::weak_ptr<NSObject> delegate_;
};
