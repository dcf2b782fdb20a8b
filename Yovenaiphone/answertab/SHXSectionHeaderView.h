#pragma once
// One section header of the expandable chooser: a white band with the section's text, a choice
// mark and a disclosure arrow, over a full-size disclosure button.
//
// A tap (toggleOpen) either opens or closes the section, for a header that can expand, or is a
// direct choice: offline it is refused with the toast "网络不给力"; otherwise the delegate's
// direct-choice operation runs (when it has one), the arrow returns to its closed position and,
// unless the header is the add-keywords button, "allDeselect" is posted and the header shows its
// own mark. Every live header hides its mark on "allDeselect". Made from its interface file
// (loadFromInterfaceFile); main thread only.
#include <cstdint>
#include <memory>
#include <string>

#include "Yovenaiphone/widgets/YVInterfaceFile.h"
#include "platform/uikit/UIView.h"

class UIButton;
class UIImageView;
class UILabel;
class SHXSectionHeaderView;

// Every operation is optional.
class SectionHeaderViewDelegate {
public:
    virtual ~SectionHeaderViewDelegate() = default;
    virtual void sectionHeaderViewSectionOpened(SHXSectionHeaderView* header, int64_t section) {}
    virtual void sectionHeaderViewSectionClosed(SHXSectionHeaderView* header, int64_t section) {}
};

// sectionHeaderView:sectionDirectly: — its presence makes a direct choice go on (mark, notification).
class SectionHeaderViewDirectChoiceDelegate {
public:
    virtual ~SectionHeaderViewDirectChoiceDelegate() = default;
    virtual void sectionHeaderViewSectionDirectly(SHXSectionHeaderView* header, int64_t section) = 0;
};

class SHXSectionHeaderView : public UIView {
public:
    static constexpr const char* kInterfaceFile = "SHXSectionHeaderView";
    static constexpr const char* kAllDeselectNotification = "allDeselect";
    static constexpr const char* kNoNetwork = "网络不给力";
    static constexpr double kHeight = 45;
    static constexpr double kArrowDuration = 0.3;

    static std::shared_ptr<SHXSectionHeaderView> loadFromInterfaceFile();
    explicit SHXSectionHeaderView(yv::InterfaceFile file);
    ~SHXSectionHeaderView() override;
    void awakeFromNib();

    std::shared_ptr<UILabel> titleLabel;
    std::shared_ptr<UIButton> disclosureButton;
    std::shared_ptr<UIImageView> chooseImg;
    std::shared_ptr<UIImageView> arrowImg;
    std::shared_ptr<UIView> BGView;
    std::shared_ptr<UIImageView> separateLineShadow;
    std::shared_ptr<UIImageView> separateLine;

    std::weak_ptr<SectionHeaderViewDelegate> delegate;
    bool judgeCouldExpand = true;
    // The header is drawn as the add-keywords button: it never shows a mark or an arrow, and
    // choosing it changes no mark. Decided by the section's flag, not by its text.
    bool buttonStyle = false;
    int64_t section = 0;

    // Sets the disclosure button's selected state to `opened` and the arrow accordingly.
    void initWithOpend(bool opened);
    // YES: the mark shows and the arrow hides; NO: the reverse. The add-keywords button shows
    // neither, a header that cannot expand never shows its arrow.
    void showChooseImg(bool show);
    void toggleOpen();
    void toggleOpenWithUserAction(bool userAction);
    // YES turns the arrow to its closed position (+π/2) and hides the shadow line, NO the reverse.
    void defaultArrow(bool closed);
    void disclosureButtonTouchDown();
    void disclosureButtonTouchFinished();
    void dealWithCancelOtherFirstClass();

private:
    void setPressColor(const UIColorRef& color);
};
