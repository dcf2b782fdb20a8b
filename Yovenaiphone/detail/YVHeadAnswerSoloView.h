#pragma once
// One round avatar in the answerer strip of a question header. initData shows the user's photo
// ("defaultAvatarLarge" until it arrives) and makes the whole view a button that posts
// "gotoGuestStatue" with the user's id; initAnonymous shows "anonymousAvatar" and takes no taps.
// Made from its interface file (loadFromInterfaceFile: 32 × 32). Main thread only.
#include <memory>

#include "Yovenaiphone/widgets/YVInterfaceFile.h"
#include "platform/uikit/UIView.h"

class UIButton;
class YVImageView;
class YVQuestionDetailUser;

class YVHeadAnswerSoloView : public UIView {
public:
    static constexpr const char* kInterfaceFile = "YVHeadAnswerSoloView";

    static std::shared_ptr<YVHeadAnswerSoloView> loadFromInterfaceFile();
    explicit YVHeadAnswerSoloView(yv::InterfaceFile file);
    void awakeFromNib() {}

    std::shared_ptr<YVImageView> peopleImageView;
    std::shared_ptr<YVQuestionDetailUser> UserData;
    std::shared_ptr<UIButton> tapButton;  // made by initData

    void initData(const std::shared_ptr<YVQuestionDetailUser>& user);
    void initAnonymous();

private:
    void HeadViewClicked();
    void makeRound();
};
