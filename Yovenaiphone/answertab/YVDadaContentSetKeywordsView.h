#pragma once
// The invitation above a channel's recommended questions for a user without expertise keywords:
// two grey lines of explanation, a separator and the button "添加擅长关键词", whose tap posts
// "gotoAddKeyWordsNoti" with the text "猜你喜欢" (a yv::TextObject) as its object. Built by its
// interface file (loadFromInterfaceFile, 320 × 140); the plain constructor adds nothing. Main
// thread only.
#include <memory>

#include "Yovenaiphone/widgets/YVInterfaceFile.h"
#include "platform/uikit/UIView.h"

class UIButton;
class UILabel;

class YVDadaContentSetKeywordsView : public UIView {
public:
    static constexpr const char* kInterfaceFile = "YVDadaContentSetKeywordsView";
    static constexpr const char* kGotoAddKeyWordsNotification = "gotoAddKeyWordsNoti";
    static constexpr const char* kGuessText = "猜你喜欢";
    static constexpr double kHeight = 140;

    explicit YVDadaContentSetKeywordsView(const CGRect& frame);
    explicit YVDadaContentSetKeywordsView(yv::InterfaceFile file);
    static std::shared_ptr<YVDadaContentSetKeywordsView> loadFromInterfaceFile();
    // The interface file's contents.
    void awakeFromNib();

    std::shared_ptr<UILabel> defaultLabel1;
    std::shared_ptr<UILabel> defaultLabel2;
    std::shared_ptr<UIView> seperateLineView;
    std::shared_ptr<UIButton> addKeyWordsButton;

    void setKeyWordsBtn();
};
