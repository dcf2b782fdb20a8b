#pragma once
// One follow-up under an answer, laid out in its answer cell's coordinates (320 wide): "追问：%@"
// (a follow-up question of the asker) or "补充：%@" (a supplement of the answerer) in "#666666",
// system font 15, at (58, 5) and width 250; its pictures (the data just posted or the service's
// ids) in a row 44 high; its time in "#bec2c7"; and a separator "supplementBreakLine" 0.5 high
// from the time's left edge to 15 points before the right edge, hidden on the last follow-up.
// Made from its interface file (loadFromInterfaceFile); initData lays the row out once and its
// height is final after it. Main thread only.
#include <memory>

#include "Yovenaiphone/widgets/YVInterfaceFile.h"
#include "platform/uikit/UIView.h"

class UIImageView;
class UILabel;
class YVContentTextView;
class YVImageArrayView;
class YVQuestionDetailAnswerFollowUp;

class YVAnswerSupplementView : public UIView {
public:
    static constexpr const char* kInterfaceFile = "YVAnswerSupplementView";
    static constexpr double kTextLeft = 58;
    static constexpr double kTextWidth = 250;

    static std::shared_ptr<YVAnswerSupplementView> loadFromInterfaceFile();
    explicit YVAnswerSupplementView(yv::InterfaceFile file);
    void awakeFromNib() {}

    std::shared_ptr<YVContentTextView> contentTextView;
    std::shared_ptr<YVImageArrayView> imageArrayView;
    std::shared_ptr<UILabel> timeLabel;
    std::shared_ptr<UIImageView> supplementBreakLine;
    bool judgeLastSupplement = false;
    float tempLastItemY = 0;

    void setJudgeLastSupplement(bool value);
    void initData(const std::shared_ptr<YVQuestionDetailAnswerFollowUp>& followUp);
};
