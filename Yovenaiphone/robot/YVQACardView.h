#pragma once
// What the answer page's cards share: a white box with corner radius 4 that clips its content,
// placed by the page at x 5, width 310, and told the page as its weak `delegate`.
//
// List cards keep their rows in `m_tableView` (not scrollable; data source and delegate is the
// card) and end with the footer strip `infoView` (card wide, kInfoHeight high, "#fbfbfb"): a
// hairline `lineImgView` along its top edge, an optional source mark (icon and `infoLabel`) and
// the "查看更多" button `moreBtn` at (205, 9, 100, 20), whose touch calls seeMore().
//
// adjustHeightOfTableview(): the table becomes its content height − 1 high (never below 0), the
// strip moves under it and the card becomes table + strip high; the page is told
// updateViewLayout. removeMoreBtn() takes the strip out of the card (the card shrinks by its
// height and the strip's frame becomes zero, so later sizing adds nothing); hideMoreBtn() only
// hides the button and keeps the strip.
//
// sendTapReport(): the fire-and-forget "report" of an opened item, "type" "say", the subtype,
// one id pair (left out when the item has no id), extra pairs and "rid" from the page ("" when
// there is no page or it has no id).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Yovenaiphone/robot/YVQACardDelegate.h"
#include "platform/uikit/UIView.h"

class UIButton;
class UILabel;
class UIImageView;
class UITableView;

class YVQACardView : public UIView {
public:
    static constexpr double kInfoHeight = 37;
    static constexpr const char* kStatisticsPage = "SearchResultViewController";
    static constexpr const char* kArrowRight = "iconDir.png";
    static constexpr const char* kArrowDown = "iconDirDown.png";

    // The footer's source mark: icon at (11, 9, 17, 17), label at (32, labelY, 150, 20).
    struct SourceMark {
        const char* icon;
        const char* label;
        double labelY;
    };

    explicit YVQACardView(const CGRect& frame);

    // initWithFrame: the card made with its arguments, then built (build() wires buttons and
    // recognisers, which need the card already owned).
    template <class Card, class... Args>
    static std::shared_ptr<Card> create(const CGRect& frame, Args&&... args) {
        auto card = std::make_shared<Card>(frame, std::forward<Args>(args)...);
        card->build();
        return card;
    }
    // The card's own subviews; nothing here.
    virtual void build() {}

    void setDelegate(const std::shared_ptr<YVQACardDelegate>& delegate) { delegate_ = delegate; }
    std::shared_ptr<YVQACardDelegate> delegate() const { return delegate_.lock(); }

    std::shared_ptr<UITableView> m_tableView;
    std::shared_ptr<UIView> infoView;
    std::shared_ptr<UIButton> moreBtn;
    std::shared_ptr<UIImageView> lineImgView;
    std::shared_ptr<UILabel> infoLabel;

    virtual void adjustHeightOfTableview();
    void removeMoreBtn();
    void hideMoreBtn();
    // The footer button's action.
    virtual void seeMore() {}

    // The card's items are reported to the server with this request (the page's `rid` added).
    static void sendTapReport(const std::shared_ptr<YVQACardDelegate>& page, const std::string& subtype,
                              const std::string& idKey, const std::optional<std::string>& idValue,
                              const std::vector<std::pair<std::string, std::string>>& extra = {});

    // The text cut to n UTF-16 units, a cut one ending in "…" ("" for no text).
    static std::string clipped(const std::optional<std::string>& text, int64_t n);

    // Lays out a footer button whose title and image are set: the arrow image `arrowX` points
    // from the button's left edge, the title ending kArrowGap points before it. Call again when
    // the title or its font changes.
    static void placeArrowAfterTitle(UIButton& button, double arrowX);
    static constexpr double kArrowGap = 4;

protected:
    // The card's table at its origin with its size, not scrollable, added to the card; the
    // card then makes itself its data source and delegate.
    void buildTable();
    // The footer strip at the card's top, with the mark (when given) and the more button with
    // the arrow picture; added to the card.
    void buildInfoView(const SourceMark* mark, const char* arrowImage);
    // Sets the card's height, keeping origin and width.
    void setHeight(double height);
    // Rows of a card that grows: how many of `total` show first (at most `first`), and after
    // a tap on the footer (the next multiple of `step`, at most `total`). Each hides the
    // footer once every row shows.
    int64_t firstShownRows(int64_t total, int64_t first);
    int64_t moreShownRows(int64_t shown, int64_t total, int64_t step);

private:
    void moreTapped();
    std::weak_ptr<YVQACardDelegate> delegate_;
};
