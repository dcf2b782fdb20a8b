#pragma once
// One supplement of a question in the detail header: its text (system font 15, "#666666", at
// x 57, 10 points down on the first supplement and 5 on the others), its pictures, its time and,
// except on the last supplement, a break line. Made from its interface file
// (loadFromInterfaceFile: 320 wide; the time label and an always hidden check mark); the height
// is final after initData. Main thread only.
#include <memory>

#include "Yovenaiphone/widgets/YVInterfaceFile.h"
#include "platform/uikit/UIView.h"

class UIImageView;
class UILabel;
class YVContentTextView;
class YVImageArrayView;
class YVQuestionDetailSupplement;

class YVMutipleHeadSupplementSoloView : public UIView {
public:
    static constexpr const char* kInterfaceFile = "YVMutipleHeadSupplementSoloView";

    static std::shared_ptr<YVMutipleHeadSupplementSoloView> loadFromInterfaceFile();
    explicit YVMutipleHeadSupplementSoloView(yv::InterfaceFile file);
    void awakeFromNib() {}

    std::shared_ptr<UIView> checkView;
    float tempLastItemY = 0;
    std::shared_ptr<YVContentTextView> contentTextView;
    std::shared_ptr<YVImageArrayView> imageArrayView;
    std::shared_ptr<UILabel> timeLabel;
    std::shared_ptr<UIImageView> breakLine;
    bool judgeLastSupplement = false;
    bool judgeFirstSupplement = false;

    void setJudgeFirstSupplement(bool value) { judgeFirstSupplement = value; }
    void setJudgeLastSupplement(bool value) { judgeLastSupplement = value; }
    void initData(const std::shared_ptr<YVQuestionDetailSupplement>& supplement);
};
