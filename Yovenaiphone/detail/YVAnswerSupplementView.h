#pragma once
// One follow-up under an answer: "追问：%@" (a follow-up question of the asker) or "补充：%@" (a
// supplement of the answerer) in system font 14 at width 240, its pictures (the data just posted
// or the service's ids), its time and a bottom separator ("supplementBreakLine", hidden on the
// last follow-up). Made from its interface file (loadFromInterfaceFile: 250 wide); the height is
// final after initData. Main thread only.
#include <memory>

#include "Yovenaiphone/shell/YVInterfaceFile.h"
#include "platform/uikit/UIView.h"

class UIImageView;
class UILabel;
class YVContentTextView;
class YVImageArrayView;
class YVQuestionDetailAnswerFollowUp;

class YVAnswerSupplementView : public UIView {
public:
    static constexpr const char* kInterfaceFile = "YVAnswerSupplementView";
    static constexpr double kTextWidth = 240;

    static std::shared_ptr<YVAnswerSupplementView> loadFromInterfaceFile();
    explicit YVAnswerSupplementView(yv::InterfaceFile file);
    void awakeFromNib() {}

    std::shared_ptr<YVContentTextView> contentTextView;
    std::shared_ptr<YVImageArrayView> imageArrayView;
    std::shared_ptr<UILabel> timeLabel;
    std::shared_ptr<UIImageView> supplementBreakLine;
    bool judgeLastSupplement = false;

    void setJudgeLastSupplement(bool value);
    void initData(const std::shared_ptr<YVQuestionDetailAnswerFollowUp>& followUp);
};
