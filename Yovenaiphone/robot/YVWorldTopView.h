#pragma once
// The world-records card: on a "#f1f1f1" ground, the first record large (YVWTCellView at the
// top, its height set by its text) and, 10 points below it, the other records in the list
// "热门之最" (YVWTListView: 3 rows at first, growing in place by "查看更多"). The card is the large
// record + 10 + the list's strips and rows high (its bottom is the list's bottom strip); with one
// record it is just the large record. The list's height is set one turn of the main queue after
// the card is filled, and the card then tells the page updateViewLayout.
//
// A tap on the large record or a row: the tap report (subtype "sjzz", "lid" = the record's id,
// "rid" from the page), then the page's worldTopItemClick(record), then the usage event.
//
// A record without a title, a text and a picture (each absent or empty) has nothing to show and
// is left out; the page makes no card when no record is left (showsAnything).
#include <memory>
#include <vector>

#include "Yovenaiphone/robot/YVQACardView.h"

class YVTopWorldItem;
class YVWTCellView;
class YVWTListView;

class YVWorldTopView : public YVQACardView {
public:
    using YVQACardView::YVQACardView;
    void build() override;

    std::shared_ptr<YVWTListView> listView;
    std::shared_ptr<YVWTCellView> cellView;
    // The large record's bottom edge inside the card.
    double offset = 0;

    // Whether a record has a title, a text or a picture to show.
    static bool showsAnything(const std::shared_ptr<YVTopWorldItem>& record);
    static bool showsAnything(const std::vector<std::shared_ptr<YVTopWorldItem>>& records);

    void updateContent(const std::vector<std::shared_ptr<YVTopWorldItem>>& records);
    // A record was tapped in the large record or the list.
    void itemClick(const std::shared_ptr<YVTopWorldItem>& record);
    // The list's height changed: the card follows and tells the page.
    void adjustContentFrame();
};
