/*
 * Turns scroll offsets into refresh and load-more states for a table with one view above its
 * content and one below. Scroll events only move those views between normal and release-to-load;
 * the end of a drag reads the view's status and passes the matching load to setPulledStatus, which
 * runs one of four transitions and then stores the new status. The views hold the drag state
 * themselves and pulledStatus_ holds the load state, so both scroll handlers stop early unless the
 * table is at rest. Insets are changed by relative amounts, which pairs each start of a load with
 * its end.
 */
#include "TMCommon/TMUI/TMPullableTableView.h"

#include <algorithm>

#include "TMCommon/TMHelpers/TMLog.h"
#include "TMCommon/TMUI/TMBasicPulledView.h"
#include "platform/foundation/WeakBind.h"

// The enabled flags start as false, so the two enabling calls get past their early return and put
// both views into the normal status. They must come after the views are stored, since the setters
// reach the views through the fields.
TMPullableTableView::TMPullableTableView(const CGRect& frame, UITableViewStyle style) : UITableView(frame, style) {
    pulledHeaderHeight = 50;
    pulledFooterHeight = 50;
    auto header = std::make_shared<TMBasicPulledView>();
    auto footer = std::make_shared<TMBasicPulledView>();
    footer->setPulledViewStyle(TMPulledViewStyleFooter);
    pulledHeaderView = header;
    pulledFooterView = footer;
    addSubview(footer);
    addSubview(header);
    setPullUpEnabled(true);
    setPullDownEnabled(true);
    pulledStatus_ = TMPullableTableStatusNormal;
}

TMPulledView* TMPullableTableView::pulled(const std::shared_ptr<UIView>& view) {
    return dynamic_cast<TMPulledView*>(view.get());
}

// A null view, or one that does not adopt TMPulledView, counts as disabled. The scroll and release
// handlers act on normal and release-to-load only, so such a view can never start a load by
// dragging.
int32_t TMPullableTableView::statusOf(const std::shared_ptr<UIView>& view) {
    auto* p = pulled(view);
    return p ? p->pulledViewStatus() : TMPulledViewStatusDisabled;
}

void TMPullableTableView::setStatusOf(const std::shared_ptr<UIView>& view, int32_t status) {
    if (auto* p = pulled(view)) p->setPulledViewStatus(status);
}

// The header's negative y puts it just above the content, out of sight until the user pulls or the
// top inset grows. The footer follows contentSize, so it moves down as rows are added.
void TMPullableTableView::layoutSubviews() {
    UITableView::layoutSubviews();
    const double width = bounds().size.width;
    if (pulledHeaderView) pulledHeaderView->setFrame(CGRectMake(0, -pulledHeaderHeight, width, pulledHeaderHeight));
    if (pulledFooterView) pulledFooterView->setFrame(CGRectMake(0, contentSize().height, width, pulledFooterHeight));
}

void TMPullableTableView::setPullDownEnabled(bool enabled) {
    // Repeating the current value changes nothing, so a view that is already loading or waiting
    // for release keeps its status.
    if (enabled == pullDownEnabled_) return;
    if (pulledStatus_ == TMPullableTableStatusPulledDown) TMLogWarn("Enable or disable pull down when pulled down.");
    setStatusOf(pulledHeaderView, enabled ? TMPulledViewStatusNormal : TMPulledViewStatusDisabled);
    pullDownEnabled_ = enabled;
}

void TMPullableTableView::setPullUpEnabled(bool enabled) {
    if (enabled == pullUpEnabled_) return;
    if (pulledStatus_ == TMPullableTableStatusPulledUp) TMLogWarn("Enable or disable pull up when pulled up.");
    setStatusOf(pulledFooterView, enabled ? TMPulledViewStatusNormal : TMPulledViewStatusDisabled);
    pullUpEnabled_ = enabled;
}

