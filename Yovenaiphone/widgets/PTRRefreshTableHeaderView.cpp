/*
 * Runs the pull-to-refresh header as a state machine fed by the owning list. Dragging switches
 * between normal and pulling; a release far enough down asks the delegate to reload, enters
 * loading and holds the header open with a larger top inset. The list must report the end of the
 * load, which closes the gap, restores the normal state and renews the last-update text. setState
 * alone changes the arrow, the indicator and the status text, while applyInset either hands insets
 * to the delegate or sets them on the scroll view.
 */
#include "Yovenaiphone/widgets/PTRRefreshTableHeaderView.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIScrollView.h"

namespace {
// Takes components from 0 to 255 and scales them to 0 to 1, so 118 becomes about 0.463.
UIColorRef rgb(double r, double g, double b) { return UIColor::colorWithRed(r / 255.0, g / 255.0, b / 255.0, 1); }
}  // namespace

PTRRefreshTableHeaderView::Look PTRRefreshTableHeaderView::lookForStyle(int64_t style) {
    switch (style) {
        case 0:
            return {"blackArrow.png", UIColor::blackColor(), 2};
        case 1:
            return {"blueArrow.png", rgb(118, 141, 176), 2};
        case 2:
        case 4:
            return {"smallArrowGray.png", UIColor::grayColor(), 2};
        case 5:
            return {"smallArrowWhite.png", UIColor::whiteColor(), 1};
        default:
            return {"whiteArrow.png", UIColor::whiteColor(), 1};
    }
}

PTRRefreshTableHeaderView::PTRRefreshTableHeaderView(const CGRect& frame, double userHeaderHeight, int64_t style)
    : PTRRefreshTableHeaderView(frame, lookForStyle(style), userHeaderHeight) {}

PTRRefreshTableHeaderView::PTRRefreshTableHeaderView(const CGRect& frame, double userHeaderHeight)
    : PTRRefreshTableHeaderView(frame, userHeaderHeight, 3) {}

// Passes 0 as the indicator style, a value that lookForStyle does not produce.
PTRRefreshTableHeaderView::PTRRefreshTableHeaderView(const CGRect& frame, const std::string& arrowImageName,
                                                     UIColorRef textColor, double userHeaderHeight)
    : PTRRefreshTableHeaderView(frame, Look{arrowImageName, std::move(textColor), 0}, userHeaderHeight) {}

PTRRefreshTableHeaderView::PTRRefreshTableHeaderView(const CGRect& frame, const Look& look, double u)
    : UIView(frame), userHeaderHeight_(u), indicatorStyle_(look.indicatorStyle) {
    const double H = frame.size.height;
    const double W = frame.size.width;
    setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    setBackgroundColor(rgb(226, 231, 237));

    // Parts are placed upward from the bottom edge, which touches the list's content. With H = 480
    // and u = 44 the status label starts at 398. The rest frames are kept for placeParts and use
    // the u given here; a later setUserHeaderHeight moves the thresholds and insets but not these
    // places.
    statusRest_ = CGRectMake(120, H - 38 - u, W, 20);
    statusLabel_ = std::make_shared<UILabel>(statusRest_);
    statusLabel_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    statusLabel_->setFont(UIFont::boldSystemFontOfSize(14));
    statusLabel_->setTextColor(look.textColor);
    statusLabel_->setBackgroundColor(UIColor::clearColor());
    statusLabel_->setTextAlignment(NSTextAlignment::Left);
    addSubview(statusLabel_);

    lastUpdatedRest_ = CGRectMake(120, H - 20 - u, W, 20);
    lastUpdatedLabel_ = std::make_shared<UILabel>(lastUpdatedRest_);
    lastUpdatedLabel_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    lastUpdatedLabel_->setFont(UIFont::systemFontOfSize(13));
    lastUpdatedLabel_->setTextColor(look.textColor);
    lastUpdatedLabel_->setBackgroundColor(UIColor::clearColor());
    lastUpdatedLabel_->setTextAlignment(NSTextAlignment::Left);
    addSubview(lastUpdatedLabel_);

    arrowImage_ = CALayer::layer();
    // Shares its left edge with the indicator, so setState hides the arrow while loading.
    arrowImage_->setFrame(CGRectMake(80, H - 36 - u, 12, 20));
    arrowImage_->contentsGravity = kCAGravityResizeAspect;
    arrowImage_->setContents(UIImage::imageNamed(look.arrowImageName));
    arrowImage_->contentsScale = UIScreen::mainScreen()->scale();
    arrowImage_->name = "arrow";
    layer()->addSublayer(arrowImage_);

    indicatorRest_ = CGRectMake(80, H - 33 - u, 30, 30);
    activityView_ = std::make_shared<YVRefreshIndicator>(indicatorRest_, indicatorStyle_);
    activityView_->setBackgroundColor(UIColor::clearColor());
    addSubview(activityView_);

    // Has to come last, because entering the normal state touches the labels, the arrow and the
    // indicator.
    setState(PTRRefreshNormal);
}

