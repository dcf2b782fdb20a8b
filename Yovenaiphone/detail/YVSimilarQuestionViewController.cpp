/*
 * Loads the list page by page and shows it. beginToReloadData takes the offset from pageCursor and
 * starts a search provider; its answer or error returns through the two delegate methods, which
 * first ask the cursor whether it belongs to the current request. A first page replaces
 * questionArray and later pages are appended. Row count, cells, heights and selection all read
 * questionArray, so a change to it has to be followed by reloadData.
 */
#include "Yovenaiphone/detail/YVSimilarQuestionViewController.h"

#include "TMCommon/TMUI/TMMessageCenter.h"
#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "Yovenaiphone/data/YVNetWorkStatus.h"
#include "Yovenaiphone/data/models/YVQANewContainerObject.h"
#include "Yovenaiphone/data/providers/YVSearchProvider.h"
#include "Yovenaiphone/detail/YVMutipleQuestionDetailViewController.h"
#include "Yovenaiphone/detail/YVSimilarQuestionTableViewCell.h"
#include "Yovenaiphone/widgets/YVNavigationBar.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/WeakBind.h"
#include "platform/graphics/UIFont.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIScreen.h"

using Similar = YVSimilarQuestionViewController;
using Row = YVSimilarQuestionTableViewCell;

// Ends the registration made in viewDidLoad, so the notification center keeps no entry for a
// screen that is gone.
Similar::~YVSimilarQuestionViewController() { NSNotificationCenter::defaultCenter().removeObserver(this); }

void Similar::viewDidLoad() {
    YVPullTableViewController::viewDidLoad();
    auto root = view();
    auto me = self<Similar>();
    root->setBackgroundColor(UIColor::whiteColor());
    navigationBar = std::make_shared<YVNavigationBar>(CGRectMake(0, 0, root->bounds().size.width, 64));
    navigationBar->setLeftArrowBackItemWithWord("返回", "相关知识", me);
    auto close = UIButton::buttonWithType(UIButtonType::Custom);
    close->setTitle("关闭", UIControlStateNormal);
    close->setTitleColor(colorFromHexString("#0c82da"), UIControlStateNormal);
    close->titleLabel()->setFont(UIFont::systemFontOfSize(16.5));
    close->setFrame(CGRectMake(70, 22.5, 40, 40));
    close->addTarget(me, &Similar::closeBtnClick, UIControlEventTouchUpInside);
    navigationBar->addSubview(close);
    root->addSubview(navigationBar);

    // The identifier has to be the one tableViewCellForRowAtIndexPath dequeues with, and the class
    // is registered before the first load can ask for cells.
    tableView->registerClassForCellReuseIdentifier<Row>(Row::kReuseIdentifier);
    tableView->separatorStyle = UITableViewCellSeparatorStyle::None;
    createHeaderWithHeight(0, 2);
    // Asks for the first page at once, without waiting for the user to pull.
    beginToReloadData(PTRRefreshHeader);
    setRefreshHeader(false, false);

    NSNotificationCenter::defaultCenter().addObserver(
        me, kDismissSimilarNotification,
        yv::weakBind(this, [](Similar& s, const NSNotification&) { s.dismissViewControllerAnimated(true, nullptr); }));
}

void Similar::beginToReloadData(int64_t refreshPos) {
    // Read once and used twice, so the toast and the flag given to start below cannot disagree.
    const bool online = YVNetWorkStatus::isConnectionAvailable();
    if (!online) TMMessageCenter::defaultCenter()->sendMessage("网络不给力", true);
    YVPullTableViewController::beginToReloadData(refreshPos);
    // Fifty pages are the end: past them loading stops instead of spinning for ever.
    if (!beginPage(refreshPos, nullptr)) return;
    // The provider about to be replaced loses its delegate first, so a late answer from it no
    // longer reaches this screen.
    if (searchProvider) searchProvider->setDelegate(nullptr);
    searchProvider =
        YVSearchProvider::createWithQuerywordingWithOffsetLimit(questionTitle, pageCursor.offset(), kPageSize);
    // Delegate and cursor are set before start: an answer delivered during start would otherwise
    // find no receiver, or be turned away as not current.
    searchProvider->setDelegate(self<Similar>());
    pageCursor.asked(searchProvider);
    searchProvider->start(!online);
}

