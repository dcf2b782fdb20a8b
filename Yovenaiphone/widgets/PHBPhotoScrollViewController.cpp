/*
 * Builds a paging strip of pictures and keeps page views around the current position. The strip,
 * the page table and the content size come first, in loadView and viewDidLoad; viewWillAppear then
 * picks the start page. From there scrolling drives everything: each change of offset is turned
 * into a page index, and setCurrentIndex loads and unloads around it. The page table has one slot
 * per picture, and its length must match the photo count. A rotation takes two steps, the first
 * saving the scroll position as a fraction of pages and the second applying it to the new width.
 */
#include "Yovenaiphone/widgets/PHBPhotoScrollViewController.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "Yovenaiphone/widgets/PHBPhotoBrowserBackgroundColor.h"
#include "Yovenaiphone/widgets/PHBPhotoBrowserDataSource.h"
#include "Yovenaiphone/widgets/PHBPhotoView.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UIPageControl.h"
#include "platform/uikit/UIScreen.h"

PHBPhotoScrollViewController::PHBPhotoScrollViewController(std::shared_ptr<PHBPhotoBrowserDataSource> dataSource,
                                                           uint64_t startIndex)
    : dataSource_(std::move(dataSource)), startIndex_(startIndex) {}

std::shared_ptr<PHBPhotoScrollViewController> PHBPhotoScrollViewController::initWithDataSourceAndStartWithPhotoAtIndex(
    std::shared_ptr<PHBPhotoBrowserDataSource> dataSource, uint64_t startIndex) {
    auto browser = std::make_shared<PHBPhotoScrollViewController>(std::move(dataSource), startIndex);
    browser->fullScreen = true;
    browser->statusbarHidden = true;
    UIApplication::sharedApplication()->setStatusBarHidden(true);
    browser->setHidesBottomBarWhenPushed(true);
    return browser;
}

std::shared_ptr<PHBPhotoScrollViewController>
PHBPhotoScrollViewController::initNonFullScreenWithDataSourceAndStartIndex(
    std::shared_ptr<PHBPhotoBrowserDataSource> dataSource, uint64_t startIndex) {
    // Starts as a full-screen browser and then reverses each of its settings, so the status bar
    // ends up shown.
    auto browser = initWithDataSourceAndStartWithPhotoAtIndex(std::move(dataSource), startIndex);
    browser->fullScreen = false;
    browser->statusbarHidden = false;
    UIApplication::sharedApplication()->setStatusBarHidden(false);
    browser->setHidesBottomBarWhenPushed(false);
    return browser;
}

// On a 320-point wide base the strip starts at −20 and is 360 wide, which leaves a 40-point gap
// between neighbouring pictures while paging. The view's bounds are used only in embedded mode
// once the view is loaded.
CGRect PHBPhotoScrollViewController::frameForPagingScrollView() const {
    CGRect base = fullScreen || !isViewLoaded() ? UIScreen::mainScreen()->bounds()
                                                : const_cast<PHBPhotoScrollViewController*>(this)->view()->bounds();
    base.origin.x -= kPageGap;
    base.size.width += 2 * kPageGap;
    return base;
}

CGRect PHBPhotoScrollViewController::frameForPageAtIndex(int64_t index) const {
    const CGRect strip = pagingScrollView_->bounds();
    // With a strip 360 wide, page 1 lies at x = 380 and is 320 wide. When the strip rests at
    // offset 360, the page is 20 into the strip, which cancels the strip's own −20.
    return CGRectMake(index * strip.size.width + kPageGap, 0, strip.size.width - 2 * kPageGap, strip.size.height);
}

CGSize PHBPhotoScrollViewController::contentSizeForPagingScrollView() const {
    const CGRect strip = pagingScrollView_->bounds();
    // Half the height: the strip must never scroll vertically.
    return CGSizeMake(std::max<int64_t>(photoCount_, 1) * strip.size.width, strip.size.height / 2);
}

void PHBPhotoScrollViewController::applyContentSize() {
    if (pagingScrollView_) pagingScrollView_->setContentSize(contentSizeForPagingScrollView());
}

void PHBPhotoScrollViewController::loadView() {
    UIViewController::loadView();
    auto root = view();
    pagingScrollView_ = std::make_shared<UIScrollView>(frameForPagingScrollView());
    pagingScrollView_->setDelegate(self<PHBPhotoScrollViewController>());
    auto colored = dynamic_cast<PHBPhotoBrowserBackgroundColor*>(dataSource_.get());
    UIColorRef background = colored ? colored->imageBackgroundColor() : nullptr;
    pagingScrollView_->setBackgroundColor(background ? background : UIColor::blackColor());
    pagingScrollView_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    pagingScrollView_->setAutoresizesSubviews(true);
    pagingScrollView_->pagingEnabled = true;
    pagingScrollView_->showsVerticalScrollIndicator = false;
    pagingScrollView_->showsHorizontalScrollIndicator = false;
    root->addSubview(pagingScrollView_);

    const double height = root->bounds().size.height;
    pageControl_ = std::make_shared<UIPageControl>(CGRectMake(0, fullScreen ? height - 50 : height - 50 - 44, 320, 20));
    pageControl_->setNumberOfPages(dataSource_ ? dataSource_->numberOfPhotos() : 0);
    pageControl_->setCurrentPage(static_cast<int64_t>(startIndex_));
    pageControl_->setUserInteractionEnabled(false);
    root->addSubview(pageControl_);
}

void PHBPhotoScrollViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    photoCount_ = dataSource_ ? std::max<int64_t>(dataSource_->numberOfPhotos(), 0) : 0;
    applyContentSize();
    // One empty slot per picture. loadPage and unloadPage check an index against photoCount_ and
    // then use it on this table, so the two must change together.
    pages_.assign(static_cast<size_t>(photoCount_), nullptr);
}

void PHBPhotoScrollViewController::viewWillAppear(bool animated) {
    UIViewController::viewWillAppear(animated);
    applyContentSize();
    // The index is set before the strip moves, so a scroll callback for the start page finds it
    // already current and does not load again.
    setCurrentIndex(static_cast<int64_t>(startIndex_));
    scrollToIndex(static_cast<int64_t>(startIndex_));
}

std::shared_ptr<PHBPhotoView> PHBPhotoScrollViewController::pageAtIndex(int64_t index) const {
    if (index < 0 || index >= static_cast<int64_t>(pages_.size())) return nullptr;
    return pages_[static_cast<size_t>(index)];
}

void PHBPhotoScrollViewController::reloadImageViews() {
    // The old views leave the strip before the table forgets them. currentIndex_ keeps its value,
    // and scrolling loads pages only when the index changes, so the caller has to set the index to
    // get pages back.
    for (auto& page : pages_)
        if (page) page->removeFromSuperview();
    photoCount_ = dataSource_ ? std::max<int64_t>(dataSource_->numberOfPhotos(), 0) : 0;
    pages_.assign(static_cast<size_t>(photoCount_), nullptr);
    if (pageControl_) pageControl_->setNumberOfPages(photoCount_);
    applyContentSize();
}

void PHBPhotoScrollViewController::loadPage(int64_t index) {
    if (index < 0 || index >= photoCount_ || !pagingScrollView_) return;
    auto& slot = pages_[static_cast<size_t>(index)];
    // A page that is already loaded keeps its view and picture and only loses its zoom, so a page
    // the user returns to appears unzoomed.
    if (slot) {
        slot->turnOffZoom();
        return;
    }
    auto page = PHBPhotoView::create(frameForPageAtIndex(index));
    page->scroller = self<PHBPhotoScrollViewController>();
    page->index = index;
    page->setBackgroundColor(UIColor::clearColor());
    // A source that fills pages itself takes precedence over one that returns images. With neither
    // interface the page is still added, without a picture.
    if (auto filling = dynamic_cast<PHBPhotoBrowserPageFilling*>(dataSource_.get()))
        filling->imageAtIndexPhotoView(index, page.get());
    else if (auto source = dynamic_cast<PHBPhotoBrowserImageSource*>(dataSource_.get()))
        page->setImage(source->imageAtIndex(index));
    pagingScrollView_->addSubview(page);
    slot = page;
}

void PHBPhotoScrollViewController::unloadPage(int64_t index) {
    if (index < 0 || index >= photoCount_) return;
    auto& slot = pages_[static_cast<size_t>(index)];
    if (!slot) return;
    slot->removeFromSuperview();
    slot.reset();
}

void PHBPhotoScrollViewController::setCurrentIndex(int64_t index) {
    // Holds the browser alive through the calls into the data source and the pages, even if one of
    // them drops the last outside reference.
    auto keep = self<PHBPhotoScrollViewController>();
    currentIndex_ = index;
    // Going from page 4 to page 5 finds 5 and 4 loaded, creates 6 and drops 3. At either end of
    // the strip the missing neighbours are skipped by the range checks in loadPage and unloadPage.
    loadPage(index);
    loadPage(index + 1);
    loadPage(index - 1);
    unloadPage(index + 2);
    unloadPage(index - 2);
}

void PHBPhotoScrollViewController::scrollToIndex(int64_t index) {
    if (!pagingScrollView_) return;
    const CGSize size = pagingScrollView_->bounds().size;
    pagingScrollView_->scrollRectToVisible(CGRectMake(index * size.width, 0, size.width, size.height), false);
}

void PHBPhotoScrollViewController::toggleChromeDisplay() {
    if (fullScreen) toggleChrome(true);
}

void PHBPhotoScrollViewController::toggleChrome(bool) {
    // Removing the view may release the browser's last owner, so this reference keeps it alive
    // until the method ends.
    auto keep = self<PHBPhotoScrollViewController>();
    UIApplication::sharedApplication()->setStatusBarHidden(false);
    if (isViewLoaded()) view()->removeFromSuperview();
}

