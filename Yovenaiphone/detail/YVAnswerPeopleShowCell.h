#pragma once
// One answerer in the answerers list: avatar, name, level, gender sign and adoption rate
// ("采纳率 %.0f%%" of adopted ÷ given answers, "采纳率 0%" when either is 0 or missing). Another
// user's anonymous answer shows the anonymous avatar and "热心网友" only (no level, gender or
// rate), and a tap on its avatar posts nothing; so does the user's own answer. Otherwise the tap
// posts "gotoGuestStatue" with the answerer's id. Made from its interface file (reuse identifier
// "PeopleCell"); initData sets everything that depends on the answer. Main thread only.
#include <memory>
#include <string>

#include "Yovenaiphone/widgets/YVInterfaceFile.h"
#include "platform/uikit/UITableViewCell.h"

class UIButton;
class UIImageView;
class UILabel;
class YVQuestionDetailAnswer;
class YVSinglePeople;

class YVAnswerPeopleShowCell : public UITableViewCell {
public:
    static constexpr const char* kInterfaceFile = "YVAnswerPeopleShowCell";
    static constexpr const char* kReuseIdentifier = "PeopleCell";
    static constexpr const char* kGotoGuestStatueNotification = "gotoGuestStatue";

    static std::shared_ptr<YVAnswerPeopleShowCell> loadFromInterfaceFile();
    YVAnswerPeopleShowCell(yv::InterfaceFile file, const std::string& reuseIdentifier);
    void awakeFromNib();

    std::shared_ptr<UIImageView> endLine;
    bool judgeAnonymous = false;
    bool avatarSelf = false;
    std::string userIDStr;
    std::shared_ptr<YVSinglePeople> userAvatar;
    std::shared_ptr<UIButton> avatarButton;
    std::shared_ptr<UILabel> userName;
    std::shared_ptr<UILabel> levelLabel;
    std::shared_ptr<UIImageView> genderView;
    std::shared_ptr<UILabel> ratioLabel;

    void initData(const std::shared_ptr<YVQuestionDetailAnswer>& answer);

    // The rate's text for the adopted and given answer counts as the service writes them.
    static std::string ratioText(const std::optional<std::string>& adopted, const std::optional<std::string>& answers);

private:
    void avatarClick();
};
