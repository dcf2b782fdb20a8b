/*
 * Stateless helpers for a list of records: the caller passes in its table, records or screen, and
 * nothing is kept between calls. registerRows must run on a table before rowForRecord dequeues
 * from it, since both rely on the same reuse identifier. A server answer goes through
 * acceptedAnswer, which reports failures by way of flash.
 */
#include "Yovenaiphone/cover/YVSTopWorldRecords.h"

#include "Yovenaiphone/cover/YVSTopWoldListTableViewCell.h"
#include "Yovenaiphone/data/models/YVStatusObject.h"
#include "Yovenaiphone/data/models/YVTopWorldContainerObject.h"
#include "Yovenaiphone/robot/YVShareWebViewController.h"
#include "Yovenaiphone/shell/YVLoadingCoverManager.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UITableView.h"

void YVSTopWorldRecords::registerRows(UITableView& table) {
    table.registerNibForCellReuseIdentifier(
        [](const std::string& id) { return YVSTopWoldListTableViewCell::loadFromInterfaceFile(id); },
        YVSTopWoldListTableViewCell::kReuseIdentifier);
}

std::shared_ptr<UIView> YVSTopWorldRecords::makeChannelHeader() {
    auto header = std::make_shared<UIView>(CGRectMake(0, 0, 320, 47));
    // The picture's bottom edge lies at -228 + 275 = 47, exactly the header's height; a change to
    // one of these numbers needs the others adjusted.
    auto banner = std::make_shared<UIImageView>(CGRectMake(0, -228, 320, 275));
    banner->setImage(UIImage::imageNamed("topWorldChannelHeaderLarge"));
    header->addSubview(banner);
    return header;
}

std::shared_ptr<UITableViewCell> YVSTopWorldRecords::rowForRecord(
    UITableView& table, const NSIndexPath& indexPath, const std::vector<std::shared_ptr<YVTopWorld>>& records) {
    auto cell = table.dequeueReusableCellWithIdentifier(YVSTopWoldListTableViewCell::kReuseIdentifier, indexPath);
    auto row = std::dynamic_pointer_cast<YVSTopWoldListTableViewCell>(cell);
    // The range is checked before the record is read, and a null record is skipped too; in these
    // cases the dequeued cell is returned without being filled.
    if (row && indexPath.row >= 0 && indexPath.row < static_cast<int64_t>(records.size()) && records[indexPath.row])
        row->initData(*records[indexPath.row]);
    return cell;
}

void YVSTopWorldRecords::openRecord(UIViewController& from, const YVTopWorld& record) {
    // The address is dereferenced below, so a record without one has to leave here.
    if (!record.url) return;
    auto page = std::make_shared<YVShareWebViewController>();
    page->setShareButtonInfo(record.title.value_or(""));
    page->setTitle(kPageTitle);
    page->setUrl(*record.url);
    if (auto nav = from.navigationController()) nav->pushViewController(page, true);
}

std::shared_ptr<YVTopWorldContainerObject> YVSTopWorldRecords::acceptedAnswer(
    const std::shared_ptr<TMSerializable>& result) {
    // The cast gives null both for a missing result and for one of another type, so the next check
    // covers both.
    auto answer = std::dynamic_pointer_cast<YVTopWorldContainerObject>(result);
    if (!answer || !answer->result) {
        flash(kServerUnavailable);
        return nullptr;
    }
    // Only status 0 counts as success. The result was checked for null above, so reading its
    // status is possible here.
    if (answer->result->status != 0) {
        flash(answer->result->message.value_or(kServerUnavailable));
        return nullptr;
    }
    return answer;
}

void YVSTopWorldRecords::flash(const std::string& text) {
    YVLoadingCoverManager::defaultManager()->dismissLoadingWithContent(text);
}
