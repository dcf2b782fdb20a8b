/*
 * Builds a table with a refresh header above its rows and a footer below them, and turns scroll
 * positions into load requests. A content offset at or below minus headerHeight_ belongs to the
 * header, a higher one to the footer. A triggered pull returns through
 * ptrRefreshTableDidTriggerRefresh to beginToReloadData, which raises the loading flag in
 * pageCursor; finishReloadingData lowers it and tells one of the refresh views. Footers take
 * headerHeight_ when they are made, so createHeaderWithHeight has to come before them, and the
 * table before both.
 */
#include "Yovenaiphone/widgets/YVPullTableViewController.h"

#include <algorithm>

#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "Yovenaiphone/widgets/YVNavigationBar.h"
#include "Yovenaiphone/widgets/YVViewMakers.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/graphics/UIFont.h"
#include "platform/uikit/UILabel.h"

void YVPullTableViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    // The table is placed below the bar by hand and its insets are set in this class; an automatic
    // inset from the system would push the rows down a second time.
    automaticallyAdjustsScrollViewInsets = false;
    const double top = YVTopBarHeight();
    CGRect b = view()->bounds();
    // With bounds 568 high and a bar of 64, the table starts at 64 and is 504 high.
    initTableViewWithRect(CGRectMake(b.origin.x, top, b.size.width, b.size.height - top));
}

void YVPullTableViewController::initTableViewWithRect(const CGRect& rect) {
    tableView = std::make_shared<UITableView>(rect, bGroup ? UITableViewStyle::Grouped : UITableViewStyle::Plain);
    tableView->setDelegate(self<YVPullTableViewController>());
    tableView->setDataSource(self<YVPullTableViewController>());
    tableView->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    tableView->setBackgroundColor(UIColor::clearColor());
    view()->addSubview(tableView);
    removeEmptyCell();
}

void YVPullTableViewController::removeEmptyCell() {
    if (!tableView) return;
    auto empty = std::make_shared<UIView>();
    empty->setBackgroundColor(UIColor::clearColor());
    tableView->setTableFooterView(empty);
}

void YVPullTableViewController::createHeaderWithHeight(double height, int64_t arrowStyle) {
    headerHeight_ = height;
    // A second call replaces the header, so the old one has to leave the table first or both would
    // show.
    if (refreshHeaderView_) refreshHeaderView_->removeFromSuperview();
    CGRect b = view()->bounds();
    // The frame starts one whole view height above the content and ends at y = 0, so the header's
    // lower edge meets the top of the first row and a long pull shows no gap above it.
    refreshHeaderView_ = std::make_shared<PTRRefreshTableHeaderView>(
        CGRectMake(0, -b.size.height, b.size.width, b.size.height), height, arrowStyle);
    refreshHeaderView_->setBackgroundColor(UIColor::clearColor());
    refreshHeaderView_->setDelegate(self<YVPullTableViewController>());
    if (tableView) tableView->addSubview(refreshHeaderView_);
    refreshHeaderView_->refreshLastUpdatedDate();
}

void YVPullTableViewController::removeHeaderView() {
    if (refreshHeaderView_) refreshHeaderView_->removeFromSuperview();
    refreshHeaderView_ = nullptr;
}

// Moves the table and sets the header's look, but neither raises the loading flag nor sends a
// request; a caller that opens the header still has to start the load.
void YVPullTableViewController::setRefreshHeader(bool open, bool animate) {
    if (!tableView) return;
    auto table = tableView;
    const double h = headerHeight_;
    // The closure owns a reference to the table and copies of the numbers, so it does not depend
    // on the controller while an animation runs. The one-point rectangle at the content's origin
    // brings the top of the list back into view.
    auto move = [table, h, open] {
        table->setContentInset(UIEdgeInsetsMake(open ? h + PTRRefreshTableHeaderView::kPullThreshold : h, 0, 0, 0));
        table->scrollRectToVisible(CGRectMake(0, 0, 1, 1), false);
    };
    if (animate) {
        UIView::animateWithDuration(0.2, move);
    } else {
        move();
    }
    if (open && refreshHeaderView_) refreshHeaderView_->setState(PTRRefreshLoading);
}

