#pragma once
// The file browser of the debug panel's "File" page: one folder per screen, a row per entry
// (the name, at most 20 characters and "..." after a longer one, in green; the size in red on
// the right, 1000-based), folders opening a new screen, files the preview can show opening it.
// Nothing is exported: a file the preview cannot show opens nothing.
//
// The root screen lists the sandbox folder (XLFileObject::rootPath()); a folder outside it, or a
// file whose links lead outside it, is refused (nothing is listed or opened).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/uikit/QLPreviewController.h"
#include "platform/uikit/UITableView.h"

class XLFileObject;

class XLTableViewController : public UITableViewController,
                              public QLPreviewControllerDelegate,
                              public QLPreviewControllerDataSource {
public:
    static constexpr const char* kCellIdentifier = "cellIdentifer";

    explicit XLTableViewController(UITableViewStyle style = UITableViewStyle::Plain);

    // The rows, in order.
    std::vector<std::shared_ptr<XLFileObject>> dataSource;
    // The file last chosen for a preview.
    std::string fileURL;

    void viewDidLoad() override;
    // Lists the root folder.
    void initData();
    // Lists a folder into dataSource; false (and no rows) when it lies outside the root.
    bool listFolder(const std::string& path);
    // "%.1fB", "%.1fKB", "%.1fMB" or "%.1fGB" of the count divided by 1000 while it is 1000 or
    // more, up to gigabytes.
    static std::string formattedFileSize(uint64_t bytes);
    // The row's main text.
    static std::string displayName(const std::string& fileName);

    int64_t tableViewNumberOfRowsInSection(UITableView* tableView, int64_t section) override;
    std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView* tableView,
                                                                    const NSIndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(UITableView* tableView, const NSIndexPath& indexPath) override;
    double tableViewHeightForFooterInSection(UITableView* tableView, int64_t section) override;

    int64_t numberOfPreviewItemsInPreviewController(QLPreviewController* controller) override;
    std::string previewControllerPreviewItemAtIndex(QLPreviewController* controller, int64_t index) override;
};