void PTRRefreshTableHeaderView::refreshLastUpdatedDate() {
    auto d = delegate();
    auto* source = dynamic_cast<PTRRefreshTableLastUpdatedSource*>(d.get());
    // A missing delegate and one that does not implement the optional interface end here alike,
    // with no text and nothing stored.
    if (!source) {
        lastUpdatedLabel_->setText("");
        return;
    }
    std::optional<NSDate> date = source->ptrRefreshTableDataSourceLastUpdated(this);
    std::string when = "从未";
    if (date) when = yv::DateFormatter::shared("MM-dd HH:mm")->format(*date);
    lastUpdatedLabel_->setText("上次更新: " + when);
    auto& defaults = NSUserDefaults::standardUserDefaults();
    // Stores the present moment, not the date just shown, under a key that all lists share.
    defaults.setDate(NSDateNow(), kPTRRefreshTableViewLastRefreshKey);
    defaults.synchronize();
}

void PTRRefreshTableHeaderView::turnArrow(double fromAngle, double toAngle) {
    auto turn = CABasicAnimation::animationWithKeyPath("transform.rotation.z");
    turn->fromValue = fromAngle;
    turn->toValue = toAngle;
    turn->duration = kArrowFlipDuration;
    arrowImage_->addAnimation(turn, "flip");
    // The animation alters only what is drawn while it runs. Without setting the layer's own
    // transform, the arrow would jump back to its old angle at the end.
    arrowImage_->setTransform(CATransform3DMakeRotation(toAngle, 0, 0, 1));
}

void PTRRefreshTableHeaderView::placeParts(double lift) {
    // Only the vertical place changes: widths follow the header's own (flexible width).
    auto place = [lift](UIView& v, const CGRect& rest) {
        CGRect f = v.frame();
        // Counts from the rest place, not the current one, so repeated calls do not add up. With a
        // rest y of 398, a lift of 9 gives 389 and a lift of 0 gives 398 again.
        f.origin.y = rest.origin.y - lift;
        v.setFrame(f);
    };
    place(*activityView_, indicatorRest_);
    place(*statusLabel_, statusRest_);
    place(*lastUpdatedLabel_, lastUpdatedRest_);
}

void PTRRefreshTableHeaderView::setState(PTRRefreshState state) {
    switch (state) {
        case PTRRefreshPulling:
            statusLabel_->setText("松开即可刷新...");
            turnArrow(M_PI, 0);
            lastUpdatedLabel_->setHidden(true);
            break;
        case PTRRefreshNormal:
            // Relies on state_ still holding the previous state, so it is assigned only at the end
            // of the method. The turn back is animated only when leaving pulling; coming from
            // loading, the arrow is simply set to its turned angle below.
            if (state_ == PTRRefreshPulling) turnArrow(0, M_PI);
            statusLabel_->setText("下拉可以刷新...");
            activityView_->stopAnimating();
            placeParts(0);
            arrowImage_->setHidden(false);
            arrowImage_->setTransform(CATransform3DMakeRotation(M_PI, 0, 0, 1));
            lastUpdatedLabel_->setHidden(true);
            break;
        case PTRRefreshLoading:
            statusLabel_->setText("加载中...");
            activityView_->startAnimating();
            // Moves the labels and the indicator up by 9 while the last-update line is visible;
            // the normal state puts them back.
            placeParts(9);
            arrowImage_->removeAnimationForKey("flip");
            arrowImage_->setHidden(true);
            lastUpdatedLabel_->setHidden(false);
            break;
        default:
            break;
    }
    state_ = state;
}

