#pragma once
// The photo grid of one album with the preview bar of the choice. The album's photos are read
// off the main thread into a list of their own, which then replaces the grid's list on the main
// thread (the table never sees a list that is still being filled); the table then shows its
// last row. At most maxPickNumber photos can be chosen (at least 1; below 1 there is no limit):
// one more shows the toast "最多只能选择%d张照片" and stays unchosen. The preview bar shows the
// choice in the order of choosing; a tap on a preview gives that photo up; "确认" hands the
// chosen photos to `parent` in album order. Main thread only.
#include <cstdint>
#include <memory>
#include <vector>

#include "Yovenaiphone/publish/PKAAsset.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UIViewController.h"

class ALAssetsGroup;
class PKAAssetSelectionDelegate;
class UIButton;

class PKAAssetTablePicker : public UIViewController,
                            public UITableViewDataSource,
                            public UITableViewDelegate,
                            public PKAAssetDelegate {
public:
    static constexpr double kRowHeight = 79;
    static constexpr int64_t kPreviewImageTag = 9931123;
    static constexpr const char* kLimitMessage = "最多只能选择%d张照片";

    std::weak_ptr<PKAAssetSelectionDelegate> parent;
    std::shared_ptr<ALAssetsGroup> assetGroup;
    std::vector<std::shared_ptr<PKAAsset>> pkaAssets;
    std::vector<std::shared_ptr<PKAAsset>> selectedAssets;
    int64_t maxPickNumber = 0;
    int32_t columns = 4;
    std::shared_ptr<UIView> previewBar;
    std::vector<std::shared_ptr<UIButton>> previewButtons;
    std::shared_ptr<UITableView> tableView;
    // The album has been read (tests).
    bool photosReady() const { return photosReady_; }

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    void preparePhotos();
    void updatePreviews();
    void onPreviewImageClicked(UIButton* sender);
    void doneAction(UIButton* sender);
    // The limit toast's text.
    static std::string limitMessage(int64_t limit);

    // UITableViewDataSource / UITableViewDelegate
    int64_t tableViewNumberOfRowsInSection(UITableView* tableView, int64_t section) override;
    std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView* tableView,
                                                                    const NSIndexPath& indexPath) override;
    double tableViewHeightForRowAtIndexPath(UITableView* tableView, const NSIndexPath& indexPath) override;
    // PKAAssetDelegate
    void assetSelectedChanged(PKAAsset* asset) override;

private:
    void buildPreviewBar();
    void photosPrepared(std::vector<std::shared_ptr<PKAAsset>> assets);
    bool photosReady_ = false;
};
