/*
 * Drives the load-more footer as a small state machine fed by the owning list's scroll callbacks.
 * A drag that ends past the content asks the delegate for the next page and enters the loading
 * state; the list must then report the end of the load to bring the footer back to normal. Insets
 * go through applyInset, which lets the delegate take them over. The static text form has no
 * spinner, and judgeStatic shuts off the scroll and load callbacks.
 */
#include "Yovenaiphone/widgets/PTRRefreshTableFooterView.h"

#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "platform/graphics/UIFont.h"
#include "platform/uikit/UIScrollView.h"

// The number in each pair is the spinner style that the constructor reads: 2 gives the gray
// spinner, 1 the white one. Style 3 has no case of its own and falls to the default.
PTRRefreshTableFooterView::Look PTRRefreshTableFooterView::lookForStyle(int64_t style) {
    switch (style) {
        case 0:
            return {UIColor::blackColor(), 2};
        case 1:
            return {UIColor::blueColor(), 2};
        case 2:
            return {UIColor::grayColor(), 2};
        default:
            return {UIColor::whiteColor(), 1};
    }
}

PTRRefreshTableFooterView::PTRRefreshTableFooterView(const CGRect& frame, double userHeaderHeight, int64_t style)
    : PTRRefreshTableFooterView(frame, lookForStyle(style), userHeaderHeight) {
    judgeStatic = false;
}

PTRRefreshTableFooterView::PTRRefreshTableFooterView(const CGRect& frame, double userHeaderHeight)
    : PTRRefreshTableFooterView(frame, userHeaderHeight, 3) {}

// Passes 0 as the indicator style, which gives a white spinner because only 2 selects gray.
PTRRefreshTableFooterView::PTRRefreshTableFooterView(const CGRect& frame, const std::string& /*arrowImageName*/,
                                                     UIColorRef textColor, double userHeaderHeight)
    : PTRRefreshTableFooterView(frame, Look{std::move(textColor), 0}, userHeaderHeight) {}

PTRRefreshTableFooterView::PTRRefreshTableFooterView(const CGRect& frame, const Look& look, double u)
    : UIView(frame), userHeaderHeight_(u), indicatorStyle_(look.indicatorStyle) {
    setBackgroundColor(UIColor::clearColor());
    setAutoresizingMask(UIViewAutoresizingFlexibleWidth);

    statusLabel_ = std::make_shared<UILabel>(CGRectMake(150, 10, 150, 20));
    statusLabel_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    statusLabel_->setFont(UIFont::boldSystemFontOfSize(13));
    statusLabel_->setTextColor(look.textColor);
    statusLabel_->setShadowColor(UIColor::colorWithWhite(0.9, 1));
    statusLabel_->setShadowOffset(CGSizeMake(0, 1));
    statusLabel_->setBackgroundColor(UIColor::clearColor());
    statusLabel_->setTextAlignment(NSTextAlignment::Left);
    addSubview(statusLabel_);

    // Styles 1 and 2 are the platform's white and gray spinners; any other value is white.
    auto spinnerStyle = indicatorStyle_ == 2 ? UIActivityIndicatorViewStyle::Gray : UIActivityIndicatorViewStyle::White;
    activityView_ = std::make_shared<UIActivityIndicatorView>(spinnerStyle);
    activityView_->setFrame(CGRectMake(120, 10, 20, 20));
    addSubview(activityView_);

    // Has to come after the label is created, since setState writes to it without a null check.
    setState(PTRRefreshNormal);
}

PTRRefreshTableFooterView::PTRRefreshTableFooterView(const CGRect& frame, double userHeaderHeight,
                                                     const std::string& content)
    : PTRRefreshTableFooterView(frame, colorFromHexString("#999999"), userHeaderHeight, content) {}

// Leaves activityView_ null, which is why the state setters test it before use. It also leaves
// judgeStatic false, so the owner sets that flag when the footer must ignore scrolling.
PTRRefreshTableFooterView::PTRRefreshTableFooterView(const CGRect& frame, UIColorRef textColor, double u,
                                                     const std::string& content)
    : UIView(frame), userHeaderHeight_(u) {
    statusLabel_ = std::make_shared<UILabel>(CGRectMake(0, 10, 320, 20));
    statusLabel_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    statusLabel_->setFont(UIFont::boldSystemFontOfSize(13));
    statusLabel_->setTextColor(textColor);
    statusLabel_->setBackgroundColor(UIColor::clearColor());
    statusLabel_->setTextAlignment(NSTextAlignment::Center);
    addSubview(statusLabel_);
    setStateWithContent(content);
}

