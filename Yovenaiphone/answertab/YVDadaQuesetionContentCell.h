#pragma once
// One open question in the answer tab's lists: the asker's avatar and name (or the anonymous
// look), the number of answers and the question's age, the title, a row of picture thumbnails,
// the place and a reward badge. initData stacks the parts from top to bottom, skips the parts a
// question does not have and sets the cell's height from what it laid out (title bottom + 10 and
// the height of each present part, + 15), so a list reads the row height from the cell's frame.
//
// A tap on the asker posts "gotoGuestStatue" with the asker's user id (a yv::TextObject), unless
// the question is anonymous. Made from its interface file (loadFromInterfaceFile; the lists
// register it for "answerListCell"). Main thread only.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "Yovenaiphone/widgets/YVInterfaceFile.h"
#include "platform/uikit/UITableViewCell.h"

class UIButton;
class UIImageView;
class UILabel;
class YVAutoResizeLabel;
class YVImageArrayView;
class YVImageView;
class YVNearlyQuestionObject;

class YVDadaQuesetionContentCell : public UITableViewCell {
public:
    static constexpr const char* kInterfaceFile = "YVDadaQuesetionContentCell";
    static constexpr const char* kGotoGuestStatueNotification = "gotoGuestStatue";
    static constexpr const char* kAnonymousName = "匿名用户";
    static constexpr double kTitleWidth = 255;
    static constexpr double kTitleFontSize = 16.5;
    static constexpr double kPicturesHeight = 40;
    static constexpr double kGap = 10;
    static constexpr double kBottom = 15;
    static constexpr size_t kPlaceMaxLength = 16;

    static std::shared_ptr<YVDadaQuesetionContentCell> loadFromInterfaceFile(const std::string& reuseIdentifier);
    YVDadaQuesetionContentCell(yv::InterfaceFile file, const std::string& reuseIdentifier);
    void awakeFromNib();

    std::shared_ptr<YVImageView> newUserAvatar;
    std::shared_ptr<UILabel> userNameLabel;
    std::shared_ptr<UIButton> nameButton;
    std::shared_ptr<UILabel> timeLabel;
    std::shared_ptr<UIView> seperateLineView;
    std::shared_ptr<YVAutoResizeLabel> questionTitle;
    std::shared_ptr<YVImageArrayView> imageArrayView;
    std::shared_ptr<UIView> positionView;
    std::shared_ptr<UILabel> positionLabel;
    std::shared_ptr<UIImageView> rewardViewNew;

    std::string userIDStr;
    bool judgeAnonymous = false;
    double tempLastItemY = 0;

    void initData(const std::shared_ptr<YVNearlyQuestionObject>& question);
    void avatarClick();

    // "score%@.png" for 5, 10, 20, 50 and 100; nothing for any other score.
    static std::optional<std::string> offerScoreImageName(int64_t score);
    // The place as shown: the first two blank-separated parts of the name joined by one blank
    // (or the whole name), cut to 16 characters followed by "...".
    static std::string placeText(const std::string& name);
};