void TMPullableTableView::setPulledStatus(int32_t status) {
    const int32_t current = pulledStatus_;
    // From a running load only the same status or normal is accepted. The same status passes
    // through without running a transition, so a repeated call neither calls the delegate nor adds
    // a second inset.
    if (current != TMPullableTableStatusNormal && status != current && status != TMPullableTableStatusNormal) {
        TMLogWarn("Invalid pulled status setting. Ignored. %d=>%d", current, status);
        return;
    }
    if (current == TMPullableTableStatusNormal && status == TMPullableTableStatusPulledUp)
        pullUp();
    else if (current == TMPullableTableStatusNormal && status == TMPullableTableStatusPulledDown)
        pullDown();
    else if (current == TMPullableTableStatusPulledDown && status == TMPullableTableStatusNormal)
        backToNormalWhenPulledDown();
    else if (current == TMPullableTableStatusPulledUp && status == TMPullableTableStatusNormal)
        backToNormalWhenPulledUp();
    // Stored after the transition, so pulledStatus() still returns normal while the delegate is
    // inside pulledDown or pulledUp.
    pulledStatus_ = status;
}

void TMPullableTableView::animateInset(double top, double bottom) {
    // The amounts are added to the inset found when the block runs, so insets set by other code
    // are kept. The table is bound weakly, so the animation block does not own it.
    UIView::animateWithDuration(kInsetAnimationDuration, yv::weakBind(this, [top, bottom](TMPullableTableView& table) {
                                    UIEdgeInsets inset = table.contentInset();
                                    inset.top += top;
                                    inset.bottom += bottom;
                                    table.setContentInset(inset);
                                }));
}

void TMPullableTableView::pullDown() {
    if (auto d = pullDelegate()) d->pulledDown();
    setStatusOf(pulledHeaderView, TMPulledViewStatusLoading);
    animateInset(pulledHeaderHeight, 0);
}

void TMPullableTableView::pullUp() {
    if (auto d = pullDelegate()) d->pulledUp();
    setStatusOf(pulledFooterView, TMPulledViewStatusLoading);
    animateInset(0, pulledFooterHeight);
}

void TMPullableTableView::backToNormalWhenPulledDown() {
    // Takes back what pullDown added, so pulledHeaderHeight has to stay the same during a load:
    // start at 50 and end at 60, and the top inset is left 10 too small. The footer's height
    // follows the same rule.
    animateInset(-pulledHeaderHeight, 0);
    setStatusOf(pulledHeaderView, TMPulledViewStatusNormal);
}

void TMPullableTableView::backToNormalWhenPulledUp() {
    animateInset(0, -pulledFooterHeight);
    setStatusOf(pulledFooterView, TMPulledViewStatusNormal);
}

void TMPullableTableView::refreshScrollViewDidScroll(UIScrollView* scrollView) {
    if (!scrollView || pulledStatus_ != TMPullableTableStatusNormal) return;
    const double y = scrollView->contentOffset().y;
    // With no top inset and a height of 50 the threshold is -50: an offset of -50 arms the header
    // and -49 disarms it again.
    const double th = -scrollView->contentInset().top - pulledHeaderHeight;
    const int32_t header = statusOf(pulledHeaderView);
    if (header == TMPulledViewStatusNormal && y <= th)
        setStatusOf(pulledHeaderView, TMPulledViewStatusReleaseToLoad);
    else if (header == TMPulledViewStatusReleaseToLoad && y > th)
        setStatusOf(pulledHeaderView, TMPulledViewStatusNormal);

    // For content of 1000 in bounds of 400 with no bottom inset, the footer arms at 600 + 50 =
    // 650. Content of 300 would give -100, so the maximum with 0 keeps the threshold at 50 and a
    // short table still needs a real pull.
    const double tf = std::max(scrollView->contentSize().height - scrollView->bounds().size.height, 0.0) +
                      scrollView->contentInset().bottom + pulledFooterHeight;
    const int32_t footer = statusOf(pulledFooterView);
    if (footer == TMPulledViewStatusNormal && y >= tf)
        setStatusOf(pulledFooterView, TMPulledViewStatusReleaseToLoad);
    else if (footer == TMPulledViewStatusReleaseToLoad && y < tf)
        setStatusOf(pulledFooterView, TMPulledViewStatusNormal);
}

void TMPullableTableView::refreshScrollViewDidEndDraggingWillDecelerate(UIScrollView*, bool) {
    if (pulledStatus_ != TMPullableTableStatusNormal) return;
    if (statusOf(pulledHeaderView) == TMPulledViewStatusReleaseToLoad) setPulledStatus(TMPullableTableStatusPulledDown);
    if (statusOf(pulledFooterView) == TMPulledViewStatusReleaseToLoad) setPulledStatus(TMPullableTableStatusPulledUp);
}