// At rest the rows begin headerHeight_ below the table's top, so the visible content ends at the
// frame's height minus headerHeight_. With a frame of 504 and a header of 64, content 300 high
// puts the footer at 440, just past the visible part, and content 900 high puts it at 900.
double YVPullTableViewController::footerY() const {
    if (!tableView) return 0;
    return std::max(tableView->contentSize().height, tableView->frame().size.height - headerHeight_);
}

void YVPullTableViewController::placeNewFooter(const std::shared_ptr<PTRRefreshTableFooterView>& footer) {
    refreshFooterView_ = footer;
    footer->setDelegate(self<YVPullTableViewController>());
    if (tableView) tableView->addSubview(footer);
}

void YVPullTableViewController::setFooterViewWithArrowStyle(int64_t arrowStyle) {
    if (!tableView) return;
    const CGRect frame = CGRectMake(0, footerY(), tableView->frame().size.width, view()->bounds().size.height);
    // Reuse needs a footer that is still in a view and is of the load-more kind; one that was
    // detached is built anew.
    if (refreshFooterView_ && refreshFooterView_->superview() && !refreshFooterView_->judgeStatic) {
        refreshFooterView_->setFrame(frame);
        refreshFooterView_->judgeStatic = false;
        return;
    }
    // A static end-text footer makes way for a load-more one: more pages follow again.
    if (refreshFooterView_) refreshFooterView_->removeFromSuperview();
    placeNewFooter(std::make_shared<PTRRefreshTableFooterView>(frame, headerHeight_, arrowStyle));
}

void YVPullTableViewController::setFooterViewWithContent(const std::string& content) {
    if (!tableView) return;
    const CGRect frame = CGRectMake(0, footerY(), tableView->frame().size.width, view()->bounds().size.height);
    if (refreshFooterView_ && refreshFooterView_->superview()) {
        refreshFooterView_->setFrame(frame);
        return;
    }
    auto footer = std::make_shared<PTRRefreshTableFooterView>(frame, headerHeight_, content);
    // setFooterViewWithArrowStyle reads this mark to know that the footer must be replaced and not
    // just moved.
    footer->judgeStatic = true;
    placeNewFooter(footer);
}

void YVPullTableViewController::removeFooterView() {
    removeFooterViewNotInset();
    // Returns the table to the resting inset, dropping the extra room of an open header as well.
    // removeFooterViewNotInset is for callers that must keep the current inset.
    if (tableView) tableView->setContentInset(UIEdgeInsetsMake(headerHeight_, 0, 0, 0));
}

void YVPullTableViewController::removeFooterViewNotInset() {
    if (refreshFooterView_) refreshFooterView_->removeFromSuperview();
    refreshFooterView_ = nullptr;
}

// Records the source and raises the flag; sending the request is left to the override.
void YVPullTableViewController::beginToReloadData(int64_t refreshPos) {
    currentRefreshPos = refreshPos;
    pageCursor.setLoading(true);
}

// Only Ask lets the caller send a request. PastCap tidies up as below, and any other answer
// returns false and leaves the footer and the flag as they are.
bool YVPullTableViewController::beginPage(int64_t refreshPos, const char* endText) {
    const auto start = pageCursor.begin(refreshPos);
    if (start == yv::PageCursor::Start::PastCap) {
        // Nothing is asked, so nothing would end this pull: end it here rather than leave the
        // footer spinning with no load behind it.
        finishReloadingData();
        // The order matters: the footer must still be in place to hear that loading ended, and it
        // must be gone before the end text is set, since setFooterViewWithContent would just move
        // an existing footer and ignore the text.
        removeFooterView();
        if (endText) setFooterViewWithContent(endText);
    }
    return start == yv::PageCursor::Start::Ask;
}

