#pragma once
// The ask success page's footer: a white rounded panel with the sent icon, "问题已发送" and
// "若有回复将在第一时间通知您", and, for a QQ user whose QQ reminder is off, the reminder bar
// "接收答案更便捷" at its bottom. `height` is the content height the page lays out with (131
// with the bar, 87 without, after refreshView); the view's own frame keeps its first height.
#include <memory>

#include "platform/uikit/UIView.h"

class YVQQNotificationBarView;

class YVPublishQuestionSuccessForQQUserFooterView : public UIView {
public:
    static constexpr double kPanelWithBar = 126;
    static constexpr double kPanelWithoutBar = 82;

    explicit YVPublishQuestionSuccessForQQUserFooterView(const CGRect& frame);

    double height = 0;
    std::shared_ptr<UIView> finishInfoView;
    std::shared_ptr<YVQQNotificationBarView> qqNotifView;

    void refreshView();
};
