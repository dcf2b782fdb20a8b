/*
 * Lists the answerers from dataArray and leads from a tapped avatar to that person's page. The
 * table asks this controller for rows, each row is filled from the answer at the same index, and
 * the tap comes back through the notification center, not through the table delegate. The
 * controller listens only between viewWillAppear and viewWillDisappear. Nothing here reloads the
 * table, so dataArray should be set before the screen is shown.
 */
#include "Yovenaiphone/detail/YVAnswerPeopleShowViewController.h"

#include "Yovenaiphone/detail/YVAnswerPeopleShowCell.h"
#include "Yovenaiphone/usercenter/YVGuestStatueViewController.h"
#include "Yovenaiphone/widgets/YVLocalizedString.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/TextObject.h"
#include "platform/foundation/WeakBind.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIScreen.h"

void YVAnswerPeopleShowViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    // The screen draws its own bar below, so the navigation controller's bar is hidden to avoid
    // showing two.
    if (auto nav = navigationController()) nav->setNavigationBarHidden(true, false);
    auto root = view();
    root->setBackgroundColor(UIColor::whiteColor());
    const double top = YVTopBarHeight();
    navigationBar = std::make_shared<YVNavigationBar>(CGRectMake(0, 0, root->frame().size.width, top));
    navigationBar->setLeftArrowBackItemWithWord(YVLocalizedString("返回"), YVLocalizedString("回答者"),
                                                self<YVAnswerPeopleShowViewController>());
    root->addSubview(navigationBar);

    peopleTableView = std::make_shared<UITableView>(CGRectMake(
        root->frame().origin.x, top + 1, root->frame().size.width, UIScreen::mainScreen()->bounds().size.height - top));
    // Each cell draws its own end line, so the table's separators are turned off.
    peopleTableView->separatorStyle = UITableViewCellSeparatorStyle::None;
    auto me = self<YVAnswerPeopleShowViewController>();
    peopleTableView->setDelegate(me);
    peopleTableView->setDataSource(me);
    peopleTableView->setBackgroundColor(UIColor::whiteColor());
    root->addSubview(peopleTableView);
}

void YVAnswerPeopleShowViewController::viewWillAppear(bool animated) {
    UIViewController::viewWillAppear(animated);
    // Must stay paired with the removal in viewWillDisappear: without it, returning to this screen
    // would register again, and one tap could push two pages.
    NSNotificationCenter::defaultCenter().addObserver(
        self<YVAnswerPeopleShowViewController>(), YVAnswerPeopleShowCell::kGotoGuestStatueNotification,
        yv::weakBind(this, &YVAnswerPeopleShowViewController::gotoGuestView));
}

void YVAnswerPeopleShowViewController::viewWillDisappear(bool animated) {
    UIViewController::viewWillDisappear(animated);
    // Drops every registration of this controller, not just the one above; an observer meant to
    // work while the screen is covered would be lost here too.
    NSNotificationCenter::defaultCenter().removeObserver(this);
}

// Returns true even without a navigation controller, when nothing is popped.
bool YVAnswerPeopleShowViewController::navigationBarShouldPopItem(UINavigationBar*, UINavigationItem*) {
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
    return true;
}

int64_t YVAnswerPeopleShowViewController::tableViewNumberOfRowsInSection(UITableView*, int64_t) {
    return static_cast<int64_t>(dataArray.size());
}

std::shared_ptr<UITableViewCell> YVAnswerPeopleShowViewController::tableViewCellForRowAtIndexPath(
    UITableView* tableView, const NSIndexPath& indexPath) {
    // The cast gives null both when there is no cell to reuse and when the cell is of another
    // type; either way a new one is made.
    auto cell = std::dynamic_pointer_cast<YVAnswerPeopleShowCell>(
        tableView->dequeueReusableCellWithIdentifier(YVAnswerPeopleShowCell::kReuseIdentifier));
    if (!cell) cell = YVAnswerPeopleShowCell::loadFromInterfaceFile();
    // The sign is checked before the cast, as a negative row would turn into a huge unsigned
    // index. A row outside the array returns the cell without filling it.
    if (indexPath.row >= 0 && static_cast<size_t>(indexPath.row) < dataArray.size())
        cell->initData(dataArray[static_cast<size_t>(indexPath.row)]);
    return cell;
}

// Equals the cell's own height of 67, whose end line sits at 66; change them together.
double YVAnswerPeopleShowViewController::tableViewHeightForRowAtIndexPath(UITableView*, const NSIndexPath&) {
    return kRowHeight;
}

void YVAnswerPeopleShowViewController::gotoGuestView(const NSNotification& note) {
    const std::string* userID = yv::TextObject::textOf(note.object.get());
    auto nav = navigationController();
    // A notification whose object yields no text is ignored, as is one that arrives without a
    // navigation controller to push on.
    if (!userID || !nav) return;
    auto page = std::make_shared<YVGuestStatueViewController>();
    // The id is set before the push, so the page has it by the time its view loads.
    page->setUserIDStr(*userID);
    nav->pushViewController(page, true);
}
