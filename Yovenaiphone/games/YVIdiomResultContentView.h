#pragma once
// The idiom chain's pages: a horizontally paged area with one YVIdiomResultListView per step,
// and red guide lines behind the current page. It tells the chain screen where the pages are
// and which idiom the user chose; the screen moves the pages when its strip moves and rebuilds
// every page after each change of the chain. Main thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Yovenaiphone/games/YVIdiomResultListView.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UIScrollView.h"

class YVIdiomListingData;

class YVIdiomResultContentViewDelegate {
public:
    virtual ~YVIdiomResultContentViewDelegate() = default;
    // x: the pages' offset in page widths.
    virtual void YVIdiomResultContentViewScrollViewDidScrollWithXWithIndexFinishScroll(float x, int32_t index,
                                                                                       bool finishScroll) = 0;
    // A candidate that was not its step's choice was tapped.
    virtual void YVIdiomResultContentViewScrollViewDidSelectedIdiomWithTextWithSectionIndexWithLineIndex(
        const std::string& text, int32_t section, int32_t line) = 0;
};

class YVIdiomResultContentView : public UIView, public YVIdiomResultListViewDelegate, public UIScrollViewDelegate {
public:
    using Chain = std::vector<std::shared_ptr<YVIdiomListingData>>;

    // initWithFrame:WithData: — builds the pages, the first one dropping its rows in.
    static std::shared_ptr<YVIdiomResultContentView> make(const CGRect& frame, const Chain& chain);
    explicit YVIdiomResultContentView(const CGRect& frame);

    std::shared_ptr<UIScrollView> scrollView;
    int32_t index = 0;
    bool dragging = false;
    Chain dataArr;
    std::vector<std::shared_ptr<UIImageView>> redLineArr;
    std::shared_ptr<UIImageView> lastRedLine;

    // Held weakly.
    void setDelegate(const std::shared_ptr<YVIdiomResultContentViewDelegate>& d) { delegate_ = d; }

    // Rebuilds every page without animation; the last page becomes the current one.
    void refreshViewWithData(const Chain& chain) { refreshViewWithDataAnimated(chain, false); }
    void refreshViewWithDataAnimated(const Chain& chain, bool animated);
    // Moves the pages to x page widths (ignored while the user drags them); guide lines fade in
    // when `finished`.
    void scrollWithContentOffSetXAnimatedFinished(float x, bool animated, bool finished);
    void finishScrollToContentOffSetX(float x);
    void showRedLines();
    void hideRedLines();
    // The pages' top: 0 on the 4-inch screen, -15 on every other.
    static double pageTop();

    void idiomResultListViewSelectedAtIndexWithTextUpdateMethod(int32_t row, const std::string& text,
                                                                bool update) override;
    void scrollViewWillBeginDragging(UIScrollView* scrollView) override;
    void scrollViewDidScroll(UIScrollView* scrollView) override;
    void scrollViewDidEndDecelerating(UIScrollView* scrollView) override;

private:
    void build();
    double pageWidth() const;
    std::weak_ptr<YVIdiomResultContentViewDelegate> delegate_;
};
