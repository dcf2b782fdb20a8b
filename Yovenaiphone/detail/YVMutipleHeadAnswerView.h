#pragma once
// The strip of people who answered a question, under the question's header: "有%d人参与回答"
// with the number of answers, then a horizontally scrolling row of the answerers' avatars, each
// with its level ("LV%@"). Another user's anonymous answer shows the anonymous avatar and no
// level. Made from its interface file (loadFromInterfaceFile: 320 wide); after
// initAnswerPeopleWithData its height is 80. A tap anywhere calls headAnswerViewClick on the
// delegate when the delegate is a YVMutipleHeadAnswerViewDelegate. Main thread only.
#include <memory>
#include <vector>

#include "Yovenaiphone/shell/YVInterfaceFile.h"
#include "platform/uikit/UIView.h"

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
    static constexpr double kHeight = 80;
    static constexpr double kAvatarStep = 44;

    static std::shared_ptr<YVMutipleHeadAnswerView> loadFromInterfaceFile();
    explicit YVMutipleHeadAnswerView(yv::InterfaceFile file);
    void awakeFromNib();

    std::shared_ptr<UILabel> countLabel;
    std::shared_ptr<UIScrollView> peopleScrollView;

    void setDelegate(const std::shared_ptr<NSObject>& delegate) { delegate_ = delegate; }
    void initAnswerPeopleWithData(const std::vector<std::shared_ptr<YVQuestionDetailAnswer>>& answers);

private:
    void tapped();
    std::weak_ptr<NSObject> delegate_;
};
