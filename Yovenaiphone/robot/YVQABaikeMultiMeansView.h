#pragma once
// The encyclopedia card's meanings drop-down "更多义项": a header (the shown meaning's name,
// "更多义项" and an arrow) over a list of meaning names, 35-point rows on #f7f7f7, closed at
// first. A tap on the header opens or closes the list over 0.4 seconds (ease-out): opening
// grows the list to its content height, turns the arrow half a turn and shows both dividers,
// telling the delegate headerViewClickExpanded(true) at the start and headerViewAnimateFinish
// at the end; closing does the reverse. Choosing a row makes it the current one ("#0c82da"
// with its mark, the others "#666666") and tells the delegate cellClickAtIndexPath. Names are
// cut to 17 characters.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/uikit/UITableView.h"
#include "platform/uikit/UIView.h"

class UILabel;
class UIImageView;

class YVQABaikeMultiMeansViewDelegate {
public:
    virtual ~YVQABaikeMultiMeansViewDelegate() = default;
    virtual void headerViewClickExpanded(bool expanded) {}
    virtual void headerViewAnimateFinish() {}
    virtual void cellClickAtIndexPath(const NSIndexPath& indexPath) {}
};

class YVQABaikeMultiMeansView : public UIView, public UITableViewDataSource, public UITableViewDelegate {
public:
    static constexpr double kRowHeight = 35;
    static constexpr double kAnimationDuration = 0.4;
    static constexpr int64_t kNameLength = 17;
    static constexpr const char* kReuseIdentifier = "cellIndentifier";

    explicit YVQABaikeMultiMeansView(const CGRect& frame);
    // initWithFrame: the view with its header, list and dividers.
    static std::shared_ptr<YVQABaikeMultiMeansView> createWithFrame(const CGRect& frame);

    std::shared_ptr<UITableView> m_tableView;
    std::vector<std::string> dataSource;
    std::weak_ptr<YVQABaikeMultiMeansViewDelegate> delegate;
    std::shared_ptr<UIView> headerView;
    std::shared_ptr<UILabel> titleLabel;
    std::shared_ptr<UIImageView> statusImgView;
    bool bOpen = false;
    std::shared_ptr<UIImageView> topDividerView;
    std::shared_ptr<UIImageView> bottomDividerView;
    int64_t currentIndex = 0;

    void setTitleLabelText(const std::string& text);
    void setDataSource(const std::vector<std::string>& names);
    void headerViewClick();
    double headerHeight() const { return headerHeight_; }

    int64_t tableViewNumberOfRowsInSection(UITableView* tableView, int64_t section) override;
    std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView* tableView,
                                                                    const NSIndexPath& indexPath) override;
    double tableViewHeightForRowAtIndexPath(UITableView* tableView, const NSIndexPath& indexPath) override;
    double tableViewHeightForFooterInSection(UITableView* tableView, int64_t section) override;
    void tableViewDidSelectRowAtIndexPath(UITableView* tableView, const NSIndexPath& indexPath) override;

private:
    void build();
    void animationEnded();
    double headerHeight_ = 0;
};