void YVPullTableViewController::finishReloadingData() {
    // Lowered before the table is checked, so a screen without a table does not stay marked as
    // loading.
    pageCursor.setLoading(false);
    if (!tableView) return;
    auto table = tableView;
    if (table->contentOffset().y <= -headerHeight_) {
        if (refreshHeaderView_) refreshHeaderView_->ptrRefreshScrollViewDataSourceDidFinishedLoading(table.get());
    } else {
        if (refreshFooterView_) refreshFooterView_->ptrRefreshScrollViewDataSourceDidFinishedLoading(table.get());
    }
}

void YVPullTableViewController::ptrRefreshTableDidTriggerRefresh(int64_t refreshPos) { beginToReloadData(refreshPos); }

bool YVPullTableViewController::ptrRefreshTableDataSourceIsLoading(UIView*) { return pageCursor.isLoading(); }

std::optional<NSDate> YVPullTableViewController::ptrRefreshTableDataSourceLastUpdated(UIView*) {
    // The time is read from one key in the user defaults, so lists built on this base show the
    // same last refresh and it outlasts the screen.
    return NSUserDefaults::standardUserDefaults().dateForKey(kPTRRefreshTableViewLastRefreshKey);
}

void YVPullTableViewController::setPullContentInset(const std::string& insetText) {
    // The text has UIKit's inset form, top, left, bottom, right: "{64, 0, 0, 0}" leaves 64 points
    // above the rows.
    if (tableView) tableView->setContentInset(UIEdgeInsetsFromString(insetText));
}

// The offset is read once and the two conditions exclude each other, so one event reaches at most
// one refresh view. With a header of 64, an offset of -80 goes to the header and -10 to the
// footer.
void YVPullTableViewController::scrollViewDidScroll(UIScrollView* scrollView) {
    if (!scrollView) return;
    const double y = scrollView->contentOffset().y;
    if (refreshHeaderView_ && y <= -headerHeight_) refreshHeaderView_->ptrRefreshScrollViewDidScroll(scrollView);
    if (refreshFooterView_ && y > -headerHeight_) refreshFooterView_->ptrRefreshScrollViewDidScroll(scrollView);
}

// The header judges the pull at the moment the finger lifts, while the offset still shows how far
// the list was dragged.
void YVPullTableViewController::scrollViewDidEndDraggingWillDecelerate(UIScrollView* scrollView, bool) {
    if (!scrollView) return;
    if (refreshHeaderView_ && scrollView->contentOffset().y <= -headerHeight_)
        refreshHeaderView_->ptrRefreshScrollViewDidEndDragging(scrollView);
}

// The footer is told when the list has come to rest after a fling. An offset of 0 or less means
// the list is at its top, so that is not taken as a pull for more.
void YVPullTableViewController::scrollViewDidEndDecelerating(UIScrollView* scrollView) {
    if (!scrollView) return;
    if (refreshFooterView_ && scrollView->contentOffset().y > 0)
        refreshFooterView_->ptrRefreshScrollViewDidEndDragging(scrollView);
}

// The label is kept after its first use and only hidden or shown, so hiding it before any failure
// does nothing.
void YVPullTableViewController::showLoadFailure(bool shown) {
    if (!shown) {
        if (failureLabel) failureLabel->setHidden(true);
        return;
    }
    if (!tableView) return;
    if (!failureLabel) {
        // Where the rows would be (a footer lies below the table's height while the list is
        // empty), a third of the way down: the failure's toast shows in the middle of the screen
        // and must not be drawn over it.
        const CGRect t = tableView->bounds();
        // In a table 320 wide and 504 high the label starts at 504 / 3 - 40 = 128 and is 280 wide.
        // Its parent is the table, so it moves with the content when the user pulls down to try
        // again.
        failureLabel = yv::makeLabel({.text = kLoadFailedText,
                                      .font = UIFont::systemFontOfSize(16),
                                      .color = colorFromHexString("#555555"),
                                      .frame = CGRectMake(20, t.size.height / 3 - 40, t.size.width - 40, 60),
                                      .lines = 0,
                                      .alignment = NSTextAlignment::Center,
                                      .background = UIColor::clearColor(),
                                      .parent = tableView.get()});
    }
    failureLabel->setHidden(false);
}
