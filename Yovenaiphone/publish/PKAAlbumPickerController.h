#pragma once
// The picker's first screen: the photo albums (the camera roll first) with their photo counts.
// A tap opens an album's grid. Without permission to read the photos an alert explains where to
// allow it; answering it tells the delegate (onCancelAlertClick), which closes the picker. A
// "取消" button sits on the picker's navigation bar itself, so both screens show it.
#include <cstdint>
#include <memory>
#include <vector>

#include "Yovenaiphone/publish/PKAAssetSelectionDelegate.h"
#include "platform/uikit/UIAlertView.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UIViewController.h"

class ALAssetsGroup;
class ALAssetsLibrary;
class UIButton;

// The optional onCancelAlertClick.
class PKAAlbumPickerControllerDelegate {
public:
    virtual ~PKAAlbumPickerControllerDelegate() = default;
    virtual void onCancelAlertClick() {}
};

class PKAAlbumPickerController : public UIViewController,
                                 public UITableViewDataSource,
                                 public UITableViewDelegate,
                                 public UIAlertViewDelegate,
                                 public PKAAssetSelectionDelegate {
public:
    static constexpr double kRowHeight = 57;
    static constexpr const char* kDeniedMessage = "没有权限访问您的照片，请进入“系统设置>隐私>照片”开通访问权限。";

    std::weak_ptr<PKAAssetSelectionDelegate> parent;
    std::vector<std::shared_ptr<ALAssetsGroup>> assetGroups;
    std::shared_ptr<ALAssetsLibrary> library;
    int64_t maxPickNumber = 0;
    std::weak_ptr<PKAAlbumPickerControllerDelegate> delegate;
    std::shared_ptr<UITableView> tableView;
    std::shared_ptr<UIButton> cancelButton;

    // A group in the album order: a saved-photos group named "camera roll" (any case) goes first,
    // any other group last.
    static void addGroup(std::vector<std::shared_ptr<ALAssetsGroup>>& groups,
                         const std::shared_ptr<ALAssetsGroup>& group);

    void loadView() override;
    void viewDidLoad() override;

    int64_t tableViewNumberOfRowsInSection(UITableView* tableView, int64_t section) override;
    std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView* tableView,
                                                                    const NSIndexPath& indexPath) override;
    double tableViewHeightForRowAtIndexPath(UITableView* tableView, const NSIndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(UITableView* tableView, const NSIndexPath& indexPath) override;
    void alertViewClickedButtonAtIndex(UIAlertView* alertView, int64_t buttonIndex) override;
    void selectedAssets(const std::vector<std::shared_ptr<ALAsset>>& assets) override;

private:
    void enumerateGroups();
};
