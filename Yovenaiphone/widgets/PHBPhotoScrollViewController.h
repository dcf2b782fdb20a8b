#pragma once
// The photo browser: a horizontally paging strip of zoomable pages (PHBPhotoView) with a
// page-dot indicator, fed by a data source that it keeps for its whole life.
//
// Full-screen mode (initWithDataSourceAndStartWithPhotoAtIndex): the status bar is hidden and a
// single tap on a page removes the browser's view (the status bar comes back). Embedded mode
// (initNonFullScreenWithDataSourceAndStartIndex, the picked-picture gallery): the status bar
// stays and taps close nothing.
//
// Geometry (W × H the base rectangle: the screen in full-screen mode, the browser's view in
// embedded mode): the strip is the base widened by 20 on each side; page i sits at
// (i × strip width + 20, 0, strip width − 40, strip height); the content is max(count, 1) strip
// widths wide and half the strip high, so it never scrolls vertically; the dots lie at
// (0, view height − 50, 320, 20), 44 higher in embedded mode, and take no touches.
//
// Only the current page and its two neighbours exist as views. viewWillAppear loads the start
// page (it must run before the first display). After a rotation every page keeps its picture
// centred and its zoom limits run from the fit scale to PHBPhotoView::kMaximumZoomScale.
// Main thread only.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/UIViewController.h"

class PHBPhotoBrowserDataSource;
class PHBPhotoView;
class UIPageControl;

class PHBPhotoScrollViewController : public UIViewController, public UIScrollViewDelegate {
public:
    static constexpr double kPageGap = 20;

    // initWithDataSource:andStartWithPhotoAtIndex:
    static std::shared_ptr<PHBPhotoScrollViewController> initWithDataSourceAndStartWithPhotoAtIndex(
        std::shared_ptr<PHBPhotoBrowserDataSource> dataSource, uint64_t startIndex);
    // initNonFullScreenWithDataSource:andStartIndex:
    static std::shared_ptr<PHBPhotoScrollViewController> initNonFullScreenWithDataSourceAndStartIndex(
        std::shared_ptr<PHBPhotoBrowserDataSource> dataSource, uint64_t startIndex);

    PHBPhotoScrollViewController(std::shared_ptr<PHBPhotoBrowserDataSource> dataSource, uint64_t startIndex);

    bool fullScreen = true;
    int64_t statusBarStyle = 0;    // stored only
    bool statusbarHidden = false;  // stored only
    bool isStatusbarHidden() const { return statusbarHidden; }
    int64_t currentIndex() const { return currentIndex_; }
    int64_t photoCount() const { return photoCount_; }

    // After the data source changed its pictures: every page goes, the page table is rebuilt
    // for the new count, the dots and the content size follow. Set the current index next.
    void reloadImageViews();
    // Makes page i current: loads i, i + 1, i − 1 and unloads i + 2, i − 2.
    void setCurrentIndex(int64_t index);
    // Shows page i without animation.
    void scrollToIndex(int64_t index);
    // Full-screen mode: toggleChrome; embedded: nothing.
    void toggleChromeDisplay();
    // Shows the status bar and removes the browser's view (closing a full-screen browser).
    void toggleChrome(bool hide);

    // Rotation (sent by whoever turns the screen; the platform here stays upright).
    bool shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation) const { return true; }
    void willRotateToInterfaceOrientation(UIInterfaceOrientation orientation, double duration);
    void willAnimateRotationToInterfaceOrientation(UIInterfaceOrientation orientation, double duration);

    // The views (tests).
    std::shared_ptr<UIScrollView> pagingScrollView() const { return pagingScrollView_; }
    std::shared_ptr<UIPageControl> pageControl() const { return pageControl_; }
    // The loaded page of an index, or null.
    std::shared_ptr<PHBPhotoView> pageAtIndex(int64_t index) const;
    const std::shared_ptr<PHBPhotoBrowserDataSource>& dataSource() const { return dataSource_; }

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    // UIScrollViewDelegate (the strip)
    void scrollViewDidScroll(UIScrollView* scrollView) override;

private:
    CGRect frameForPagingScrollView() const;
    CGRect frameForPageAtIndex(int64_t index) const;
    CGSize contentSizeForPagingScrollView() const;
    void loadPage(int64_t index);
    void unloadPage(int64_t index);
    void applyContentSize();

    std::shared_ptr<PHBPhotoBrowserDataSource> dataSource_;
    std::shared_ptr<UIScrollView> pagingScrollView_;
    std::shared_ptr<UIPageControl> pageControl_;
    uint64_t startIndex_ = 0;
    int64_t currentIndex_ = 0;
    int64_t photoCount_ = 0;
    std::vector<std::shared_ptr<PHBPhotoView>> pages_;  // null: not loaded
    int32_t firstVisiblePageIndexBeforeRotation_ = 0;
    double percentScrolledIntoFirstVisiblePage_ = 0;
};
