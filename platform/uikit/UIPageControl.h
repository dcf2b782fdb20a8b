#pragma once
// Page dots: one dot per page, 7 points wide and 16 points apart, the current page's dot in
// its own colour. A tap left of the middle goes back a page, right of it goes on a page, and
// sends UIControlEventValueChanged. With hidesForSinglePage one page shows no dot.
#include "platform/uikit/UIControl.h"

class UIPageControl : public UIControl {
public:
    UIPageControl();
    explicit UIPageControl(const CGRect& frame);

    int64_t numberOfPages() const { return numberOfPages_; }
    void setNumberOfPages(int64_t n);
    int64_t currentPage() const { return currentPage_; }
    // Clamped to the pages.
    void setCurrentPage(int64_t page);
    bool hidesForSinglePage = false;
    // When set, a tap changes currentPage but the dots wait for updateCurrentPageDisplay.
    bool defersCurrentPageDisplay = false;
    void updateCurrentPageDisplay();
    UIColorRef pageIndicatorTintColor;         // null: white at 20 %
    UIColorRef currentPageIndicatorTintColor;  // null: white
    CGSize sizeForNumberOfPages(int64_t pageCount) const;

    CGSize sizeThatFits(CGSize size) override;
    void endTrackingWithTouch(UITouch* touch, UIEvent* event) override;
    void drawRect(const CGRect& rect) override;
    void appendDumpAttributes(std::string& line) const override;

private:
    int64_t numberOfPages_ = 0;
    int64_t currentPage_ = 0;
    int64_t displayedPage_ = 0;
};
