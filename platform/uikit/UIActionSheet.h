#pragma once
// Action sheets: an optional title and buttons — the destructive button first (index 0) when
// there is one, then the others, the cancel button last — sliding up from the bottom of the
// screen in the alert-level window, the cancel button in a group of its own below the others.
// The button at destructiveButtonIndex has a red title. A tap on a button tells
// actionSheetClickedButtonAtIndex, then actionSheetWillDismissWithButtonIndex; the sheet
// slides away over 0.3 seconds and tells actionSheetDidDismissWithButtonIndex. A tap on the
// dimmed screen around the sheet counts as the cancel button. Every show… operation shows the
// sheet the same way (it covers the screen's width, as on the phone).
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Badge.h"
#include "platform/uikit/UIView.h"

class UIActionSheet;
class UIButton;
class UILabel;
class UITabBar;
class UIToolbar;
class UIBarButtonItem;
class UIAlertDimmingView;

enum class UIActionSheetStyle { Automatic = -1, Default = 0, BlackTranslucent = 2, BlackOpaque = 1 };

// Every operation is optional.
class UIActionSheetDelegate {
public:
    virtual ~UIActionSheetDelegate() = default;
    virtual void actionSheetClickedButtonAtIndex(UIActionSheet* actionSheet, int64_t buttonIndex) {}
    virtual void willPresentActionSheet(UIActionSheet* actionSheet) {}
    virtual void didPresentActionSheet(UIActionSheet* actionSheet) {}
    virtual void actionSheetWillDismissWithButtonIndex(UIActionSheet* actionSheet, int64_t buttonIndex) {}
    virtual void actionSheetDidDismissWithButtonIndex(UIActionSheet* actionSheet, int64_t buttonIndex) {}
};

class UIActionSheet : public UIView {
public:
    static constexpr double kButtonHeight = 44;
    static constexpr double kMargin = 8;
    static constexpr double kAnimationDuration = 0.3;

    UIActionSheet();
    // initWithTitle:delegate:cancelButtonTitle:destructiveButtonTitle:otherButtonTitles: (empty
    // titles: no such button).
    UIActionSheet(const std::string& title, const std::shared_ptr<UIActionSheetDelegate>& delegate,
                  const std::string& cancelButtonTitle, const std::string& destructiveButtonTitle,
                  const std::vector<std::string>& otherButtonTitles = {});

    const std::string& title() const { return title_; }
    void setTitle(const std::string& title) { title_ = title; }
    std::shared_ptr<UIActionSheetDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<UIActionSheetDelegate>& d) { delegate_ = d; }
    UIActionSheetStyle actionSheetStyle = UIActionSheetStyle::Automatic;

    int64_t addButtonWithTitle(const std::string& title);
    std::string buttonTitleAtIndex(int64_t index) const;
    int64_t numberOfButtons() const { return static_cast<int64_t>(buttonTitles_.size()); }
    int64_t cancelButtonIndex() const { return cancelButtonIndex_; }
    void setCancelButtonIndex(int64_t index) { cancelButtonIndex_ = index; }
    int64_t destructiveButtonIndex() const { return destructiveButtonIndex_; }
    void setDestructiveButtonIndex(int64_t index) { destructiveButtonIndex_ = index; }
    int64_t firstOtherButtonIndex() const;
    bool isVisible() const { return visible_; }

    void showInView(const std::shared_ptr<UIView>& view);
    void showFromTabBar(const std::shared_ptr<UITabBar>& tabBar);
    void showFromToolbar(const std::shared_ptr<UIToolbar>& toolbar);
    void showFromRect(const CGRect& rect, const std::shared_ptr<UIView>& view, bool animated);
    void showFromBarButtonItem(const std::shared_ptr<UIBarButtonItem>& item, bool animated);
    void dismissWithClickedButtonIndex(int64_t buttonIndex, bool animated);

    // Tests: the sheet on top of the screen and a real tap on one of its buttons.
    static std::shared_ptr<UIActionSheet> visibleActionSheet();
    bool tapButtonAtIndex(int64_t index);
    std::shared_ptr<UIButton> buttonAtIndex(int64_t index) const;

    void appendDumpAttributes(std::string& line) const override;

    // A tap on the dimmed screen around the sheet.
    void dimmingTapped(yv::Badge<UIAlertDimmingView>);

private:
    void buttonTapped(UIButton* sender);
    void present();
    void layoutSheet();

    std::string title_;
    std::weak_ptr<UIActionSheetDelegate> delegate_;
    std::vector<std::string> buttonTitles_;
    int64_t cancelButtonIndex_ = -1, destructiveButtonIndex_ = -1;
    bool visible_ = false;
    std::vector<std::shared_ptr<UIView>> parts_;
    std::vector<std::shared_ptr<UIButton>> buttons_;
};
