#pragma once
// The QQ reminder bar: a light grey strip inviting a user signed in with QQ to switch on the
// service's QQ message reminder, with the title "QQ消息提醒", a short grey text chosen by the
// screen and the open button at its right end (80 points wide). The bar only presents and
// reports; the screens that own it decide when it shows. Main thread only.
//
// Layout for a frame of width W and height H: title (11, 0, 100, H), info text (90, 0, 160, H),
// open button (W − 80, 0, 80, H) above both.
#include <memory>
#include <optional>
#include <string>

#include "platform/uikit/UIView.h"

class UILabel;
class YVQQNotificationBarOpenButton;

class YVQQNotificationBarView : public UIView {
public:
    static constexpr const char* kTitle = "QQ消息提醒";
    static constexpr double kOpenButtonWidth = 80;

    using UIView::UIView;
    // initWithFrame: — the background "#F9F9F9" and no subviews.
    static std::shared_ptr<YVQQNotificationBarView> createWithFrame(const CGRect& frame);
    // initWithFrame:info: — the complete bar; no text leaves the info label empty.
    static std::shared_ptr<YVQQNotificationBarView> createWithFrameInfo(const CGRect& frame,
                                                                        const std::optional<std::string>& info);

    // The rule of the screens that own a bar: show it while the signed-in user signed in with a
    // QQ account (login type 2) and has the QQ reminder off; hide it otherwise.
    static bool shouldShowForSignedInUser();

    // Hides the sender; no control of the bar is connected to it.
    void openQQAlert(UIView* sender);

    std::shared_ptr<UILabel> infoLabel;
    const std::optional<std::string>& superViewName4Statistic() const { return superViewName4Statistic_; }
    // Also sets the page name of the open button's click.
    void setSuperViewName4Statistic(const std::optional<std::string>& name);

private:
    std::optional<std::string> superViewName4Statistic_;
    std::weak_ptr<YVQQNotificationBarOpenButton> openButton_;
};
