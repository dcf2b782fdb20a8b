#pragma once
// The view below a list's content that loads the next page: empty at rest, "加载中..." with a
// spinner while the next page loads. When scrolling comes to rest with the visible bottom
// beyond the end of the content, it asks its delegate for the next page.
//
// The static form shows a fixed text instead (such as "已加载全部") and, while `judgeStatic`
// is set, ignores every scroll and load callback.
#include <cstdint>
#include <memory>
#include <string>

#include "Yovenaiphone/widgets/PTRRefreshTableDelegate.h"
#include "platform/uikit/UIActivityIndicatorView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIView.h"

class UIScrollView;

class PTRRefreshTableFooterView : public UIView {
public:
    // Text colour and spinner by style: 0 black, gray spinner; 1 blue, gray; 2 gray, gray;
    // 3 and any other white, white spinner.
    PTRRefreshTableFooterView(const CGRect& frame, double userHeaderHeight, int64_t style);
    // Style 3.
    PTRRefreshTableFooterView(const CGRect& frame, double userHeaderHeight);
    // The designated form of the loading footer (the arrow picture is not drawn).
    PTRRefreshTableFooterView(const CGRect& frame, const std::string& arrowImageName, UIColorRef textColor,
                              double userHeaderHeight);
    // A static footer with the text in "#999999".
    PTRRefreshTableFooterView(const CGRect& frame, double userHeaderHeight, const std::string& content);
    // A static footer: one centred bold label of 13 at (0, 10, 320, 20) showing the text.
    PTRRefreshTableFooterView(const CGRect& frame, UIColorRef textColor, double userHeaderHeight,
                              const std::string& content);

    std::shared_ptr<PTRRefreshTableDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<PTRRefreshTableDelegate>& d) { delegate_ = d; }
    double userHeaderHeight() const { return userHeaderHeight_; }
    void setUserHeaderHeight(double u) { userHeaderHeight_ = u; }
    int64_t indicatorStyle() const { return indicatorStyle_; }
    PTRRefreshState state() const { return state_; }

    // A static text footer ignores scrolling while this is set.
    bool judgeStatic = false;

    // Shows the text with the spinner stopped; the state becomes normal.
    void setStateWithContent(const std::string& content);
    void setState(PTRRefreshState state);

    void ptrRefreshScrollViewDidScroll(UIScrollView* scrollView);
    void ptrRefreshScrollViewDidEndDragging(UIScrollView* scrollView);
    void ptrRefreshScrollViewDataSourceDidFinishedLoading(UIScrollView* scrollView);

    std::shared_ptr<UILabel> statusLabel() const { return statusLabel_; }
    std::shared_ptr<UIActivityIndicatorView> activityView() const { return activityView_; }

    // How far beyond the end a drag must pull to show "release" (the bottom inset while loading).
    static constexpr double kFooterBand = 40;

private:
    struct Look {
        UIColorRef textColor;
        int64_t indicatorStyle;
    };
    static Look lookForStyle(int64_t style);
    PTRRefreshTableFooterView(const CGRect& frame, const Look& look, double userHeaderHeight);
    bool delegateIsLoading();
    void applyInset(UIScrollView* scrollView, const UIEdgeInsets& inset);

    std::weak_ptr<PTRRefreshTableDelegate> delegate_;
    double userHeaderHeight_ = 0;
    int64_t indicatorStyle_ = 0;
    PTRRefreshState state_ = PTRRefreshNormal;
    std::shared_ptr<UILabel> statusLabel_;
    std::shared_ptr<UIActivityIndicatorView> activityView_;
};
