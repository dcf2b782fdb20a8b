#pragma once
// The call-to-answer bar under a question's answers (the comments screen titles it "添加评论").
// Made from its interface file (loadFromInterfaceFile: 320 × 60, a framed box with a pen and
// "我来回答" and a top line); after loading the ground is clear, the title grey ("#999999") and
// the line "#bebebe", 0.5 high. A tap anywhere on the bar calls onCallAnswer on the delegate
// when the delegate is a YVCallAnswerViewDelegate. Main thread only.
#include <memory>
#include <string>

#include "Yovenaiphone/widgets/YVInterfaceFile.h"
#include "platform/uikit/UIView.h"

class UIImageView;
class UILabel;

// The delegate's one optional operation.
class YVCallAnswerViewDelegate {
public:
    virtual ~YVCallAnswerViewDelegate() = default;
    virtual void onCallAnswer() = 0;
};

class YVCallAnswerView : public UIView {
public:
    static constexpr const char* kInterfaceFile = "YVCallAnswerView";

    static std::shared_ptr<YVCallAnswerView> loadFromInterfaceFile();
    explicit YVCallAnswerView(yv::InterfaceFile file);
    void awakeFromNib();

    std::shared_ptr<UILabel> titleLabel;
    std::shared_ptr<UIView> seperateLine;
    std::shared_ptr<UIImageView> frameBG;
    std::shared_ptr<UIImageView> innerFrameLogo;
    std::weak_ptr<NSObject> delegate;

    void setTitle(const std::string& title);
    // The footer look: ground "#f1f1f1", no line, the frame at x 5 and 310 wide, logo and title
    // moved 5 points left (by a translation).
    void footerViewStyle();

private:
    void doTapThing();
};
