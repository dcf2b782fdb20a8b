#pragma once
// The signed-in user's card at the top of the answer tab's list: avatar, nickname, level, the
// number of answers given today and today's rank among answerers. 83 points high: the list
// slides it up by that much under its bar. Made from its interface file (loadFromInterfaceFile,
// which gives the file's look: captions, colours and the card's shadow). Main thread only.
#include <memory>

#include "Yovenaiphone/widgets/YVInterfaceFile.h"
#include "platform/uikit/UIView.h"

class UILabel;
class YVImageView;

class YVPersonInfoView : public UIView {
public:
    static constexpr const char* kInterfaceFile = "YVPersonInfoView";
    static constexpr double kHeight = 83;

    static std::shared_ptr<YVPersonInfoView> loadFromInterfaceFile();
    explicit YVPersonInfoView(yv::InterfaceFile file);
    explicit YVPersonInfoView(const CGRect& frame) : UIView(frame) {}
    void awakeFromNib();

    std::shared_ptr<YVImageView> userImg;
    std::shared_ptr<UILabel> levelLabel;
    std::shared_ptr<UILabel> nameLabel;
    std::shared_ptr<UILabel> todayAnswerLabel;
    std::shared_ptr<UILabel> rankCountLabel;
    std::shared_ptr<UILabel> title1Label;
    std::shared_ptr<UILabel> title2Label;
    std::shared_ptr<UIView> seperateLine;
};
