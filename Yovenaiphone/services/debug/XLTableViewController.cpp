/*
 * Lists one folder per screen and opens what is tapped: a folder becomes another controller of
 * this class on the navigation stack, and a file goes to a preview screen. listFolder fills
 * dataSource, and the table methods answer from it by row. Loading the view lists the sandbox
 * root, so a controller meant for another folder must have its view loaded before listFolder is
 * called. For a preview, this controller is also the data source and hands over fileURL.
 */
#include "Yovenaiphone/services/debug/XLTableViewController.h"

#include <cstdio>
#include <limits>

#include "Yovenaiphone/services/debug/XLFileObject.h"
#include "platform/foundation/Text.h"
#include "platform/graphics/UIFont.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"

namespace {
// Used for the screens pushed from here, so that they look like the first one and follow size
// changes.
void styleScreenView(UIView& view) {
    view.setBackgroundColor(UIColor::blackColor());
    view.setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
}
}  // namespace

XLTableViewController::XLTableViewController(UITableViewStyle style) : UITableViewController(style) {}

void XLTableViewController::viewDidLoad() {
    auto table = tableView();
    table->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    table->setBackgroundColor(UIColor::blackColor());
    table->separatorStyle = UITableViewCellSeparatorStyle::SingleLine;
    table->separatorColor = UIColor::whiteColor();
    table->separatorInset = UIEdgeInsetsZero;
    UITableViewController::viewDidLoad();
    initData();
}

void XLTableViewController::initData() { listFolder(XLFileObject::rootPath()); }

bool XLTableViewController::listFolder(const std::string& path) {
    const bool inside = XLFileObject::isInsideRoot(path);
    // A refused path empties the list instead of leaving the former folder's rows; the caller
    // learns of it from the result.
    dataSource = inside ? XLFileObject::contentsOfFolder(path) : std::vector<std::shared_ptr<XLFileObject>>{};
    // Asking for tableView before the view is loaded would load it, and viewDidLoad would then
    // replace the list just set with the root's.
    if (isViewLoaded()) tableView()->reloadData();
    return inside;
}

std::string XLTableViewController::formattedFileSize(uint64_t bytes) {
    static constexpr const char* kFormats[] = {"%.1fB", "%.1fKB", "%.1fMB", "%.1fGB"};
    double v = static_cast<double>(bytes);
    size_t unit = 0;
    // The scale stops at gigabytes: a terabyte reads "1000.0GB".
    while (v >= 1000 && unit + 1 < std::size(kFormats)) {
        v /= 1000;
        ++unit;
    }
    char buf[64];
    std::snprintf(buf, sizeof buf, kFormats[unit], v);
    return buf;
}

std::string XLTableViewController::displayName(const std::string& fileName) {
    // A name of exactly 20 UTF-16 units stays whole; one of 21 is cut to 20 and grows to 23 with
    // the dots.
    if (yv::Text::utf16Length(fileName) <= 20) return fileName;
    return yv::Text::utf16Prefix(fileName, 20) + "...";
}

int64_t XLTableViewController::tableViewNumberOfRowsInSection(UITableView*, int64_t) {
    return static_cast<int64_t>(dataSource.size());
}

std::shared_ptr<UITableViewCell> XLTableViewController::tableViewCellForRowAtIndexPath(UITableView* table,
                                                                                       const NSIndexPath& indexPath) {
    if (indexPath.row < 0 || indexPath.row >= static_cast<int64_t>(dataSource.size())) return nullptr;
    auto cell = table->dequeueReusableCellWithIdentifier(kCellIdentifier);
    if (!cell) {
        cell = std::make_shared<UITableViewCell>(UITableViewCellStyle::Value1, kCellIdentifier);
        cell->selectionStyle = UITableViewCellSelectionStyle::None;
        cell->setBackgroundColor(UIColor::blackColor());
    }
    // The row was checked against dataSource above, so the index is valid. Texts and colours are
    // set for reused cells too, as those still show their former row.
    const auto& entry = dataSource[static_cast<size_t>(indexPath.row)];
    cell->textLabel()->setText(displayName(entry->fileName));
    cell->textLabel()->setTextColor(UIColor::greenColor());
    // Folder sizes are added up each time the row shows, as the design has it.
    cell->detailTextLabel()->setText(
        formattedFileSize(entry->isDirectory ? entry->totalBytesOfFolder() : entry->fileSize));
    cell->detailTextLabel()->setTextColor(UIColor::redColor());
    cell->detailTextLabel()->setFont(UIFont::systemFontOfSize(11));
    return cell;
}

void XLTableViewController::tableViewDidSelectRowAtIndexPath(UITableView*, const NSIndexPath& indexPath) {
    if (indexPath.row < 0 || indexPath.row >= static_cast<int64_t>(dataSource.size())) return;
    // Copies the shared pointer, so the entry stays alive even if dataSource is replaced while the
    // tap is handled.
    const auto entry = dataSource[static_cast<size_t>(indexPath.row)];
    auto nav = navigationController();
    if (entry->isDirectory) {
        // Resolved again at the tap, because the disk may have changed since the listing was made.
        if (!XLFileObject::isInsideRoot(entry->urlPath)) return;
        auto folder = std::make_shared<XLTableViewController>(UITableViewStyle::Plain);
        // This first use of view() loads it and lists the root; listFolder below then replaces
        // that list. In the opposite order the new screen would show the root under the folder's
        // title.
        folder->view()->setFrame(view()->bounds());
        styleScreenView(*folder->view());
        folder->listFolder(entry->urlPath);
        folder->setTitle(entry->fileName);
        if (nav) nav->pushViewController(folder, true);
        return;
    }
    // A link that leads out of the sandbox is not followed.
    if (!XLFileObject::isInsideRoot(entry->urlPath)) return;
    if (!QLPreviewController::canPreviewItem(entry->urlPath)) return;
    // Set before the preview controller exists, since both of its data source methods answer from
    // this field.
    fileURL = entry->urlPath;
    auto preview = std::make_shared<QLPreviewController>();
    preview->setDelegate(self<XLTableViewController>());
    preview->setDataSource(self<XLTableViewController>());
    preview->view()->setFrame(view()->bounds());
    styleScreenView(*preview->view());
    if (nav) nav->pushViewController(preview, true);
}

double XLTableViewController::tableViewHeightForFooterInSection(UITableView*, int64_t) {
    // The smallest positive normal double, so the footer is not visible although its height is not
    // zero.
    return std::numeric_limits<double>::min();
}

int64_t XLTableViewController::numberOfPreviewItemsInPreviewController(QLPreviewController*) {
    // Tested again when the preview asks, so a file that can no longer be previewed gives a count
    // of 0.
    return QLPreviewController::canPreviewItem(fileURL) ? 1 : 0;
}

std::string XLTableViewController::previewControllerPreviewItemAtIndex(QLPreviewController*, int64_t) {
    // The index is ignored because the count above is at most one.
    return fileURL;
}
