#pragma once
// The note under a question without answers. Made from its interface file
// (loadFromInterfaceFile: 320 × 80, a rounded white box with two lines addressing the asker:
// "您的问题还没有人回答，" and "耐心等一等，答案很快就来~"); forOtherPeopleQuestion addresses
// everybody else instead. Main thread only.
#include <memory>

#include "Yovenaiphone/widgets/YVInterfaceFile.h"
#include "platform/uikit/UIView.h"

class UILabel;

class YVMyQuestionNoAnswerView : public UIView {
public:
    static constexpr const char* kInterfaceFile = "YVMyQuestionNoAnswerView";

    static std::shared_ptr<YVMyQuestionNoAnswerView> loadFromInterfaceFile();
    explicit YVMyQuestionNoAnswerView(yv::InterfaceFile file);
    void awakeFromNib();

    std::shared_ptr<UILabel> label1;
    std::shared_ptr<UILabel> label2;
    std::shared_ptr<UIView> bgView;

    // "这个问题现在还没人回答," and "来做第一个回答者吧~".
    void forOtherPeopleQuestion();
};