void Similar::modelDidFinishLoadWithResult(TMDataProvider* from, const std::shared_ptr<TMSerializable>& result) {
    if (!pageCursor.isCurrent(from)) return;  // only the request held may change the list
    // Comes before the answer is examined, so the early returns below also end the loading state.
    finishReloadingData();
    auto answer = std::dynamic_pointer_cast<YVSearchContainerObject>(result);
    if (answer) searchContainer = answer;
    if (!answer) {
        TMMessageCenter::defaultCenter()->sendMessage("数据错误，请稍候重试.", true);
        return;
    }
    // The search by the question's title finds the question itself too: a list of the questions
    // like it leaves it out.
    std::vector<std::shared_ptr<YVQANewQuestion>> found;
    // Ten hits that include the question itself leave nine rows. With no questionID set nothing is
    // filtered out.
    for (const auto& q : answer->question)
        if (!q || !questionID || q->dataID != questionID) found.push_back(q);
    // A first page replaces the rows even when it is empty, so a refresh never leaves old results
    // standing. The end of the list is then judged by the raw answer and not by found: a later
    // page whose only hit was the question itself adds no row but does not count as the end.
    if (pageCursor.isFirstPage()) {
        questionArray = std::move(found);
    } else if (answer->question.empty()) {
        // An empty next page ends the list: the rows stay and the offset goes back to the last
        // page that had rows, so a later pull asks for the same page again.
        pageCursor.giveBack();
        tableView->reloadData();
        removeFooterView();
        return;
    } else {
        questionArray.insert(questionArray.end(), found.begin(), found.end());
    }
    tableView->reloadData();
    setFooterViewWithArrowStyle(2);
}

void Similar::modelDidFinishLoadWithError(TMDataProvider* from, const NSError& error) {
    // A late failure of an older request must not reach giveBack, which would move the cursor
    // under the newer one.
    if (!pageCursor.isCurrent(from)) return;
    finishReloadingData();
    pageCursor.giveBack();  // the failed page is asked for again (a first page is at 0 anyway)
    if (error.domain != "NSXMLParserErrorDomain")
        TMMessageCenter::defaultCenter()->sendMessage(error.localizedDescription, true);
}

int64_t Similar::tableViewNumberOfRowsInSection(UITableView*, int64_t) {
    return static_cast<int64_t>(questionArray.size());
}

std::shared_ptr<UITableViewCell> Similar::tableViewCellForRowAtIndexPath(UITableView* table,
                                                                         const NSIndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<Row>(table->dequeueReusableCellWithIdentifier(Row::kReuseIdentifier));
    if (!cell) cell = std::make_shared<Row>(UITableViewCellStyle::Default, Row::kReuseIdentifier);
    // The row is signed, so a negative value is ruled out before the cast, which would turn it
    // into a huge index.
    if (indexPath.row >= 0 && static_cast<size_t>(indexPath.row) < questionArray.size())
        cell->initViewWithQuestion(questionArray[static_cast<size_t>(indexPath.row)]);
    cell->selectionStyle = UITableViewCellSelectionStyle::Gray;
    return cell;
}

double Similar::tableViewHeightForRowAtIndexPath(UITableView*, const NSIndexPath& indexPath) {
    if (indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= questionArray.size()) return 0;
    // A fresh row measures: a reused one would carry another question's layout.
    Row measuring(UITableViewCellStyle::Default, Row::kReuseIdentifier);
    // The same method fills the visible cell, so measured height and real layout stay in step when
    // the row's spacing changes. Each height query costs one full layout of a row.
    measuring.initViewWithQuestion(questionArray[static_cast<size_t>(indexPath.row)]);
    return measuring.frame().size.height;
}

void Similar::tableViewDidSelectRowAtIndexPath(UITableView* table, const NSIndexPath& indexPath) {
    // Done before the checks, so the highlight goes away even when nothing is opened.
    table->deselectRowAtIndexPath(indexPath, false);
    auto nav = navigationController();
    if (!nav || indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= questionArray.size()) return;
    auto detail = std::make_shared<YVMutipleQuestionDetailViewController>();
    detail->setShowCloseBtn(true);
    detail->setQuestionID(questionArray[static_cast<size_t>(indexPath.row)]->dataID);
    detail->setSourceIndex(sourceIndex);
    nav->pushViewController(detail, true);
}

bool Similar::navigationBarShouldPopItem(UINavigationBar*, UINavigationItem*) {
    // This bar was made by the screen itself and not by the navigation controller, so going back
    // has to be asked of the controller explicitly.
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
    return true;
}

void Similar::closeBtnClick() {
    auto nav = navigationController();
    if (!nav) return;
    // The screen at sourceIndex while it is below this one; otherwise the root, never out of range.
    const auto& stack = nav->viewControllers();
    // The + 1 keeps the target strictly below the top screen. In a stack of four, index 1 pops to
    // the second screen, while index 3 is the top itself and goes to the root, as does a negative
    // index.
    if (sourceIndex >= 0 && static_cast<size_t>(sourceIndex) + 1 < stack.size())
        nav->popToViewController(stack[static_cast<size_t>(sourceIndex)], true);
    else
        nav->popToRootViewControllerAnimated(true);
}