void PTRRefreshTableFooterView::setStateWithContent(const std::string& content) {
    statusLabel_->setText(content);
    if (activityView_) activityView_->stopAnimating();
    state_ = PTRRefreshNormal;
}

void PTRRefreshTableFooterView::setState(PTRRefreshState state) {
    switch (state) {
        case PTRRefreshPulling:
            statusLabel_->setText("");
            break;
        case PTRRefreshNormal:
            statusLabel_->setText("");
            if (activityView_) activityView_->stopAnimating();
            break;
        case PTRRefreshLoading:
            statusLabel_->setText("加载中...");
            if (activityView_) activityView_->startAnimating();
            break;
        default:
            break;
    }
    state_ = state;
}

bool PTRRefreshTableFooterView::delegateIsLoading() {
    auto d = delegate();
    return d && d->ptrRefreshTableDataSourceIsLoading(this);
}

void PTRRefreshTableFooterView::applyInset(UIScrollView* scrollView, const UIEdgeInsets& inset) {
    auto d = delegate();
    // A delegate that has gone away makes the cast yield null, so the inset then goes straight to
    // the scroll view. Holding d keeps the target alive during the call.
    if (auto* target = dynamic_cast<PTRRefreshPullContentInsetTarget*>(d.get())) {
        target->setPullContentInset(NSStringFromUIEdgeInsets(inset));
        return;
    }
    if (scrollView) scrollView->setContentInset(inset);
}

void PTRRefreshTableFooterView::ptrRefreshScrollViewDidScroll(UIScrollView* scrollView) {
    if (judgeStatic || !scrollView) return;
    // Holds a strong reference for the rest of the call, because the delegate called below could
    // release the footer.
    auto keep = self<PTRRefreshTableFooterView>();
    const double y = scrollView->contentOffset().y;
    const double bottom = y + scrollView->frame().size.height;
    const double content = scrollView->contentSize().height;
    if (state_ == PTRRefreshLoading) {
        // The inset is written again on each scroll callback while loading, keeping room for the
        // footer below the last row.
        applyInset(scrollView, UIEdgeInsetsMake(userHeaderHeight_, 0, kFooterBand, 0));
        return;
    }
    // Movement after the finger has lifted changes no state. Pulling and normal both show an empty
    // text, and the decision to load is made in ptrRefreshScrollViewDidEndDragging from the
    // offsets, not from state_.
    if (!scrollView->isDragging()) return;
    const bool loading = delegateIsLoading();
    if (state_ == PTRRefreshPulling && bottom < content + kFooterBand && y > -kFooterBand && !loading) {
        setState(PTRRefreshNormal);
    } else if (state_ == PTRRefreshNormal && bottom > content && !loading) {
        setState(PTRRefreshPulling);
    }
}

void PTRRefreshTableFooterView::ptrRefreshScrollViewDidEndDragging(UIScrollView* scrollView) {
    if (judgeStatic || !scrollView) return;
    auto keep = self<PTRRefreshTableFooterView>();
    const double y = scrollView->contentOffset().y;
    const double bottom = y + scrollView->frame().size.height;
    const double content = scrollView->contentSize().height;
    // With content 1000 high in a view of 480, an offset of 521 puts the bottom at 1001 and loads,
    // while 520 does not. Content shorter than the view passes the first test even at offset 0;
    // the limit on y then keeps a pull down to -40 or beyond, which is meant for the header, from
    // loading the next page too.
    if (bottom > content && !delegateIsLoading() && y > -kFooterBand) {
        if (auto d = delegate()) d->ptrRefreshTableDidTriggerRefresh(PTRRefreshFooter);
        setState(PTRRefreshLoading);
        const double u = userHeaderHeight_;
        // The block captures locals by reference, so it has to run before this method returns, as
        // UIKit animation blocks do.
        UIView::animateWithDuration(0.2, [&] { applyInset(scrollView, UIEdgeInsetsMake(u, 0, kFooterBand, 0)); });
    }
}

void PTRRefreshTableFooterView::ptrRefreshScrollViewDataSourceDidFinishedLoading(UIScrollView* scrollView) {
    if (judgeStatic) return;
    auto keep = self<PTRRefreshTableFooterView>();
    const double u = userHeaderHeight_;
    // The bottom band stays after loading, so the footer keeps its room for the next page. A null
    // scroll view is allowed here, as applyInset checks for it.
    UIView::animateWithDuration(0.3, [&] { applyInset(scrollView, UIEdgeInsetsMake(u, 0, kFooterBand, 0)); });
    setState(PTRRefreshNormal);
}
