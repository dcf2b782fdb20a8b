#pragma once
// The signed-in user's card at the top of the "我的" tab: circular photo, name, gender sign, level
// badge, introduction and three captioned numbers (wealth, adoption rate, people helped) drawn
// from digit pictures.
//
// updateContent fills it from a user record (nil does nothing):
// - the numbers show at 0.65 of their size when the score in decimal or the people-helped text is
//   longer than 5 characters (one decision for all three);
// - adoption rate = best answers ÷ answers × 100 with one decimal and "%" (0.0% when there are no
//   answers, so never "nan%" or "inf%");
// - the introduction is clipped to 28 characters; without one the invitation "点击编辑个人简介";
// - "LV<level>" on a badge 10 points wider than its text; "male.png" for "男", "female.png" for
//   any other gender, no sign without one.
// It also refreshes itself from the login manager's record at every "infoChanged", for as long as
// it exists. Laid out from its frame's width (the interface file is code). Main thread only.
#include <memory>
#include <string>

#include "Yovenaiphone/widgets/YVInterfaceFile.h"
#include "platform/uikit/UIView.h"

class UIImageView;
class UILabel;
class YVNumberView;
class YVPortraitView;
class YVUserObject;

class YVUserHeaderView : public UIView {
public:
    static constexpr double kHeight = 250;
    static constexpr double kNumberTop = 160;
    static constexpr int64_t kIntroductionLength = 28;

    // The header as its interface file makes it (loadFromInterfaceFile runs awakeFromNib).
    static std::shared_ptr<YVUserHeaderView> loadFromInterfaceFile(double width);
    explicit YVUserHeaderView(yv::InterfaceFile file);
    // initWithFrame: — an empty header, registered for "infoChanged".
    explicit YVUserHeaderView(const CGRect& frame);

    void awakeFromNib();
    void drawRect(const CGRect& rect) override;
    void updateContent(const std::shared_ptr<YVUserObject>& user);

    // The adoption rate's text for the two counts as the service writes them.
    static std::string adoptionRateText(const std::string& bestAnswers, const std::string& answers);

    std::shared_ptr<YVPortraitView> userPortraitImgView;
    std::shared_ptr<UIImageView> protraitBgImgView, userBgImgView, sepImgView;
    std::shared_ptr<UILabel> userNameLabel;
    std::shared_ptr<UIImageView> userSexy;
    std::shared_ptr<UILabel> userLevel;
    std::shared_ptr<UIImageView> levelImgView;
    std::shared_ptr<UILabel> userIntroduce;
    std::shared_ptr<UILabel> userWealthLabel, userAdoptionLabel, userHelpPersonNumLabel;
    std::shared_ptr<YVNumberView> scoreNumberView, numberView, peopleNumberView;

private:
    void buildFromInterfaceFile();
    void observeInfoChanged();
    void addShadowblur(const std::shared_ptr<UILabel>& label);
    // The number view (made on first use at kNumberTop) showing `number`, centred on `caption`.
    void showNumber(std::shared_ptr<YVNumberView>& slot, const std::string& number, bool scale,
                    const std::shared_ptr<UILabel>& caption);
};
