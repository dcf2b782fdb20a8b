/*
 * Stacks fixed bands down the screen and lets the table fill the rest. The controller is the
 * table's delegate and data source, so reloadData at the end of viewDidLoad leads back to the row
 * methods here, and each cell fills itself. The member list is the one piece of data passed on, to
 * the head view.
 */
#include "Yovenaiphone/usercenter/YVQQGroupGuestStatueViewController.h"

#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "Yovenaiphone/usercenter/YVQQGroupGuestStatueCell.h"
#include "Yovenaiphone/usercenter/YVQQGroupGuestStatueHeadView.h"
#include "Yovenaiphone/widgets/YVNavigationBar.h"
#include "platform/graphics/UIFont.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"

YVQQGroupGuestStatueViewController::YVQQGroupGuestStatueViewController()
    : dataArray(YVQQGroupGuestStatueHeadView::defaultMembers()) {}

void YVQQGroupGuestStatueViewController::viewDidLoad() {
    // Runs first because the code below uses the table view without creating it.
    YVPullTableViewController::viewDidLoad();
    auto root = view();
    auto me = self<YVQQGroupGuestStatueViewController>();
    const double W = root->bounds().size.width, H = root->bounds().size.height;
    root->setBackgroundColor(colorFromHexString("#f1f1f1"));
    navBar = std::make_shared<YVNavigationBar>(CGRectMake(0, 0, W, 64));
    navBar->setLeftArrowBackItemWithWord("返回", kTitle, me);
    root->addSubview(navBar);
    // The head takes the list by value, so later changes to this controller's dataArray do not
    // reach the strip. It covers 64 to 214.
    headView = YVQQGroupGuestStatueHeadView::createWithFrame(CGRectMake(0, 64, W, 150), dataArray);
    root->addSubview(headView);

    // A sibling of the table and not part of it, so it stays in place while the rows scroll. It
    // covers 224 to 264; the gaps of 10 points above and 3 below show the grey background.
    auto header = std::make_shared<UIView>(CGRectMake(0, 224, W, 40));
    header->setBackgroundColor(UIColor::whiteColor());
    auto label = std::make_shared<UILabel>(CGRectMake(30, 0, W - 30, 40));
    label->setBackgroundColor(UIColor::clearColor());
    label->setFont(UIFont::systemFontOfSize(14));
    label->setTextAlignment(NSTextAlignment::Left);
    label->setText(kSectionTitle);
    header->addSubview(label);
    root->addSubview(header);

    // Must come before the reload: UITableView's dequeue with an index path requires a registered
    // class for the identifier.
    tableView->registerClassForCellReuseIdentifier<YVQQGroupGuestStatueCell>(kCellIdentifier);
    // The table takes what is left: a height of 568 gives it 301 points, less than the 5 × 100
    // points of its rows, so they scroll.
    tableView->setFrame(CGRectMake(0, 267, W, H - 267));
    tableView->setDelegate(me);
    tableView->setDataSource(me);
    setPullContentInset("{0,0,40,0}");
    tableView->reloadData();
}

int64_t YVQQGroupGuestStatueViewController::tableViewNumberOfRowsInSection(UITableView*, int64_t) { return kRows; }

double YVQQGroupGuestStatueViewController::tableViewHeightForRowAtIndexPath(UITableView*, const NSIndexPath&) {
    return kRowHeight;
}

std::shared_ptr<UITableViewCell> YVQQGroupGuestStatueViewController::tableViewCellForRowAtIndexPath(
    UITableView* table, const NSIndexPath& indexPath) {
    if (!table) return nullptr;
    // Another cell type under this identifier would make the cast null, and null is returned.
    auto cell = std::dynamic_pointer_cast<YVQQGroupGuestStatueCell>(
        table->dequeueReusableCellWithIdentifier(kCellIdentifier, indexPath));
    if (cell) cell->setData();
    return cell;
}

// The answer is true even when no navigation controller is there to pop from, and the item is not
// looked at.
bool YVQQGroupGuestStatueViewController::navigationBarShouldPopItem(UINavigationBar*, UINavigationItem*) {
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
    return true;
}

// Success and failure end alike: the reloading state is closed and neither the result nor the
// error is read.
void YVQQGroupGuestStatueViewController::modelDidFinishLoadWithResult(TMDataProvider*,
                                                                      const std::shared_ptr<TMSerializable>&) {
    finishReloadingData();
}

void YVQQGroupGuestStatueViewController::modelDidFinishLoadWithError(TMDataProvider*, const NSError&) {
    finishReloadingData();
}
