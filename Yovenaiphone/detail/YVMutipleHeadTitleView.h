#pragma once
// The question block at the top of a question detail: the asker's avatar (anonymous for another
// user's anonymous question), name and level, the question's text (title, line break, content)
// in a YVContentTextView at width 250, its pictures, the reward badge, the place, the time and,
// when supplements follow, the divider "以下为补充内容". Made from its interface file
// (loadFromInterfaceFile: 320 wide); initData lays it out from top to bottom and sets its
// height.
//
// Taps: the avatar and the name post "gotoGuestStatue" with the asker's id, unless the question
// is the signed-in user's own or anonymous; the place posts "gotoMapView" with the place's
// coordinates (a YVLocationObject without a name). Main thread only.
#include <memory>
#include <optional>
#include <string>

#include "Yovenaiphone/widgets/YVInterfaceFile.h"
#include "platform/uikit/UIView.h"

class UIButton;
class UIImageView;
class UILabel;
class YVAutoResizeLabel;
class YVContentTextView;
class YVImageArrayView;
class YVLocationObject;
class YVQuestionDetail;
class YVSinglePeople;

class YVMutipleHeadTitleView : public UIView {
public:
    static constexpr const char* kInterfaceFile = "YVMutipleHeadTitleView";
    static constexpr const char* kGotoGuestStatueNotification = "gotoGuestStatue";
    static constexpr const char* kGotoMapViewNotification = "gotoMapView";
    static constexpr size_t kPlaceUnits = 16;

    static std::shared_ptr<YVMutipleHeadTitleView> loadFromInterfaceFile();
    explicit YVMutipleHeadTitleView(yv::InterfaceFile file);
    void awakeFromNib();

    std::shared_ptr<YVSinglePeople> userAvatar;
    std::shared_ptr<UILabel> levelLabel;
    std::shared_ptr<UIImageView> levelBG;
    std::shared_ptr<YVAutoResizeLabel> userName;
    std::shared_ptr<YVImageArrayView> imageArrayView;  // only with pictures
    std::shared_ptr<UIView> positionView;
    std::shared_ptr<UIImageView> rewardView;  // only with points
    std::shared_ptr<UILabel> timeLabel;
    float tempLastItemY = 0;
    std::shared_ptr<UILabel> positionLabel;
    std::shared_ptr<YVLocationObject> locationRemember;
    std::string userID;
    bool avatarSelf = false;
    bool judgeAnonymous = false;
    std::shared_ptr<UIButton> nameBtn;
    std::shared_ptr<UIButton> avatarBtn;
    std::shared_ptr<UIButton> positionBtn;
    std::shared_ptr<YVContentTextView> contentTextView;
    std::shared_ptr<UIImageView> anonymousIcon;      // the user's own anonymous question
    std::shared_ptr<UIImageView> supplementDivider;  // only with supplements

    void initData(const std::shared_ptr<YVQuestionDetail>& question);

    // The badge picture for a reward: "score%d.png" for 5, 10, 20, 50 and 100 points, else none.
    static std::optional<std::string> offerScoreImageName(int32_t points);
    // The place as shown: the first two blank-separated words, then cut to 16 units + "...".
    static std::string placeText(const std::optional<std::string>& name);

private:
    void avatarClick();
    void locationBtn();
};
