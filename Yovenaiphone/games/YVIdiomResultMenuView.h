#pragma once
// The idiom chain's strip: one entry per step, left to right, each showing top to bottom the
// idiom that led to its step (the first the character the user entered, in its slot among
// four). The current step's entry is highlighted with its linking character on a red badge.
// The strip reports its own moves and the taps on its entries to the chain screen, which moves
// the pages; it follows the pages through scrollWithContentOffSetXFinishScroll. Positions are
// in steps. Main thread only.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIScrollView.h"

class YVIdiomListingData;
class YVidiomListingParamsData;

class YVIdiomResultMenuCellViewDelegate {
public:
    virtual ~YVIdiomResultMenuCellViewDelegate() = default;
    virtual void YVIdiomResultMenuCellViewClickedAtIndex(int32_t index) = 0;
};

// One entry of the strip; its tag is its step.
class YVIdiomResultMenuCellView : public UIView {
public:
    static std::shared_ptr<YVIdiomResultMenuCellView> make(const CGRect& frame);
    explicit YVIdiomResultMenuCellView(const CGRect& frame) : UIView(frame) {}

    int32_t keyWordIndex = 0;
    std::optional<std::string> text;
    std::shared_ptr<UILabel> label;
    std::shared_ptr<UIImageView> bgView;
    std::shared_ptr<UIImageView> keyWordBgView;
    std::shared_ptr<UILabel> keyWordBgLabel;
    std::shared_ptr<UIImageView> redWireView;

    void setDelegate(const std::shared_ptr<YVIdiomResultMenuCellViewDelegate>& d) { delegate_ = d; }
    // Highlighted: the key character on the badge, the rest in black. Plain: in grey.
    void setCellSelected(bool selected);

private:
    void build();
    void ButtonClicked();
    std::weak_ptr<YVIdiomResultMenuCellViewDelegate> delegate_;
};

class YVIdiomResultMenuViewDelegate {
public:
    virtual ~YVIdiomResultMenuViewDelegate() = default;
    virtual void YVIdiomResultMenuViewScrollViewScrollToXAnimatedFinished(float x, bool animated, bool finished) = 0;
};

class YVIdiomResultMenuView : public UIView, public UIScrollViewDelegate, public YVIdiomResultMenuCellViewDelegate {
public:
    using Chain = std::vector<std::shared_ptr<YVIdiomListingData>>;
    static constexpr double kEntryWidth = 67;
    static constexpr double kEntryHeight = 123;

    // initWithFrame:WithData:WithParamsData:
    static std::shared_ptr<YVIdiomResultMenuView> make(const CGRect& frame, const Chain& chain,
                                                       std::shared_ptr<YVidiomListingParamsData> params);
    explicit YVIdiomResultMenuView(const CGRect& frame) : UIView(frame) {}

    std::shared_ptr<UIScrollView> scrollView;
    // Place (0 to 3) of the linking character in the idioms of entries 1 onward.
    int32_t keyWordIndex = 0;
    std::shared_ptr<YVidiomListingParamsData> paramsData;
    Chain dataArr;
    std::vector<std::shared_ptr<YVIdiomResultMenuCellView>> viewArr;
    int32_t currentIndex = 0;
    bool controlling = false;

    void setDelegate(const std::shared_ptr<YVIdiomResultMenuViewDelegate>& d) { delegate_ = d; }

    // Rebuilds every entry; the last one ends in the middle, highlighted.
    void refreshViewWithData(const Chain& chain);
    // Follows the pages: the strip at x without animation, the highlight redrawn.
    void scrollWithContentOffSetXFinishScroll(float x, bool finish);
    void scrollWithContentOffSetXAnimated(float x, bool animated);
    void refreshMenuStatus();
    void scrollViewStopAnimation();

    void YVIdiomResultMenuCellViewClickedAtIndex(int32_t index) override;
    void scrollViewWillBeginDragging(UIScrollView* scrollView) override;
    void scrollViewDidScroll(UIScrollView* scrollView) override;
    void scrollViewWillEndDraggingWithVelocityTargetContentOffset(UIScrollView* scrollView, CGPoint velocity,
                                                                  CGPoint* targetContentOffset) override;
    void scrollViewDidEndDecelerating(UIScrollView* scrollView) override;
    void scrollViewDidEndScrollingAnimation(UIScrollView* scrollView) override;

private:
    void build();
    std::weak_ptr<YVIdiomResultMenuViewDelegate> delegate_;
};
