#pragma once
// The open button of the QQ reminder bar: a tappable picture ("qqNotificationOpenBtnBg.png")
// over a hidden grey "已开通" label of the same size. A tap asks the QQ reminder manager to
// switch the reminder on; when it succeeds the button hides, "已开通" shows (for good) and the
// click "qqNotificationOpen" is logged on the page named by superViewName4Statistic. A failed
// switch changes nothing: the button can be tapped again. Main thread only.
#include <memory>
#include <optional>
#include <string>

#include "platform/uikit/UIView.h"

class UIButton;
class UILabel;

class YVQQNotificationBarOpenButton : public UIView {
public:
    static constexpr const char* kImageName = "qqNotificationOpenBtnBg.png";
    static constexpr const char* kOpenedText = "已开通";
    static constexpr const char* kClickName = "qqNotificationOpen";

    using UIView::UIView;
    // initWithFrame: — the label over the whole area, then the button above it.
    static std::shared_ptr<YVQQNotificationBarOpenButton> createWithFrame(const CGRect& frame);

    // The inner button's tap action.
    void openQQAlert(UIView* sender);

    std::shared_ptr<UIButton> button;
    std::shared_ptr<UILabel> label;
    std::optional<std::string> superViewName4Statistic;

private:
    void switched(bool succeeded, const std::weak_ptr<UIView>& sender);
};
