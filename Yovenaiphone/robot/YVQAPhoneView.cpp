/*
 * Shows a list of firms in a table that starts short and grows in place, and offers to call the
 * selected one. The list and the number of rows shown are kept apart: loading and growing set the
 * count, then reload the table, then fit the card's height. A call takes two steps joined by
 * currentFirm, which the row tap stores and the action sheet's answer reads.
 */
#include "Yovenaiphone/robot/YVQAPhoneView.h"

#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "Yovenaiphone/data/models/YVQANewContainerObject.h"
#include "Yovenaiphone/robot/YVQAPhoneCell.h"
#include "Yovenaiphone/robot/YVRobotLinks.h"
#include "platform/uikit/UIApplication.h"

namespace {
constexpr YVQACardView::SourceMark kPhoneMark{"qaringlo.png", "卡泽号簿", 7};
}

void YVQAPhoneView::build() {
    buildTable();
    m_tableView->separatorColor = colorWithRGBHex(0xe9e9e9);
    m_tableView->separatorInset = UIEdgeInsetsMake(10, 0, 0, 12);
    m_tableView->rowHeight = kRowHeight;
    m_tableView->setDataSource(self<YVQAPhoneView>());
    m_tableView->setDelegate(self<YVQAPhoneView>());
    buildInfoView(&kPhoneMark, kArrowDown);
}

void YVQAPhoneView::updatePhoneList(const std::shared_ptr<YVFirmtel>& firmtel) {
    // A null answer empties the list, so rows of an earlier answer do not stay.
    listArray = firmtel ? firmtel->firm : std::vector<std::shared_ptr<YVFirm>>{};
    currentCount = firstShownRows(static_cast<int64_t>(listArray.size()), kFirstCount);
    m_tableView->reloadData();
    adjustHeightOfTableview();
}

void YVQAPhoneView::seeMore() {
    // The new count must be stored before the reload, because the table asks
    // tableViewNumberOfRowsInSection, which answers from currentCount and not from the list's
    // size.
    currentCount = moreShownRows(currentCount, static_cast<int64_t>(listArray.size()), kStep);
    m_tableView->reloadData();
    adjustHeightOfTableview();
}

int64_t YVQAPhoneView::tableViewNumberOfRowsInSection(UITableView*, int64_t) { return currentCount; }

double YVQAPhoneView::tableViewHeightForRowAtIndexPath(UITableView*, const NSIndexPath&) { return kRowHeight; }

std::shared_ptr<UITableViewCell> YVQAPhoneView::tableViewCellForRowAtIndexPath(UITableView* tableView,
                                                                               const NSIndexPath& indexPath) {
    auto cell =
        std::dynamic_pointer_cast<YVQAPhoneCell>(tableView->dequeueReusableCellWithIdentifier(kReuseIdentifier));
    if (!cell) cell = std::make_shared<YVQAPhoneCell>(UITableViewCellStyle::Default, kReuseIdentifier);
    cell->width = static_cast<int64_t>(frame().size.width);
    cell->delegate = self();
    // A negative row turns into a huge unsigned value, so the single comparison covers both ends
    // of the list; a row outside it gets a null firm and blank labels.
    const auto row = static_cast<size_t>(indexPath.row);
    cell->updateCellWithDataIndexPath(row < listArray.size() ? listArray[row] : nullptr, indexPath);
    return cell;
}

void YVQAPhoneView::tableViewDidSelectRowAtIndexPath(UITableView*, const NSIndexPath& indexPath) {
    dailClick(indexPath);
}

void YVQAPhoneView::dailClick(const NSIndexPath& indexPath) {
    const auto row = static_cast<size_t>(indexPath.row);
    if (row >= listArray.size()) return;
    // Stored before the number is checked, so currentFirm follows the last valid row tapped even
    // when that firm has no number and no sheet appears.
    currentFirm = listArray[row];
    if (!currentFirm || !YVRobotHasText(currentFirm->tel)) return;
    auto sheet = std::make_shared<UIActionSheet>("", self<YVQAPhoneView>(), "取消", "呼叫" + *currentFirm->tel);
    sheet->showInView(self<YVQAPhoneView>());
}

void YVQAPhoneView::actionSheetClickedButtonAtIndex(UIActionSheet* actionSheet, int64_t buttonIndex) {
    // The call button is the sheet's destructive one, so its index is asked of the sheet; any
    // other button ends here.
    if (!actionSheet || buttonIndex != actionSheet->destructiveButtonIndex() || !currentFirm) return;
    const std::string number = currentFirm->tel.value_or("");
    // The report goes out before the address is formed, so a confirmed number that yields no
    // dialling address is still reported.
    sendTapReport(delegate(), "firm", "tel", number);
    // Only a plain number makes a dialling address; anything else opens nothing.
    if (auto url = YVRobotTelURL(number)) UIApplication::sharedApplication()->openURL(*url);
}
