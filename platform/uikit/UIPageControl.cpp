/*
 * Keeps a page count, a current page and a separately stored displayed page, and draws a centred
 * row of dots from the displayed one. The setters clamp and bring both pages together, while a
 * touch ending inside moves the current page by one and reports it only when it really changed.
 * With deferral on, the two can differ until updateCurrentPageDisplay or a setter joins them.
 */
#include "platform/uikit/UIPageControl.h"

#include <algorithm>

#include "platform/uikit/UIEvent.h"
#include "platform/uikit/UIGraphics.h"

namespace {
constexpr double kDot = 7, kPitch = 16;
}

UIPageControl::UIPageControl() : UIPageControl(CGRectZero) {}

UIPageControl::UIPageControl(const CGRect& frame) : UIControl(frame) { setBackgroundColor(UIColor::clearColor()); }

void UIPageControl::setNumberOfPages(int64_t n) {
    numberOfPages_ = std::max<int64_t>(0, n);
    // Clamps the old page to the new count: on page 4 of 5, a count of 3 leaves page 2.
    setCurrentPage(currentPage_);
}

void UIPageControl::setCurrentPage(int64_t page) {
    // The inner max keeps the upper bound at 0 when there are no pages, since clamp needs its low
    // bound not above its high one.
    currentPage_ = std::clamp<int64_t>(page, 0, std::max<int64_t>(0, numberOfPages_ - 1));
    displayedPage_ = currentPage_;
}

void UIPageControl::updateCurrentPageDisplay() { displayedPage_ = currentPage_; }

CGSize UIPageControl::sizeForNumberOfPages(int64_t pageCount) const {
    if (pageCount <= 0) return {0, 37};
    // Three pages give 7 + 16 * 2 = 39: the last dot has no gap after it.
    return {kDot + kPitch * static_cast<double>(pageCount - 1), 37};
}

CGSize UIPageControl::sizeThatFits(CGSize) { return sizeForNumberOfPages(numberOfPages_); }

void UIPageControl::endTrackingWithTouch(UITouch* touch, UIEvent* event) {
    if (!touch || numberOfPages_ <= 0) return;
    CGPoint p = touch->locationInView(this);
    if (!pointInside(p, event)) return;
    // Holds the control alive through the actions, which may drop its last owner.
    auto keep = self<UIPageControl>();
    int64_t next = currentPage_ + (p.x < CGRectGetMidX(bounds()) ? -1 : 1);
    next = std::clamp<int64_t>(next, 0, numberOfPages_ - 1);
    if (next == currentPage_) return;
    currentPage_ = next;
    if (!defersCurrentPageDisplay) displayedPage_ = next;
    sendActionsForControlEvents(UIControlEventValueChanged);
}

void UIPageControl::drawRect(const CGRect&) {
    yv::Canvas* ctx = UIGraphicsGetCurrentContext();
    if (!ctx || numberOfPages_ <= 0 || (hidesForSinglePage && numberOfPages_ == 1)) return;
    CGRect b = bounds();
    CGSize s = sizeForNumberOfPages(numberOfPages_);
    double x = CGRectGetMidX(b) - s.width / 2, y = CGRectGetMidY(b) - kDot / 2;
    UIColor other = pageIndicatorTintColor ? *pageIndicatorTintColor : UIColor(1, 1, 1, 0.2);
    UIColor current = currentPageIndicatorTintColor ? *currentPageIndicatorTintColor : UIColor(1, 1, 1, 1);
    for (int64_t i = 0; i < numberOfPages_; ++i)
        ctx->fillEllipse({{x + kPitch * static_cast<double>(i), y}, {kDot, kDot}},
                         i == displayedPage_ ? current : other);
}

void UIPageControl::appendDumpAttributes(std::string& line) const {
    line += " page=" + std::to_string(currentPage_) + "/" + std::to_string(numberOfPages_);
}
