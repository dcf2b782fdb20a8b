#pragma once
// The older footer of an asked question: a white rounded panel (`bgView`) with two centred lines
// and, under them, "查看更多相似问题" on the picture "btnGotoMoreQuestion.png" (`pBtn`), hidden
// until recommendQuestionStyle. The lines say the question is being pushed to other users and
// that replies will be announced, or, while the application may not receive notifications, one
// sentence over both lines asking the user to switch them on in the system settings. The button
// calls the delegate's GotoRecommendViewController. The developer test screen shows it.
// Main thread only.
#include <memory>

#include "Yovenaiphone/widgets/YVInterfaceFile.h"
#include "platform/uikit/UIView.h"

class UIButton;
class UILabel;

class YVPublishQuestionSuccessFooterViewDelegate {
public:
    virtual ~YVPublishQuestionSuccessFooterViewDelegate() = default;
    virtual void GotoRecommendViewController() = 0;
};

class YVPublishQuestionSuccessFooterView : public UIView {
public:
    static constexpr const char* kInterfaceFile = "YVPublishQuestionSuccessFooterView";
    static constexpr const char* kButtonImage = "btnGotoMoreQuestion.png";
    static constexpr double kWidth = 320;
    static constexpr double kHeight = 156;

    // The footer as its interface file makes it (kWidth × kHeight), awoken.
    static std::shared_ptr<YVPublishQuestionSuccessFooterView> loadFromInterfaceFile();
    explicit YVPublishQuestionSuccessFooterView(yv::InterfaceFile file);
    void awakeFromNib();

    // Held weakly: the screen that shows the footer is its delegate.
    std::weak_ptr<YVPublishQuestionSuccessFooterViewDelegate> delegate;
    std::shared_ptr<UIView> bgView;
    std::shared_ptr<UILabel> pLabel1;
    std::shared_ptr<UILabel> pLabel2;
    std::shared_ptr<UIButton> pBtn;

    void noRecommendQuestionStyle();
    void recommendQuestionStyle();
    void GotoMoreQuestion();
};
