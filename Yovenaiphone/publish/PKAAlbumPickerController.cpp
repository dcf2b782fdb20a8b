/*
 * Lists the photo albums and opens a grid for the one tapped. viewDidLoad prepares the table and
 * posts enumerateGroups to the main run loop; the groups then arrive one by one, pass through
 * addGroup into assetGroups and reload the table. The pushed grid gets this screen as its parent,
 * so the chosen photos come back through selectedAssets and go on to this screen's own parent. A
 * failed enumeration shows an alert instead, and its answer goes to the delegate.
 */
#include "Yovenaiphone/publish/PKAAlbumPickerController.h"

#include <algorithm>
#include <cctype>
#include <nlohmann/json.hpp>

#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "Yovenaiphone/publish/PKAAssetTablePicker.h"
#include "Yovenaiphone/publish/PKAImagePickerController.h"
#include "Yovenaiphone/publish/YVAssetPickerViewController.h"
#include "platform/clients/ALAssetsLibrary.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/WeakBind.h"
#include "platform/graphics/UIFont.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationBar.h"
#include "platform/uikit/UINavigationController.h"

// Null groups are ignored. With A and B already listed, a matching "Camera Roll" gives Camera
// Roll, A, B; a second match would go in front of the first.
void PKAAlbumPickerController::addGroup(std::vector<std::shared_ptr<ALAssetsGroup>>& groups,
                                        const std::shared_ptr<ALAssetsGroup>& group) {
    if (!group) return;
    // A name that is not a string counts as empty, so the group goes to the end instead of get
    // throwing on the wrong type.
    std::string name = group->valueForProperty(ALAssetsGroupPropertyName).is_string()
                           ? group->valueForProperty(ALAssetsGroupPropertyName).get<std::string>()
                           : std::string();
    // The parameter is unsigned char because tolower is undefined for negative values, which the
    // bytes of a non-ASCII name can be as plain char.
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    const auto type = group->valueForProperty(ALAssetsGroupPropertyType);
    const bool savedPhotos = type.is_number() && type.get<int64_t>() == ALAssetsGroupSavedPhotos;
    // Both tests must hold: an ordinary album that merely bears this name has another type and
    // keeps its place in order of arrival.
    if (name == "camera roll" && savedPhotos)
        groups.insert(groups.begin(), group);
    else
        groups.push_back(group);
}

void PKAAlbumPickerController::loadView() {
    // The size is only a starting value; the flexible width and height let the table follow its
    // container.
    tableView = std::make_shared<UITableView>(CGRectMake(0, 0, 320, 480));
    tableView->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    setView(tableView);
}

void PKAAlbumPickerController::viewDidLoad() {
    UIViewController::viewDidLoad();
    auto me = self<PKAAlbumPickerController>();
    tableView->setDataSource(me);
    tableView->setDelegate(me);
    setTitle("载入中...");
    tableView->setBackgroundColor(colorWithRGBAHex(0xF1F1F1FF));
    PKAImagePickerController::insetBelowNavigationBar(*tableView);

    // The button exists only inside a PKAImagePickerController, since that object is the target of
    // its tap. Its right edge lies at 272 + 46 = 318, two points short of a 320-point bar.
    if (auto picker = std::dynamic_pointer_cast<PKAImagePickerController>(navigationController())) {
        cancelButton = UIButton::buttonWithType(UIButtonType::Custom);
        cancelButton->setTitle("取消", UIControlStateNormal);
        cancelButton->setTitleColor(colorFromHexString("#0c82da"), UIControlStateNormal);
        cancelButton->titleLabel()->setFont(UIFont::systemFontOfSize(17));
        cancelButton->setFrame(CGRectMake(272, 7, 46, 30));
        cancelButton->addTarget(picker, &PKAImagePickerController::cancelImagePicker, UIControlEventTouchUpInside);
        picker->navigationBar()->addSubview(cancelButton);
    }

    assetGroups.clear();
    // Held in a member because ALAssetsLibrary ties the groups it hands out to its own lifetime;
    // letting it go would invalidate assetGroups.
    library = std::make_shared<ALAssetsLibrary>();
    // Posted rather than called, so viewDidLoad returns with the loading title set before any
    // album is read.
    yv::RunLoop::main().post(yv::weakBind(this, &PKAAlbumPickerController::enumerateGroups));
}

