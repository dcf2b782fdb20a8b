#pragma once
// The bar that leads from the single-answer screen to all answers. Made from its interface file
// (loadFromInterfaceFile: 320 × 45, the button "查看全部回答" on a rounded white ground); after
// loading, the button has the picture "showAllAnswer.png" and title colour "#0c82da", and a top
// line (5, 0, 310, 0.5) in "#dadada" is added. forMiddleCount gives the bar the look it has
// under a single answer ("查看其他%d个回答" with an arrow, bottom corners rounded). A press on the
// button calls onCallShowAllAnswers on the delegate when the delegate is a
// YVShowAllAnswerViewDelegate. Main thread only.
#include <cstdint>
#include <memory>

#include "Yovenaiphone/widgets/YVInterfaceFile.h"
#include "platform/uikit/UIView.h"

class UIButton;
class UIImageView;

// The delegate's one optional operation.
class YVShowAllAnswerViewDelegate {
public:
    virtual ~YVShowAllAnswerViewDelegate() = default;
    virtual void onCallShowAllAnswers() = 0;
};

class YVShowAllAnswerView : public UIView {
public:
    static constexpr const char* kInterfaceFile = "YVShowAllAnswerView";

    static std::shared_ptr<YVShowAllAnswerView> loadFromInterfaceFile();
    explicit YVShowAllAnswerView(yv::InterfaceFile file);
    void awakeFromNib();

    std::shared_ptr<UIButton> showButton;
    std::shared_ptr<UIView> bgView;
    std::shared_ptr<UIView> seperateLine;
    std::shared_ptr<UIImageView> arrowView;  // added by forMiddleCount
    std::weak_ptr<NSObject> delegate;

    void hideSeperateLine();
    void forMiddleCount(int32_t count);

private:
    void showClickBtn();
};
