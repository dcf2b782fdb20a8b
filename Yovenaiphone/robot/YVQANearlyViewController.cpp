/*
 * Shows a list of places on a page of its own, where selecting a row opens or closes it. The table
 * reads its rows from listArray and the price rule from currentReply, neither of which is filled
 * by these methods. The page is also the delegate of its rows: the three link actions meet in
 * openLink(), while the call action first shows an alert and goes on only when that is answered.
 */
#include "Yovenaiphone/robot/YVQANearlyViewController.h"

#include "Yovenaiphone/data/models/YVQANewContainerObject.h"
#include "Yovenaiphone/robot/YVQANearlyCell.h"
#include "Yovenaiphone/robot/YVRobotLinks.h"
#include "Yovenaiphone/widgets/YVLocalizedString.h"
#include "Yovenaiphone/widgets/YVNavigationBar.h"
#include "platform/uikit/UINavigationController.h"

// The page registers itself as the table's data source and delegate, so the table gets its rows,
// heights and selections from the methods below.
void YVQANearlyViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    const CGRect b = view()->bounds();
    const double bar = YVTopBarHeight();
    naviBar = std::make_shared<YVNavigationBar>(CGRectMake(0, 0, b.size.width, bar));
    naviBar->setLeftArrowBackItemWithWord(YVLocalizedString("返回"), YVLocalizedString(kTitle),
                                          self<YVQANearlyViewController>());
    view()->addSubview(naviBar);
    m_tableView = std::make_shared<UITableView>(CGRectMake(0, bar + 1, b.size.width, b.size.height - bar));
    m_tableView->setDataSource(self<YVQANearlyViewController>());
    m_tableView->setDelegate(self<YVQANearlyViewController>());
    view()->addSubview(m_tableView);
}

int64_t YVQANearlyViewController::tableViewNumberOfRowsInSection(UITableView*, int64_t) {
    return static_cast<int64_t>(listArray.size());
}

std::shared_ptr<UITableViewCell> YVQANearlyViewController::tableViewCellForRowAtIndexPath(
    UITableView* tableView, const NSIndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<YVQANearlyCell>(
        tableView->dequeueReusableCellWithIdentifier(YVQANearlyCell::kReuseIdentifier));
    if (!cell) {
        cell = YVQANearlyCell::loadFromNib();
        cell->selectionStyle = UITableViewCellSelectionStyle::None;
        cell->setTag(indexPath.row);
        // The page owns the table and so its cells; the cell's weak reference back avoids an
        // ownership cycle.
        cell->delegate = self<YVQANearlyViewController>();
    }
    const auto row = static_cast<size_t>(indexPath.row);
    cell->updateCellWithData(row < listArray.size() ? listArray[row] : nullptr, indexPath);
    cell->configPriceLabel(currentReply);
    return cell;
}

double YVQANearlyViewController::tableViewHeightForRowAtIndexPath(UITableView* tableView,
                                                                  const NSIndexPath& indexPath) {
    // With no places there is no row to measure, so a fixed height is returned.
    if (listArray.empty()) return 250;
    auto cell = std::dynamic_pointer_cast<YVQANearlyCell>(tableViewCellForRowAtIndexPath(tableView, indexPath));
    return cell ? cell->getHeight() : 250;
}

void YVQANearlyViewController::tableViewDidSelectRowAtIndexPath(UITableView* tableView, const NSIndexPath& indexPath) {
    const auto row = static_cast<size_t>(indexPath.row);
    if (row >= listArray.size() || !listArray[row]) return;
    // The open state is stored in the place, not in the cell, so it survives cell reuse. Other
    // holders of the same place object see the change too.
    listArray[row]->bOpen = !listArray[row]->bOpen;
    // The reload fetches heights and cells again; without it the row would keep its old size.
    if (tableView) tableView->reloadData();
}

// A link that yields a URL is pushed as a web page; one that does not is handed to
// YVRobotDialRowLink. If there is a URL but no navigation controller, nothing happens, and the
// link is not treated as a number to dial.
void YVQANearlyViewController::openLink(const std::optional<std::string>& link) {
    auto url = YVRobotRowLinkURL(link);
    auto nav = navigationController();
    if (url && nav)
        nav->pushViewController(YVRobotMakeWebPage(*url), true);
    else if (!url)
        YVRobotDialRowLink(link);
}

void YVQANearlyViewController::attachPostionClick(const std::optional<std::string>& url) { openLink(url); }
void YVQANearlyViewController::attachGotoClick(const std::optional<std::string>& url) { openLink(url); }
void YVQANearlyViewController::attachLeftClick(const std::optional<std::string>& url) { openLink(url); }

void YVQANearlyViewController::attachDailClick(const std::optional<std::string>& phoneNo) {
    // The alert's callback brings just the alert and a button index, so the number has to be kept
    // here until then. Each new tap on a call button overwrites it.
    tel = phoneNo;
    YVRobotShowDialAlert(phoneNo, self<YVQANearlyViewController>());
}

void YVQANearlyViewController::alertViewClickedButtonAtIndex(UIAlertView* alertView, int64_t buttonIndex) {
    // Without a stored number the answer is ignored; otherwise the helper decides what the button
    // index means.
    if (tel) YVRobotDialAlertClicked(alertView, buttonIndex, *tel);
}

// Pops this page from the navigation stack and returns true even when there is no controller to
// pop from.
bool YVQANearlyViewController::navigationBarShouldPopItem(UINavigationBar*, UINavigationItem*) {
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
    return true;
}
