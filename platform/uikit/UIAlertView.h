#pragma once
// Alerts: a title, a message and buttons (the cancel button first, index 0, when there is one,
// then the others in order), shown centred over the key window in a window of the alert level
// that dims the screen and takes every touch. show() tells willPresentAlertView and, when the
// 0.2-second appearance is over, didPresentAlertView. A tap on a button tells
// alertViewClickedButtonAtIndex, then alertViewWillDismissWithButtonIndex; the alert fades out
// over 0.2 seconds, leaves its window and tells alertViewDidDismissWithButtonIndex.
// dismissWithClickedButtonIndex does the same without the click. The alert is kept while it
// shows, so code need not hold it. Two buttons sit side by side, more are stacked. Showing an
// alert while another shows puts it on top; the earlier one comes back when it goes.
#include <memory>
#include <string>
#include <vector>

#include "platform/uikit/UIView.h"

class UIAlertView;
class UIButton;
class UILabel;

// Every operation is optional.
class UIAlertViewDelegate {
public:
    virtual ~UIAlertViewDelegate() = default;
    virtual void alertViewClickedButtonAtIndex(UIAlertView* alertView, int64_t buttonIndex) {}
    virtual void willPresentAlertView(UIAlertView* alertView) {}
    virtual void didPresentAlertView(UIAlertView* alertView) {}
    virtual void alertViewWillDismissWithButtonIndex(UIAlertView* alertView, int64_t buttonIndex) {}
    virtual void alertViewDidDismissWithButtonIndex(UIAlertView* alertView, int64_t buttonIndex) {}
};

class UIAlertView : public UIView {
public:
    static constexpr double kWidth = 270;
    static constexpr double kButtonHeight = 44;
    static constexpr double kAnimationDuration = 0.2;

    UIAlertView();
    explicit UIAlertView(const CGRect& frame);
    // initWithTitle:message:delegate:cancelButtonTitle:otherButtonTitles: (an empty cancel
    // title: no cancel button).
    UIAlertView(const std::string& title, const std::string& message,
                const std::shared_ptr<UIAlertViewDelegate>& delegate, const std::string& cancelButtonTitle,
                const std::vector<std::string>& otherButtonTitles = {});

    const std::string& title() const { return title_; }
    void setTitle(const std::string& title) { title_ = title; }
    const std::string& message() const { return message_; }
    void setMessage(const std::string& message) { message_ = message; }
    std::shared_ptr<UIAlertViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<UIAlertViewDelegate>& d) { delegate_ = d; }

    int64_t addButtonWithTitle(const std::string& title);
    std::string buttonTitleAtIndex(int64_t index) const;
    int64_t numberOfButtons() const { return static_cast<int64_t>(buttonTitles_.size()); }
    int64_t cancelButtonIndex() const { return cancelButtonIndex_; }
    void setCancelButtonIndex(int64_t index) { cancelButtonIndex_ = index; }
    // The first button that is not the cancel button, or -1.
    int64_t firstOtherButtonIndex() const;
    bool isVisible() const { return visible_; }

    void show();
    void dismissWithClickedButtonIndex(int64_t buttonIndex, bool animated);

    // Tests: the alert on top of the screen, and a real tap on one of its buttons (false when
    // the alert does not show or has no such button).
    static std::shared_ptr<UIAlertView> visibleAlertView();
    bool tapButtonAtIndex(int64_t index);
    std::shared_ptr<UIButton> buttonAtIndex(int64_t index) const;

    void drawRect(const CGRect& rect) override;
    void appendDumpAttributes(std::string& line) const override;

private:
    void buttonTapped(UIButton* sender);  // the buttons' action
    void layoutAlert();

    std::string title_, message_;
    std::weak_ptr<UIAlertViewDelegate> delegate_;
    std::vector<std::string> buttonTitles_;
    int64_t cancelButtonIndex_ = -1;
    bool visible_ = false;
    std::shared_ptr<UILabel> titleLabel_, messageLabel_;
    std::vector<std::shared_ptr<UIButton>> buttons_;
    bool sideBySide_ = false;
    double textHeight_ = 0;
};