void PHBPhotoScrollViewController::scrollViewDidScroll(UIScrollView* scrollView) {
    if (scrollView != pagingScrollView_.get()) return;
    const float width = static_cast<float>(scrollView->bounds().size.width);
    if (width <= 0) return;
    // The page is the one at the strip's left edge: with a width of 360, offset 359 gives page 0
    // and offset 360 gives page 1. Pulling past the left end gives −1, which the range checks
    // tolerate.
    const auto page = static_cast<int64_t>(std::floor(static_cast<float>(scrollView->contentOffset().x) / width));
    if (pageControl_) pageControl_->setCurrentPage(page);
    if (page != currentIndex_) setCurrentIndex(page);
}

void PHBPhotoScrollViewController::willRotateToInterfaceOrientation(UIInterfaceOrientation, double) {
    if (!pagingScrollView_) return;
    const double offset = pagingScrollView_->contentOffset().x;
    const double width = pagingScrollView_->bounds().size.width;
    if (width <= 0) return;
    // Offset 450 on a width of 360 is saved as page 1 and 0.25. An offset left of the first page
    // stays with page 0 and a negative fraction, so −36 is saved as 0 and −0.1.
    if (offset >= 0) {
        firstVisiblePageIndexBeforeRotation_ = static_cast<int32_t>(std::floor(offset / width));
        percentScrolledIntoFirstVisiblePage_ = (offset - width * firstVisiblePageIndexBeforeRotation_) / width;
    } else {
        firstVisiblePageIndexBeforeRotation_ = 0;
        percentScrolledIntoFirstVisiblePage_ = offset / width;
    }
}

void PHBPhotoScrollViewController::willAnimateRotationToInterfaceOrientation(UIInterfaceOrientation, double) {
    if (!pagingScrollView_) return;
    auto keep = self<PHBPhotoScrollViewController>();
    applyContentSize();
    // Loops over a copy of the list, so changes to the strip's subviews during layout cannot upset
    // the iteration.
    for (const auto& subview : std::vector<std::shared_ptr<UIView>>(pagingScrollView_->subviews())) {
        auto page = std::dynamic_pointer_cast<PHBPhotoView>(subview);
        if (!page) continue;
        auto picture = page->imageView();
        // What the page shows: the middle of its bounds in picture coordinates, and its scale
        // (0 when at the minimum, so that it stays at the minimum of the new size).
        const CGRect b = page->bounds();
        // Has to be taken before the frame changes, because the new frame alters the bounds that
        // define the middle.
        const CGPoint middle = page->convertPointToView(CGPointMake(CGRectGetMidX(b), CGRectGetMidY(b)), picture.get());
        const bool atMinimum = std::fabs(page->zoomScale() - page->minimumZoomScale) <= FLT_EPSILON;
        const double scale = atMinimum ? 0 : page->zoomScale();

        page->setFrame(frameForPageAtIndex(page->index));
        page->layoutIfNeeded();
        // The limits run from the scale that fits the picture into the page to the browser's
        // maximum, whatever the screen's scale.
        const CGSize pageSize = page->bounds().size;
        const CGSize pictureSize = picture->bounds().size;
        page->maximumZoomScale = PHBPhotoView::kMaximumZoomScale;
        // A picture without a size has no fit scale, so 1 stands in and the division by zero is
        // avoided. A 640 × 480 picture in a 320 × 480 page gives the smaller of 0.5 and 1, so it
        // fits whole.
        double minimum = 1;
        if (pictureSize.width > 0 && pictureSize.height > 0)
            minimum = std::min(pageSize.width / pictureSize.width, pageSize.height / pictureSize.height);
        // Capped at the maximum because std::clamp below needs its lower limit not to exceed its
        // upper one.
        page->minimumZoomScale = std::min(minimum, page->maximumZoomScale);
        // The scale comes before the offset, since the converted middle and the content size read
        // below depend on it.
        page->setZoomScale(std::clamp(scale, page->minimumZoomScale, page->maximumZoomScale));

        // The remembered middle back in the middle, within the content.
        const CGPoint back = page->convertPointFromView(middle, picture.get());
        // A middle that now lies at x = 400 in a page 320 wide needs an offset of 240.
        CGPoint offset = CGPointMake(back.x - pageSize.width / 2, back.y - pageSize.height / 2);
        const CGSize content = page->contentSize();
        // The inner maximum keeps the upper limit from going negative: content narrower than the
        // page gets offset 0.
        offset.x = std::clamp(offset.x, 0.0, std::max(0.0, content.width - pageSize.width));
        offset.y = std::clamp(offset.y, 0.0, std::max(0.0, content.height - pageSize.height));
        page->setContentOffset(offset);
    }
    // The saved position is scaled to the present width: page 1 and 0.25 on a strip 520 wide gives
    // offset 650.
    const double width = pagingScrollView_->bounds().size.width;
    pagingScrollView_->setContentOffset(
        CGPointMake((firstVisiblePageIndexBeforeRotation_ + percentScrolledIntoFirstVisiblePage_) * width, 0));
}