void PKAAlbumPickerController::enumerateGroups() {
    library->enumerateGroupsWithTypes(
        ALAssetsGroupAll,
        yv::weakBind(this,
                     [](PKAAlbumPickerController& list, const std::shared_ptr<ALAssetsGroup>& group, bool*) {
                         if (!group) return;  // the end of the list
                         addGroup(list.assetGroups, group);
                         // Reloading after each group lets the list grow as albums arrive, and
                         // keeps the table's row count in step with assetGroups.
                         list.tableView->reloadData();
                         list.setTitle("相册");
                     }),
        yv::weakBind(this, [](PKAAlbumPickerController& list, const NSError&) {
            auto alert =
                std::make_shared<UIAlertView>("错误", kDeniedMessage, list.self<PKAAlbumPickerController>(), "确定");
            alert->show();
        }));
}

int64_t PKAAlbumPickerController::tableViewNumberOfRowsInSection(UITableView*, int64_t) {
    return static_cast<int64_t>(assetGroups.size());
}

double PKAAlbumPickerController::tableViewHeightForRowAtIndexPath(UITableView*, const NSIndexPath&) {
    return kRowHeight;
}

std::shared_ptr<UITableViewCell> PKAAlbumPickerController::tableViewCellForRowAtIndexPath(
    UITableView* table, const NSIndexPath& indexPath) {
    auto cell = table->dequeueReusableCellWithIdentifier("Cell");
    if (!cell) cell = std::make_shared<UITableViewCell>(UITableViewCellStyle::Default, "Cell");
    // A row outside the list gets the cell as it is, so assetGroups is not indexed out of range.
    if (indexPath.row < 0 || indexPath.row >= static_cast<int64_t>(assetGroups.size())) return cell;
    auto& group = assetGroups[static_cast<size_t>(indexPath.row)];
    // The filter must come before numberOfAssets, which counts only what passes it; otherwise
    // videos would be included. A group "Trip" with 12 photos reads "Trip (12)".
    group->setAssetsFilter(ALAssetsFilter::allPhotos());
    const auto name = group->valueForProperty(ALAssetsGroupPropertyName);
    cell->textLabel()->setText((name.is_string() ? name.get<std::string>() : std::string()) + " (" +
                               std::to_string(static_cast<int>(group->numberOfAssets())) + ")");
    cell->imageView()->setImage(group->posterImage());
    cell->setAccessoryType(UITableViewCellAccessoryType::DisclosureIndicator);
    return cell;
}

void PKAAlbumPickerController::tableViewDidSelectRowAtIndexPath(UITableView*, const NSIndexPath& indexPath) {
    if (indexPath.row < 0 || indexPath.row >= static_cast<int64_t>(assetGroups.size())) return;
    auto screen = YVAssetPickerViewController::create();
    // The parent, limit and group must be in place before the grid's viewDidLoad runs: it builds
    // one preview slot per allowed photo and starts reading the group there.
    screen->tablePicker->parent = self<PKAAlbumPickerController>();
    screen->tablePicker->maxPickNumber = maxPickNumber;
    auto group = assetGroups[static_cast<size_t>(indexPath.row)];
    group->setAssetsFilter(ALAssetsFilter::allPhotos());
    screen->tablePicker->assetGroup = group;
    if (auto nav = navigationController()) nav->pushViewController(screen, true);
}

// The button index is ignored: any answer counts as giving up.
void PKAAlbumPickerController::alertViewClickedButtonAtIndex(UIAlertView*, int64_t) {
    if (auto d = delegate.lock()) d->onCancelAlertClick();
}

// The parent is held weakly; once it is gone, the choice is dropped silently.
void PKAAlbumPickerController::selectedAssets(const std::vector<std::shared_ptr<ALAsset>>& assets) {
    if (auto p = parent.lock()) p->selectedAssets(assets);
}
