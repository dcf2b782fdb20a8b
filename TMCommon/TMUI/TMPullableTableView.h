#pragma once
// A table with a pull-down-to-refresh view above its content and a pull-up-to-load-more view
// below it (standard: TMBasicPulledView, styles 0 and 16, 50 points high each).
//
// The owner forwards its scroll callbacks (refreshScrollViewDidScroll, ...DidEndDragging). While
// the table is at rest (pulledStatus 0), dragging past a threshold turns a pulled view to 1 and
// back to 0, and releasing there starts its load: the delegate hears pulledDown (or pulledUp),
// the view shows 2 ("加载中") and the top (bottom) content inset grows by the view's height over
// 0.3 seconds, so it stays visible. The owner ends the load with setPulledStatus(0): the inset
// shrinks back over 0.3 seconds and the view returns to 0. While a load runs, dragging changes
// no view and releasing starts nothing, and setPulledStatus refuses any other load (warning
// "Invalid pulled status setting. Ignored. %d=>%d").
//
//   header threshold: offset y <= −top inset − pulledHeaderHeight
//   footer threshold: offset y >= max(content height − bounds height, 0) + bottom inset
//                                 + pulledFooterHeight
//
// Disabling pull-down (pull-up) sets its view to 3 (empty text) and enabling it back to 0;
// doing so during its load logs "Enable or disable pull down when pulled down." ("... pull up
// when pulled up.") and goes on. Warnings go through the common log at level "WARN".
#include <cstdint>
#include <memory>

#include "platform/uikit/UITableView.h"

class TMPulledView;

class TMPullableTableViewDelegate {
public:
    virtual ~TMPullableTableViewDelegate() = default;
    virtual void pulledDown() = 0;  // start a refresh
    virtual void pulledUp() = 0;    // start loading more
};

// Status of the table.
inline constexpr int32_t TMPullableTableStatusNormal = 0;
inline constexpr int32_t TMPullableTableStatusPulledUp = 1;    // a load-more runs
inline constexpr int32_t TMPullableTableStatusPulledDown = 2;  // a refresh runs

class TMPullableTableView : public UITableView {
public:
    static constexpr double kInsetAnimationDuration = 0.3;

    TMPullableTableView(const CGRect& frame, UITableViewStyle style);

    std::shared_ptr<TMPullableTableViewDelegate> pullDelegate() const { return pullDelegate_.lock(); }
    void setPullDelegate(const std::shared_ptr<TMPullableTableViewDelegate>& d) { pullDelegate_ = d; }

    // Views adopting TMPulledView (others are shown but never change).
    std::shared_ptr<UIView> pulledHeaderView;
    std::shared_ptr<UIView> pulledFooterView;
    double pulledHeaderHeight = 50;
    double pulledFooterHeight = 50;

    bool pullDownEnabled() const { return pullDownEnabled_; }
    void setPullDownEnabled(bool enabled);
    bool pullUpEnabled() const { return pullUpEnabled_; }
    void setPullUpEnabled(bool enabled);
    int32_t pulledStatus() const { return pulledStatus_; }
    void setPulledStatus(int32_t status);

    // The four transitions that setPulledStatus runs.
    void pullDown();
    void pullUp();
    void backToNormalWhenPulledDown();
    void backToNormalWhenPulledUp();

    void refreshScrollViewDidScroll(UIScrollView* scrollView);
    void refreshScrollViewDidEndDraggingWillDecelerate(UIScrollView* scrollView, bool decelerate);

    // The header at (0, −pulledHeaderHeight), the footer at (0, content height), both as wide
    // as the bounds.
    void layoutSubviews() override;

private:
    static TMPulledView* pulled(const std::shared_ptr<UIView>& view);
    static int32_t statusOf(const std::shared_ptr<UIView>& view);
    static void setStatusOf(const std::shared_ptr<UIView>& view, int32_t status);
    void animateInset(double top, double bottom);

    std::weak_ptr<TMPullableTableViewDelegate> pullDelegate_;
    bool pullDownEnabled_ = false;
    bool pullUpEnabled_ = false;
    int32_t pulledStatus_ = TMPullableTableStatusNormal;
};
