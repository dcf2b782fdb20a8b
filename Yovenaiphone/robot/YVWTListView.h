#pragma once
// The world-records card's list "热门之最": a rounded panel with a 37-point white header (icon,
// title, hairline), a table of 75-point rows (YVWTListCell; 3 at first) and a 33-point bottom
// strip holding "查看更多" or, once every record shows, the closing note
// "请到"精彩"中探索更多"世界之最"". "查看更多" grows the rows to the next multiple of ten (3, 10,
// 20, …) and records "worldTopRecommendMore". The panel is table + 37 + 33 + 10 high; each
// height change tells the card adjustContentFrame. Filling sizes the panel one turn of the main
// queue later, when the reloaded table has its height. A row tap hands its record to the card
// and records "worldTopRecommend".
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/uikit/UITableView.h"
#include "platform/uikit/UIView.h"

class UIButton;
class UILabel;
class UIImageView;
class YVTopWorldItem;
class YVWorldTopView;

class YVWTListView : public UIView, public UITableViewDataSource, public UITableViewDelegate {
public:
    static constexpr double kRowHeight = 75;
    static constexpr double kHeaderHeight = 37;
    static constexpr double kBottomHeight = 33;
    static constexpr int64_t kFirstCount = 3;
    static constexpr int64_t kStep = 10;
    static constexpr const char* kReuseIdentifier = "YVWTListCell";
    static constexpr const char* kClosingNote = "请到\"精彩\"中探索更多\"世界之最\"";

    explicit YVWTListView(const CGRect& frame);
    // Builds the panel for the card (its weak delegate); the card owns it by then.
    void build(const std::shared_ptr<YVWorldTopView>& card);

    std::weak_ptr<YVWorldTopView> delegate;
    std::shared_ptr<UIView> infoView;
    std::shared_ptr<UIButton> moreBtn;
    std::shared_ptr<UIImageView> lineImgView;
    std::shared_ptr<UIImageView> bLineImgView;
    std::shared_ptr<UITableView> m_tableView;
    std::vector<std::shared_ptr<YVTopWorldItem>> listArray;
    std::shared_ptr<UIView> bottomInfoView;
    int64_t currentCount = 0;
    std::shared_ptr<UILabel> indicatorLabel;

    void updateContent(const std::vector<std::shared_ptr<YVTopWorldItem>>& records);
    void seeMore();
    void removeMoreBtn();
    void adjustHeightOfTableview();

    int64_t tableViewNumberOfRowsInSection(UITableView* tableView, int64_t section) override;
    double tableViewHeightForRowAtIndexPath(UITableView* tableView, const NSIndexPath& indexPath) override;
    std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView* tableView,
                                                                    const NSIndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(UITableView* tableView, const NSIndexPath& indexPath) override;
};
