/*
 * Keeps the records and serves them to the table as its data source and delegate. A subclass
 * registers the rows, starts each request through askedFor, passes the answer through
 * acceptedAnswer and hands its records to appendRecords. dataArray and the cursor's offset move
 * together there, so a subclass that replaces the rows must also set the offset back first.
 */
#include "Yovenaiphone/cover/YVSTopWorldRecordsViewController.h"

#include "Yovenaiphone/cover/YVSTopWoldListTableViewCell.h"
#include "Yovenaiphone/data/models/YVStatusObject.h"
#include "Yovenaiphone/data/models/YVTopWorldContainerObject.h"
#include "Yovenaiphone/data/providers/YVTopWorldProvider.h"
#include "Yovenaiphone/robot/YVShareWebViewController.h"
#include "Yovenaiphone/widgets/YVLoadingCoverManager.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UINavigationController.h"

void YVSTopWorldRecordsViewController::askedFor(const std::shared_ptr<YVTopWorldProvider>& provider) {
    topWorldProvider = provider;
    // The cursor learns of the same provider that is stored, so the two stay in step; null is
    // passed when a list is cleared and no answer is awaited.
    pageCursor.asked(provider);
}

void YVSTopWorldRecordsViewController::appendRecords(const std::vector<std::shared_ptr<YVTopWorld>>& records) {
    dataArray.insert(dataArray.end(), records.begin(), records.end());
    // The offset grows by what arrived, not by kPageSize: pages of 10 and 7 records take it from 0
    // to 17, where the next keyword page starts.
    pageCursor.setOffset(pageCursor.offset() + static_cast<int64_t>(records.size()));
    // The reload comes after the insert because the row count is read straight from dataArray.
    tableView->reloadData();
}

void YVSTopWorldRecordsViewController::registerRows() {
    // The table calls this factory when it needs a new row. tableViewCellForRowAtIndexPath
    // dequeues under the same identifier, so registration has to come first.
    tableView->registerNibForCellReuseIdentifier(
        [](const std::string& id) { return YVSTopWoldListTableViewCell::loadFromInterfaceFile(id); },
        YVSTopWoldListTableViewCell::kReuseIdentifier);
}

std::shared_ptr<UIView> YVSTopWorldRecordsViewController::makeChannelHeader() {
    auto header = std::make_shared<UIView>(CGRectMake(0, 0, 320, 47));
    // -228 + 275 = 47 puts the picture's bottom edge on the header's bottom edge.
    auto banner = std::make_shared<UIImageView>(CGRectMake(0, -228, 320, 275));
    banner->setImage(UIImage::imageNamed("topWorldChannelHeaderLarge"));
    header->addSubview(banner);
    return header;
}

std::shared_ptr<YVTopWorldContainerObject> YVSTopWorldRecordsViewController::acceptedAnswer(
    const std::shared_ptr<TMSerializable>& result) {
    auto answer = std::dynamic_pointer_cast<YVTopWorldContainerObject>(result);
    // A null result, a result of another type and an answer without its status object all end
    // here, before the status is read.
    if (!answer || !answer->result) {
        flash(kServerUnavailable);
        return nullptr;
    }
    if (answer->result->status != 0) {
        flash(answer->result->message.value_or(kServerUnavailable));
        return nullptr;
    }
    return answer;
}

void YVSTopWorldRecordsViewController::flash(const std::string& text) {
    YVLoadingCoverManager::defaultManager()->dismissLoadingWithContent(text);
}

int64_t YVSTopWorldRecordsViewController::tableViewNumberOfRowsInSection(UITableView*, int64_t) {
    return static_cast<int64_t>(dataArray.size());
}

double YVSTopWorldRecordsViewController::tableViewHeightForRowAtIndexPath(UITableView*, const NSIndexPath&) {
    return YVSTopWoldListTableViewCell::kHeight;
}

std::shared_ptr<UITableViewCell> YVSTopWorldRecordsViewController::tableViewCellForRowAtIndexPath(
    UITableView* table, const NSIndexPath& indexPath) {
    auto cell = table->dequeueReusableCellWithIdentifier(YVSTopWoldListTableViewCell::kReuseIdentifier, indexPath);
    auto row = std::dynamic_pointer_cast<YVSTopWoldListTableViewCell>(cell);
    // Index and record are checked before use; if either fails, the cell goes back to the table
    // without being filled, as a cell must be returned in any case.
    if (row && indexPath.row >= 0 && indexPath.row < static_cast<int64_t>(dataArray.size()) && dataArray[indexPath.row])
        row->initData(*dataArray[indexPath.row]);
    return cell;
}

void YVSTopWorldRecordsViewController::tableViewDidSelectRowAtIndexPath(UITableView* table,
                                                                        const NSIndexPath& indexPath) {
    // Deselecting comes before the checks, so the row does not stay highlighted when its record
    // cannot be opened.
    table->deselectRowAtIndexPath(indexPath, true);
    if (indexPath.row < 0 || indexPath.row >= static_cast<int64_t>(dataArray.size()) || !dataArray[indexPath.row])
        return;
    // The reference points into the record held by dataArray, so the list must not be changed
    // while it is in use.
    const YVTopWorld& record = *dataArray[indexPath.row];
    if (!record.url) return;
    auto page = std::make_shared<YVShareWebViewController>(record.title);
    page->setTitle(kPageTitle);
    page->url = record.url;
    if (auto nav = navigationController()) nav->pushViewController(page, true);
}