bool PTRRefreshTableHeaderView::delegateIsLoading() {
    auto d = delegate();
    return d && d->ptrRefreshTableDataSourceIsLoading(this);
}

// The whole inset is replaced each time. The bottom value of 40 that callers pass equals the
// footer's kFooterBand, so the header's writes do not take away the footer's room.
void PTRRefreshTableHeaderView::applyInset(UIScrollView* scrollView, const UIEdgeInsets& inset) {
    auto d = delegate();
    if (auto* target = dynamic_cast<PTRRefreshPullContentInsetTarget*>(d.get())) {
        target->setPullContentInset(NSStringFromUIEdgeInsets(inset));
        return;
    }
    if (scrollView) scrollView->setContentInset(inset);
}

void PTRRefreshTableHeaderView::ptrRefreshScrollViewDidScroll(UIScrollView* scrollView) {
    if (!scrollView) return;
    auto keep = self<PTRRefreshTableHeaderView>();
    const double y = scrollView->contentOffset().y;
    const double u = userHeaderHeight_;
    if (state_ == PTRRefreshLoading) {
        // The top inset follows the pull, from 0 up to u + 60. With u = 0, an offset of -30 gives
        // 30, -200 gives 60, and 50 gives 0, so the gap closes as the user scrolls up during a
        // load.
        double t = std::min(std::max(-y, 0.0), u + kPullThreshold);
        applyInset(scrollView, UIEdgeInsetsMake(t, 0, 40, 0));
        return;
    }
    if (!scrollView->isDragging()) return;
    const bool loading = delegateIsLoading();
    // With u = 44, pulling starts below -104 and returns to normal between -104 and -44. At
    // exactly -104 neither branch applies.
    if (state_ == PTRRefreshPulling && y > -kPullThreshold - u && y < -u && !loading) {
        setState(PTRRefreshNormal);
    } else if (state_ == PTRRefreshNormal && y < -kPullThreshold - u && !loading) {
        setState(PTRRefreshPulling);
    }
    // Brings a top inset left over from loading back to u during a drag; a list whose top inset is
    // 0 is left alone.
    if (scrollView->contentInset().top != 0) applyInset(scrollView, UIEdgeInsetsMake(u, 0, 40, 0));
}

void PTRRefreshTableHeaderView::ptrRefreshScrollViewDidEndDragging(UIScrollView* scrollView) {
    if (!scrollView) return;
    auto keep = self<PTRRefreshTableHeaderView>();
    const double y = scrollView->contentOffset().y;
    const double u = userHeaderHeight_;
    // Includes the threshold itself: with u = 44, a release at -104 refreshes and one at -103 does
    // not. The delegate is asked about a running load first, so a second pull does not start
    // another.
    if (y <= -kPullThreshold - u && !delegateIsLoading()) {
        if (auto d = delegate()) d->ptrRefreshTableDidTriggerRefresh(PTRRefreshHeader);
        setState(PTRRefreshLoading);
        // Keeps the header open by 60 beyond u; otherwise the list would spring back over it while
        // loading.
        UIView::animateWithDuration(0.2,
                                    [&] { applyInset(scrollView, UIEdgeInsetsMake(u + kPullThreshold, 0, 40, 0)); });
    }
}

void PTRRefreshTableHeaderView::ptrRefreshScrollViewDataSourceDidFinishedLoading(UIScrollView* scrollView) {
    auto keep = self<PTRRefreshTableHeaderView>();
    const double u = userHeaderHeight_;
    UIView::animateWithDuration(0.3, [&] { applyInset(scrollView, UIEdgeInsetsMake(u, 0, 40, 0)); });
    setState(PTRRefreshNormal);
    // The normal state has just hidden this label, so the new text is seen the next time the
    // header enters loading.
    refreshLastUpdatedDate();
}
