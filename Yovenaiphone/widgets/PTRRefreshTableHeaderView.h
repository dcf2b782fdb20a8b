#pragma once
// The view above a list's content that refreshes it when pulled down: "下拉可以刷新..." with a
// turned arrow at rest, "松开即可刷新..." once pulled past the threshold, "加载中..." with the
// spinning logo and the last update time while the list loads.
//
// The list gives it the frame (0, -list view height, list width, list view height), so its
// bottom edge is the top of the content, and forwards its scroll callbacks. u, the user header
// height, is a band at the top of the list that stays visible above the first row (the top
// content inset at rest); thresholds are measured from it: released at an offset of -60 - u or
// less, the header asks its delegate for a refresh.
//
// Touches pass through the header to the table (pointInside is always false).
#include <cstdint>
#include <memory>
#include <string>

#include "Yovenaiphone/widgets/PTRRefreshTableDelegate.h"
#include "Yovenaiphone/widgets/YVRefreshIndicator.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIView.h"

class UIScrollView;

class PTRRefreshTableHeaderView : public UIView {
public:
    // Arrow picture, text colour and indicator style by style: 0 "blackArrow.png", black, dark;
    // 1 "blueArrow.png", RGB 118/141/176, dark; 2 and 4 "smallArrowGray.png", gray, dark;
    // 5 "smallArrowWhite.png", white, white; 3 and any other "whiteArrow.png", white, white.
    PTRRefreshTableHeaderView(const CGRect& frame, double userHeaderHeight, int64_t style);
    // Style 3.
    PTRRefreshTableHeaderView(const CGRect& frame, double userHeaderHeight);
    // The designated form: builds the layout and enters the normal state.
    PTRRefreshTableHeaderView(const CGRect& frame, const std::string& arrowImageName, UIColorRef textColor,
                              double userHeaderHeight);

    std::shared_ptr<PTRRefreshTableDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<PTRRefreshTableDelegate>& d) { delegate_ = d; }
    double userHeaderHeight() const { return userHeaderHeight_; }
    void setUserHeaderHeight(double u) { userHeaderHeight_ = u; }
    int64_t indicatorStyle() const { return indicatorStyle_; }
    PTRRefreshState state() const { return state_; }

    // "上次更新: <MM-dd HH:mm>" with the delegate's date ("从未" when it has none; no text when
    // the delegate does not answer), then stores the current time under
    // "PTRRefreshTableView_LastRefresh".
    void refreshLastUpdatedDate();
    void setState(PTRRefreshState state);

    void ptrRefreshScrollViewDidScroll(UIScrollView* scrollView);
    void ptrRefreshScrollViewDidEndDragging(UIScrollView* scrollView);
    void ptrRefreshScrollViewDataSourceDidFinishedLoading(UIScrollView* scrollView);

    bool pointInside(CGPoint point, UIEvent* event) override { return false; }

    // The parts (tests and the screens' own styling).
    std::shared_ptr<UILabel> statusLabel() const { return statusLabel_; }
    std::shared_ptr<UILabel> lastUpdatedLabel() const { return lastUpdatedLabel_; }
    std::shared_ptr<CALayer> arrowLayer() const { return arrowImage_; }
    std::shared_ptr<YVRefreshIndicator> activityView() const { return activityView_; }

    static constexpr double kPullThreshold = 60;
    static constexpr double kArrowFlipDuration = 0.18;

private:
    struct Look {
        std::string arrowImageName;
        UIColorRef textColor;
        int64_t indicatorStyle;
    };
    static Look lookForStyle(int64_t style);
    PTRRefreshTableHeaderView(const CGRect& frame, const Look& look, double userHeaderHeight);
    bool delegateIsLoading();
    void applyInset(UIScrollView* scrollView, const UIEdgeInsets& inset);
    void turnArrow(double fromAngle, double toAngle);
    void placeParts(double lift);

    std::weak_ptr<PTRRefreshTableDelegate> delegate_;
    double userHeaderHeight_ = 0;
    int64_t indicatorStyle_ = 0;
    PTRRefreshState state_ = PTRRefreshNormal;
    std::shared_ptr<UILabel> statusLabel_, lastUpdatedLabel_;
    std::shared_ptr<CALayer> arrowImage_;
    std::shared_ptr<YVRefreshIndicator> activityView_;
    CGRect statusRest_{}, lastUpdatedRest_{}, indicatorRest_{};
};
