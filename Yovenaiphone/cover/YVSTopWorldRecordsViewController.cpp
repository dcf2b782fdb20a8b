#include "Yovenaiphone/cover/YVSTopWorldRecordsViewController.h"

#include "Yovenaiphone/cover/YVSTopWoldListTableViewCell.h"
#include "Yovenaiphone/cover/YVSTopWorldRecords.h"
#include "Yovenaiphone/data/models/YVTopWorldContainerObject.h"
#include "Yovenaiphone/data/providers/YVTopWorldProvider.h"

bool YVSTopWorldRecordsViewController::isLatest(const TMDataProvider* provider) const {
    return topWorldProvider && provider == topWorldProvider.get();
}

void YVSTopWorldRecordsViewController::appendRecords(const std::vector<std::shared_ptr<YVTopWorld>>& records) {
    dataArray.insert(dataArray.end(), records.begin(), records.end());
    searchResultOffset += static_cast<int64_t>(records.size());
    tableView->reloadData();
}

int64_t YVSTopWorldRecordsViewController::tableViewNumberOfRowsInSection(UITableView*, int64_t) {
    return static_cast<int64_t>(dataArray.size());
}

double YVSTopWorldRecordsViewController::tableViewHeightForRowAtIndexPath(UITableView*, const NSIndexPath&) {
    return YVSTopWoldListTableViewCell::kHeight;
}

std::shared_ptr<UITableViewCell> YVSTopWorldRecordsViewController::tableViewCellForRowAtIndexPath(
    UITableView* table, const NSIndexPath& indexPath) {
    return YVSTopWorldRecords::rowForRecord(*table, indexPath, dataArray);
}

void YVSTopWorldRecordsViewController::tableViewDidSelectRowAtIndexPath(UITableView* table,
                                                                        const NSIndexPath& indexPath) {
    table->deselectRowAtIndexPath(indexPath, true);
    if (indexPath.row < 0 || indexPath.row >= static_cast<int64_t>(dataArray.size()) || !dataArray[indexPath.row])
        return;
    YVSTopWorldRecords::openRecord(*this, *dataArray[indexPath.row]);
}
