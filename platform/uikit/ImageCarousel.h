#pragma once
// A banner carousel: pages of pictures side by side in a horizontally paging scroll view. The
// owner gives the page records (a picture, a title, whether the picture is a local resource, a
// tag) and hears of a tap on a page (with that page's record) and of every change of the page
// shown (with its index). Automatic paging, once started, turns to the next page every
// kInterval seconds of the run loop's clock and wraps from the last page back to the first; a
// drag by the user holds it until the drag ends, and the count starts again from there.
//
// A local picture is a bundle resource (UIImage::imageNamed). A picture that is not local is an
// address: the carousel hands its page's image view to `remotePictureLoader` when the owner gave
// one, and otherwise shows the page's plain background (the placeholder). The delegate is held
// weakly. Made with create() (the carousel is its scroll view's delegate and its tap's target).
// Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/UIView.h"

class NSTimer;
class UIImageView;
class UITapGestureRecognizer;

namespace yv {

class ImageCarousel;

struct ImageCarouselPage {
    std::string picture;
    std::string title;
    bool local = true;
    std::string tag;
};

// Both operations are optional.
class ImageCarouselDelegate {
public:
    virtual ~ImageCarouselDelegate() = default;
    virtual void imageCarouselDidTapPage(ImageCarousel* carousel, const ImageCarouselPage& page) {}
    virtual void imageCarouselDidChangePage(ImageCarousel* carousel, int64_t page) {}
};

class ImageCarousel : public UIView, public UIScrollViewDelegate {
public:
    static constexpr double kInterval = 3;

    static std::shared_ptr<ImageCarousel> create(const CGRect& frame);
    explicit ImageCarousel(const CGRect& frame);
    ~ImageCarousel() override;

    std::weak_ptr<ImageCarouselDelegate> delegate;
    std::function<void(UIImageView& pageView, const std::string& address)> remotePictureLoader;

    // Replaces the pages and lays them out at once, on the first page.
    void setPages(std::vector<ImageCarouselPage> pages);
    const std::vector<ImageCarouselPage>& pages() const { return pages_; }
    const std::vector<std::shared_ptr<UIImageView>>& pageViews() const { return pageViews_; }
    std::shared_ptr<UIScrollView> scrollView() const { return scrollView_; }
    void setPagingEnabled(bool paging);

    // The page most of the view shows.
    int64_t currentPage() const { return currentPage_; }
    // Out-of-range pages are ignored.
    void scrollToPage(int64_t page, bool animated);

    void startAutoScroll();
    void stopAutoScroll();
    bool isAutoScrolling() const { return autoScrolling_; }

    void scrollViewDidScroll(UIScrollView* scrollView) override;
    void scrollViewWillBeginDragging(UIScrollView* scrollView) override;
    void scrollViewDidEndDraggingWillDecelerate(UIScrollView* scrollView, bool decelerate) override;

    void layoutSubviews() override;
    void appendDumpAttributes(std::string& line) const override;

private:
    void layoutPages();
    void scheduleNextTurn();
    void turnPage();
    void pageTapped();

    std::shared_ptr<UIScrollView> scrollView_;
    std::vector<ImageCarouselPage> pages_;
    std::vector<std::shared_ptr<UIImageView>> pageViews_;
    std::shared_ptr<NSTimer> timer_;
    int64_t currentPage_ = 0;
    bool autoScrolling_ = false;
};

}  // namespace yv
