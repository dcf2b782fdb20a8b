/*
 * Shows one image view per page record side by side in a paging scroll view, and derives the
 * current page from the scroll offset. Timer turns, calls to scrollToPage and drags by the user
 * all just move that offset; scrollViewDidScroll then updates currentPage_ and tells the delegate.
 * The repeating timer is dropped while a finger drags, and autoScrolling_ remembers whether to
 * start it again afterwards.
 */
#include "platform/uikit/ImageCarousel.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/NSTimer.h"
#include "platform/foundation/WeakBind.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIGestureRecognizer.h"
#include "platform/uikit/UIImageView.h"

namespace yv {

// The scroll view's delegate and the tap's target need a shared_ptr to the carousel, which does
// not exist yet inside the constructor, so they are connected here.
std::shared_ptr<ImageCarousel> ImageCarousel::create(const CGRect& frame) {
    auto carousel = std::make_shared<ImageCarousel>(frame);
    carousel->scrollView_->setDelegate(carousel);
    carousel->scrollView_->addGestureRecognizer(
        std::make_shared<UITapGestureRecognizer>(carousel, &ImageCarousel::pageTapped));
    return carousel;
}

ImageCarousel::ImageCarousel(const CGRect& frame) : UIView(frame) {
    scrollView_ = std::make_shared<UIScrollView>(bounds());
    scrollView_->pagingEnabled = true;
    scrollView_->showsHorizontalScrollIndicator = false;
    scrollView_->showsVerticalScrollIndicator = false;
    scrollView_->scrollsToTop = false;
    scrollView_->setBackgroundColor(UIColor::clearColor());
    addSubview(scrollView_);
}

ImageCarousel::~ImageCarousel() {
    if (timer_) timer_->invalidate();
}

void ImageCarousel::setPagingEnabled(bool paging) { scrollView_->pagingEnabled = paging; }

// remotePictureLoader is consulted only here, so it has to be set before the pages are; setting it
// later loads nothing for pages already made.
void ImageCarousel::setPages(std::vector<ImageCarouselPage> pages) {
    for (auto& view : pageViews_) view->removeFromSuperview();
    pageViews_.clear();
    pages_ = std::move(pages);
    for (const auto& page : pages_) {
        auto view = std::make_shared<UIImageView>();
        view->setContentMode(UIViewContentMode::ScaleAspectFill);
        view->setClipsToBounds(true);
        if (page.local)
            view->setImage(UIImage::imageNamed(page.picture));
        else if (remotePictureLoader)
            remotePictureLoader(*view, page.picture);
        scrollView_->addSubview(view);
        pageViews_.push_back(view);
    }
    // Reset before the offset moves, so that a scroll callback at offset 0 finds the page
    // unchanged and tells the delegate nothing.
    currentPage_ = 0;
    layoutPages();
    scrollView_->setContentOffset(CGPointMake(0, 0));
}

void ImageCarousel::layoutSubviews() {
    UIView::layoutSubviews();
    layoutPages();
}

void ImageCarousel::layoutPages() {
    // At a width of 320, three pages start at x 0, 320 and 640 and the content is 960 wide.
    const CGSize size = bounds().size;
    scrollView_->setFrame(CGRectMake(0, 0, size.width, size.height));
    for (size_t i = 0; i < pageViews_.size(); ++i)
        pageViews_[i]->setFrame(CGRectMake(size.width * static_cast<double>(i), 0, size.width, size.height));
    scrollView_->setContentSize(CGSizeMake(size.width * static_cast<double>(pageViews_.size()), size.height));
}

void ImageCarousel::scrollToPage(int64_t page, bool animated) {
    if (page < 0 || page >= static_cast<int64_t>(pages_.size())) return;
    scrollView_->setContentOffset(CGPointMake(bounds().size.width * static_cast<double>(page), 0), animated);
}

void ImageCarousel::scrollViewDidScroll(UIScrollView* scrollView) {
    const double width = bounds().size.width;
    if (!scrollView || width <= 0 || pages_.empty()) return;
    // Rounds to the nearest page: at a width of 320, offset 150 gives floor(0.97) = 0 and offset
    // 170 gives floor(1.03) = 1.
    auto page = static_cast<int64_t>(std::floor(scrollView->contentOffset().x / width + 0.5));
    // An offset pulled past either end would give page -1 or one past the last. The check for
    // empty pages above keeps the upper bound from falling below 0.
    page = std::clamp<int64_t>(page, 0, static_cast<int64_t>(pages_.size()) - 1);
    if (page == currentPage_) return;
    currentPage_ = page;
    if (auto d = delegate.lock()) d->imageCarouselDidChangePage(this, page);
}

// ---- automatic paging ----

void ImageCarousel::startAutoScroll() {
    autoScrolling_ = true;
    scheduleNextTurn();
}

void ImageCarousel::stopAutoScroll() {
    autoScrolling_ = false;
    if (timer_) timer_->invalidate();
    timer_ = nullptr;
}

void ImageCarousel::scheduleNextTurn() {
    // Without this a second start would leave two timers turning the pages.
    if (timer_) timer_->invalidate();
    timer_ = NSTimer::scheduledTimerWithTimeInterval(kInterval, true, yv::weakBind(this, &ImageCarousel::turnPage));
}

void ImageCarousel::turnPage() {
    if (pages_.size() < 2 || scrollView_->isDragging()) return;
    // Of three pages, page 2 leads to (2 + 1) % 3 = 0. currentPage_ is left to the scroll
    // callback.
    scrollToPage((currentPage_ + 1) % static_cast<int64_t>(pages_.size()), true);
}

void ImageCarousel::scrollViewWillBeginDragging(UIScrollView*) {
    // Held while the finger is down; the count starts again when it lifts.
    if (timer_) timer_->invalidate();
    timer_ = nullptr;
}

void ImageCarousel::scrollViewDidEndDraggingWillDecelerate(UIScrollView*, bool) {
    if (autoScrolling_) scheduleNextTurn();
}

// ---- taps ----

void ImageCarousel::pageTapped() {
    if (currentPage_ < 0 || currentPage_ >= static_cast<int64_t>(pages_.size())) return;
    // A copy, because the delegate may call setPages while it handles the tap, which would destroy
    // the stored record.
    const ImageCarouselPage page = pages_[static_cast<size_t>(currentPage_)];
    if (auto d = delegate.lock()) d->imageCarouselDidTapPage(this, page);
}

void ImageCarousel::appendDumpAttributes(std::string& line) const {
    line += " pages=" + std::to_string(pages_.size()) + " page=" + std::to_string(currentPage_);
}

}  // namespace yv
