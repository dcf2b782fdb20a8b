#pragma once
// The card of an ordinary user on a user page: background picture, round avatar, gender sign,
// name, level badge, place, introduction, and three numbers (wealth, adoption rate, people
// helped) in columns of 111, 93 and 111 points. Made from its interface file
// (loadFromInterfaceFile) and filled once with initWithUserObject. Main thread only.
#include <memory>
#include <optional>
#include <string>

#include "Yovenaiphone/widgets/YVInterfaceFile.h"
#include "platform/uikit/UIView.h"

class UIImageView;
class UILabel;
class YVAutoResizeLabel;
class YVGreyNumberView;
class YVImageView;
class YVUserObject;

class YVUserGusetStatueView : public UIView {
public:
    static constexpr const char* kNoIntroduction = "该用户很懒，还没有设置签名";

    static std::shared_ptr<YVUserGusetStatueView> loadFromInterfaceFile();
    explicit YVUserGusetStatueView(yv::InterfaceFile file);
    void awakeFromNib() {}

    std::shared_ptr<UIImageView> avatarBGImg;
    std::shared_ptr<YVImageView> userAvatarImg;
    std::shared_ptr<UIImageView> userGenderImg;
    std::shared_ptr<UILabel> newUserNameLabel;
    std::shared_ptr<YVAutoResizeLabel> userNameLabel;
    std::shared_ptr<UIView> userLevelView;
    std::shared_ptr<UILabel> userLevelLabel;
    std::shared_ptr<UIImageView> locationImg;
    std::shared_ptr<YVAutoResizeLabel> userLocationLabel;
    std::shared_ptr<YVAutoResizeLabel> userIntroductionLabel;
    std::shared_ptr<YVGreyNumberView> userScoreNumberView;
    std::shared_ptr<YVGreyNumberView> userAcceptRatioNumberView;
    std::shared_ptr<YVGreyNumberView> userHelpedPeopleCountNumberView;
    std::shared_ptr<UILabel> positionLabel1, positionLabel2, positionLabel3;
    std::shared_ptr<UIView> avatarView;
    std::shared_ptr<UIView> bottomView;
    // The three numbers as shown.
    std::string scoreText, acceptRatioText, helpedPeopleText;

    void initWithUserObject(const std::shared_ptr<YVUserObject>& user);

    // Best answers ÷ answers as a whole percentage ("0%" when either is 0 or missing).
    static std::string acceptRatio(const std::optional<std::string>& best, const std::optional<std::string>& answers);

private:
    void placeNumber(YVGreyNumberView& view, const std::string& text, double columnX, double columnWidth);
};
