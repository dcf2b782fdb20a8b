#pragma once
// The base of every paged list screen: a table under the screen's own navigation bar, a
// pull-down refresh header and a load-more footer, and the small protocol between them.
//
// A subclass learns that the user wants the first page (PTRRefreshHeader) or the next page
// (PTRRefreshFooter) through beginToReloadData (it calls the base first, then sends its
// request), and reports the end with finishReloadingData on every answer. The screens that page
// through a list keep their offsets, the request whose answer counts and the end of the list in
// `pageCursor` (YVPageCursor.h), which also holds the loading flag the base sets. The subclasses
// own their rows, cells and placeholders; the base draws no rows.
//
// Order of use: viewDidLoad (the base's, then the navigation bar, then
// createHeaderWithHeight, then the first load, optionally with the header open); on each
// answer finishReloadingData, then the rows, then either setFooterViewWithArrowStyle (more
// pages may follow) or removeFooterView + setFooterViewWithContent with the end text.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "Yovenaiphone/widgets/PTRRefreshTableDelegate.h"
#include "Yovenaiphone/widgets/PTRRefreshTableFooterView.h"
#include "Yovenaiphone/widgets/PTRRefreshTableHeaderView.h"
#include "Yovenaiphone/widgets/YVPageCursor.h"
#include "platform/uikit/UIApplicationTypes.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UIViewController.h"

class UILabel;

class YVPullTableViewController : public UIViewController,
                                  public PTRRefreshTableDelegate,
                                  public PTRRefreshTableLastUpdatedSource,
                                  public PTRRefreshPullContentInsetTarget,
                                  public UITableViewDelegate,
                                  public UITableViewDataSource {
public:
    YVPullTableViewController() = default;

    std::shared_ptr<UITableView> tableView;
    // Grouped table style; read once, when the table is built.
    bool bGroup = false;
    // Where the running (or last) load came from: PTRRefreshHeader or PTRRefreshFooter.
    int64_t currentRefreshPos = PTRRefreshHeader;
    // The paging state and the loading flag (a screen that pages sets its step and cap).
    yv::PageCursor pageCursor;

    // Set-up. viewDidLoad lays the table under the top bar (64 points from system version 7.0
    // on, 44 before) over the rest of the view.
    void viewDidLoad() override;
    virtual void initTableViewWithRect(const CGRect& rect);
    // An empty footer view, so no separator lines show under the last row.
    void removeEmptyCell();
    // Records the header height (the band kept above the first row) and puts a new header of
    // the style above the content.
    void createHeaderWithHeight(double height, int64_t arrowStyle);
    void removeHeaderView();
    // Open: the header shows loading above the first row; close: back to the resting inset.
    void setRefreshHeader(bool open, bool animate);

    // The load-more footer under the content (an existing footer is moved there).
    void setFooterViewWithArrowStyle(int64_t arrowStyle);
    // A static footer with the end text; an existing footer is only moved, so screens call
    // removeFooterView first.
    void setFooterViewWithContent(const std::string& content);
    void removeFooterView();
    void removeFooterViewNotInset();

    // A load that failed and left the list without rows: the list says so where its rows would
    // be (a toast goes, and an unreadable answer shows none), and the header's pull-down asks
    // again. showLoadFailure(true) lays kLoadFailedText in the table (the label is made on first
    // use); rows that arrive take it away with showLoadFailure(false).
    static constexpr const char* kLoadFailedText = "加载失败，下拉可重新加载";
    void showLoadFailure(bool shown);
    std::shared_ptr<UILabel> failureLabel;  // null until the first failure shown

    // The loading protocol.
    virtual void beginToReloadData(int64_t refreshPos);
    // For the screens that page: moves `pageCursor` to the page `refreshPos` asks for and answers
    // whether a request for its offset is to be sent. A pull-up past the cap ends the loading at
    // once and removes the footer; `endText`, when given, then shows in a static footer.
    bool beginPage(int64_t refreshPos, const char* endText);
    virtual void finishReloadingData();
    bool isReloading() const { return pageCursor.isLoading(); }
    double headerHeight() const { return headerHeight_; }
    std::shared_ptr<PTRRefreshTableHeaderView> refreshHeaderView() const { return refreshHeaderView_; }
    std::shared_ptr<PTRRefreshTableFooterView> refreshFooterView() const { return refreshFooterView_; }

    // PTRRefreshTableDelegate and its optional parts.
    void ptrRefreshTableDidTriggerRefresh(int64_t refreshPos) override;
    bool ptrRefreshTableDataSourceIsLoading(UIView* view) override;
    std::optional<NSDate> ptrRefreshTableDataSourceLastUpdated(UIView* view) override;
    void setPullContentInset(const std::string& insetText) override;

    // Scroll callbacks forwarded to the refresh views; subclasses that override them call these.
    void scrollViewDidScroll(UIScrollView* scrollView) override;
    void scrollViewDidEndDraggingWillDecelerate(UIScrollView* scrollView, bool decelerate) override;
    void scrollViewDidEndDecelerating(UIScrollView* scrollView) override;

    // The rows are the subclasses'; the base has none.
    int64_t tableViewNumberOfRowsInSection(UITableView* tableView, int64_t section) override { return 0; }
    std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView* tableView,
                                                                    const NSIndexPath& indexPath) override {
        return nullptr;
    }

    virtual bool shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation orientation) { return true; }
    void didReceiveMemoryWarning() override { UIViewController::didReceiveMemoryWarning(); }

protected:
    std::shared_ptr<PTRRefreshTableHeaderView> refreshHeaderView_;
    std::shared_ptr<PTRRefreshTableFooterView> refreshFooterView_;
    double headerHeight_ = 0;

private:
    double footerY() const;
    void placeNewFooter(const std::shared_ptr<PTRRefreshTableFooterView>& footer);
};
