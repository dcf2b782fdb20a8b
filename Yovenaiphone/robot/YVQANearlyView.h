#pragma once
// The nearby-places card: the places of a merchant search reply as rows (YVQANearlyCell), three
// at first, and the footer strip naming the review service ("大众点评") with "查看更多" (down
// arrow). "查看更多" grows the rows to the next multiple of ten (3, 10, 20, …), hides itself once
// every place shows, and posts "tableViewCellshrinkNotification" so that the page re-stacks the
// cards below; the card never calls updateViewLayout. The card is its table's content − 1 + 37
// high. A row's place opens only through its own bOpen. Selecting a row tells the page
// shopItemClick(place); the rows' actions go to the page directly (the rows' delegate).
#include <cstdint>
#include <memory>
#include <vector>

#include "Yovenaiphone/robot/YVQACardView.h"
#include "platform/uikit/UITableView.h"

class YVQAReplyObject;
class YVQAItem;

class YVQANearlyView : public YVQACardView, public UITableViewDataSource, public UITableViewDelegate {
public:
    static constexpr int64_t kFirstCount = 3;
    static constexpr int64_t kStep = 10;
    static constexpr double kTableHeight = 370;
    static constexpr const char* kShrinkNotification = "tableViewCellshrinkNotification";

    using YVQACardView::YVQACardView;
    void build() override;

    std::shared_ptr<YVQAReplyObject> currentReply;
    std::vector<std::shared_ptr<YVQAItem>> listArray;
    bool bMore = false;
    int64_t currentCount = 0;

    void updateNearlyList(const std::shared_ptr<YVQAReplyObject>& reply);
    void seeMore() override;
    // The table's content − 1, the strip under it, the card table + 37; the page is not told.
    void adjustHeightOfTableview() override;

    int64_t tableViewNumberOfRowsInSection(UITableView* tableView, int64_t section) override;
    std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView* tableView,
                                                                    const NSIndexPath& indexPath) override;
    double tableViewHeightForRowAtIndexPath(UITableView* tableView, const NSIndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(UITableView* tableView, const NSIndexPath& indexPath) override;
};
