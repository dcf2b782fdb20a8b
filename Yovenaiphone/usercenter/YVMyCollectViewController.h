#pragma once
// "我的收藏": what the signed-in user collected (questions, magazine articles, acrostic poems) in
// the service's order, 19 a page by offset up to 500 items, rows of YVMyCollectTableViewCell. A
// tap opens the item by its type (an article in the magazine pager as a one-article issue, a
// question in its all-answers detail, a poem in the acrostic writer; another type opens nothing)
// and logs the type. An edit mode selects rows (select all, "取消收藏" at the bottom); a row can
// be swiped to delete it; a delete is confirmed in a sheet and sent as one "deletefavorite" post
// with an "id" part per item, after which the list reloads from its start. An empty list shows
// the empty state and hides "编辑".
//
// The step 19 is also the page size the demo service sends when no limit is given. A page of
// fewer than 19 items or the 500th item ends the paging ("已加载全部"); a pull-up past offset 499
// ends at once with that footer. Failures of the list: no answer or a transport failure show
// their text and keep the list (the offset goes back); statuses 101 to 199 sign the user out (the
// login manager posts "logout") and show the message 0.3 seconds later; another refused status
// shows its message and uses the items the answer carries, keeping the list when it carries
// none. Only the newest list request and the newest delete are heard; a delete removes exactly
// the items it was sent for.
//
// Made with plain construction by the user centre tab and pushed; nothing is set before. Main
// thread only.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "TMCommon/TMModel/TMDataProviderDelegate.h"
#include "TMCommon/TMModel/TMFormDataSubmiterDelegate.h"
#include "Yovenaiphone/usercenter/YVMyCollectTableViewCell.h"
#include "Yovenaiphone/widgets/YVNavigationBar.h"
#include "Yovenaiphone/widgets/YVPullTableViewController.h"
#include "platform/uikit/UIActionSheet.h"

class UIButton;
class YVMyCollectFitemDataObject;
class YVMyCollectProvider;
class YVMyCollectSubmitter;

class YVMyCollectViewController : public YVPullTableViewController,
                                  public TMDataProviderDelegate,
                                  public TMFormDataSubmiterDelegate,
                                  public UIActionSheetDelegate,
                                  public UINavigationBarDelegate,
                                  public UITableViewDataSourceEditing,
                                  public YVMyCollectTableViewCellDelegate {
public:
    static constexpr int64_t kStep = 19;
    static constexpr int64_t kCap = 500;
    static constexpr const char* kPageName = "YVMyCollectViewController";
    static constexpr const char* kReuseIdentifier = "Identifier";
    static constexpr const char* kDataError = "服务器数据错误";
    static constexpr const char* kAllLoaded = "已加载全部";
    static constexpr const char* kLoading = "加载中…";

    YVMyCollectViewController() { pageCursor = yv::PageCursor(kStep, kCap); }

    std::vector<std::shared_ptr<YVMyCollectFitemDataObject>> dataArray;
    std::vector<std::string> deleteArray;
    int32_t deleteType = 0;   // 0 the swiped row, 1 the rows selected in edit mode
    int32_t operateType = 0;  // 1 once a delete was sent
    bool bAll = true;
    std::optional<NSIndexPath> currentIndexPath;
    std::shared_ptr<YVMyCollectProvider> provider;
    std::shared_ptr<YVMyCollectSubmitter> submmiter;

    std::shared_ptr<YVNavigationBar> nomalNavBar;
    std::shared_ptr<YVNavigationBar> editNavBar;
    std::shared_ptr<UIButton> rightBtn;
    std::shared_ptr<UIButton> editLeftBtn;
    std::shared_ptr<UIButton> editRightBtn;
    std::shared_ptr<UIView> bottomToolView;
    std::shared_ptr<UIButton> bottomToolBtn;
    std::shared_ptr<UIView> emptyView;  // built on first use

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

    void beginToReloadData(int64_t refreshPos) override;
    void getMessageBox();
    void changeEditMode();
    void editBtnClick() { changeEditMode(); }
    void selectAllCell();
    void deSelectAllCell();
    void updateDeleteButtonColor();
    void msgDelete() { sendDeleteMsgMessage(1); }
    void sendDeleteMsgMessage(int32_t type);
    void configDeleteArray();
    void updateDataSourceDeleteStatus();
    void reloadTableView();
    void showEmptyView(bool show);
    void onUpdateFinished(const std::optional<std::string>& text);
    // The sheet on screen while a delete waits for its confirmation (tests).
    std::shared_ptr<UIActionSheet> deleteSheet() const { return deleteSheet_; }

    void YVMyCollectTableViewCellHeadClicked(const std::string& userID) override;
    bool navigationBarShouldPopItem(UINavigationBar* navigationBar, UINavigationItem* item) override;
    void modelDidFinishLoadWithResult(TMDataProvider* provider, const std::shared_ptr<TMSerializable>& result) override;
    void modelDidFinishLoadWithError(TMDataProvider* provider, const NSError& error) override;
    void submitterDidFinishLoadWithResult(TMFormDataSubmiter* submitter,
                                          const std::shared_ptr<TMSerializable>& result) override;
    void submitterDidFinishLoadWithError(TMFormDataSubmiter* submitter, const NSError& error) override;
    void actionSheetClickedButtonAtIndex(UIActionSheet* actionSheet, int64_t buttonIndex) override;

    int64_t tableViewNumberOfRowsInSection(UITableView* tableView, int64_t section) override;
    std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView* tableView,
                                                                    const NSIndexPath& indexPath) override;
    double tableViewHeightForRowAtIndexPath(UITableView* tableView, const NSIndexPath& indexPath) override;
    std::shared_ptr<UIView> tableViewViewForFooterInSection(UITableView* tableView, int64_t section) override;
    UITableViewCellEditingStyle tableViewEditingStyleForRowAtIndexPath(UITableView* tableView,
                                                                       const NSIndexPath& indexPath) override;
    std::string tableViewTitleForDeleteConfirmationButtonForRowAtIndexPath(UITableView* tableView,
                                                                           const NSIndexPath& indexPath) override;
    void tableViewCommitEditingStyleForRowAtIndexPath(UITableView* tableView, UITableViewCellEditingStyle style,
                                                      const NSIndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(UITableView* tableView, const NSIndexPath& indexPath) override;
    void tableViewDidDeselectRowAtIndexPath(UITableView* tableView, const NSIndexPath& indexPath) override;

private:
    void openItem(const YVMyCollectFitemDataObject& item);
    // A page that did not arrive or was refused: the offset of the last good page again.
    void keepList();
    std::shared_ptr<YVMyCollectTableViewCell> sizingCell_;
    std::shared_ptr<UIActionSheet> deleteSheet_;
    std::vector<std::shared_ptr<YVMyCollectFitemDataObject>> deleteItems_;  // of the delete in flight
};
