/*
 * Runs a paged history list for two kinds of record, leaving what differs between them to calls
 * such as makeProvider, readPage and fillCell. A pull at either end goes through
 * beginToReloadData, which notes the direction and has send start a new provider. The provider's
 * answer returns to modelDidFinishLoadWithResult, which replaces or extends questionsData and
 * reloads the table. The table methods read that same list, so it and the table must change
 * together. A full-height placeholder row stands in once a load has answered and the list is
 * empty.
 */
#include "Yovenaiphone/usercenter/YVUserHistoryViewController.h"

#include "TMCommon/TMUI/TMMessageCenter.h"
#include "Yovenaiphone/data/YVNetWorkStatus.h"
#include "Yovenaiphone/data/models/YVStatusObject.h"
#include "Yovenaiphone/data/models/YVUserAnswerContainerObject.h"
#include "Yovenaiphone/data/models/YVUserQuestionContainerObject.h"
#include "Yovenaiphone/data/providers/YVCatalogueProvider.h"
#include "Yovenaiphone/widgets/YVPlaceholderCell.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/WeakBind.h"
#include "platform/uikit/UINavigationController.h"

template <class Record>
void YVUserHistoryViewController<Record>::viewDidLoad() {
    YVPullTableViewController::viewDidLoad();
    auto root = view();
    root->setBackgroundColor(UIColor::whiteColor());
    // The system bar is hidden because the screen draws its own below, with this controller
    // handling the back item.
    if (auto nav = navigationController()) nav->setNavigationBarHidden(true, false);
    navigationBar = std::make_shared<YVNavigationBar>(CGRectMake(0, 0, root->bounds().size.width, YVTopBarHeight()));
    navigationBar->setLeftArrowBackItemWithWord("返回", barTitle(), this->template self<YVUserHistoryViewController>());
    root->addSubview(navigationBar);

    // Runs before the first load, so no separator lines show while the list is still empty.
    updateForPlaceholderCell();
    createHeaderWithHeight(0, 2);
    // Loads the first page as if the user had pulled down, without waiting for a gesture.
    beginToReloadData(PTRRefreshHeader);
    setRefreshHeader(false, false);
    tableView->separatorInset = UIEdgeInsetsMake(0, 0, 0, 0);

    NSNotificationCenter::defaultCenter().addObserver(
        this->template self<YVUserHistoryViewController>(), kReloadNotification,
        yv::weakBind(this, &YVUserHistoryViewController::refreshDataByReAskOrReAnswer));
}

template <class Record>
void YVUserHistoryViewController<Record>::beginToReloadData(int64_t refreshPos) {
    YVPullTableViewController::beginToReloadData(refreshPos);
    // Kept for the answer, which arrives later and needs it to choose between replacing the rows
    // and adding to them.
    currentRefreshPos = refreshPos;
    if (refreshPos == PTRRefreshHeader)
        pulledDown();
    else if (refreshPos == PTRRefreshFooter)
        pulledUp();
}

template <class Record>
void YVUserHistoryViewController<Record>::pulledDown() {
    // The empty cursor stands for the first page.
    send("", true);
}

template <class Record>
void YVUserHistoryViewController<Record>::pulledUp() {
    std::optional<std::string> cursor;
    // The last row's id names the page that follows. With no rows at all the cursor stays unset
    // and the empty one is sent, which asks for the first page.
    if (!questionsData.empty() && questionsData.back()) cursor = cursorOf(*questionsData.back());
    if (!questionsData.empty() && (!cursor || cursor->empty())) {
        // Without the last row's history id the next page cannot be named; asking with an empty
        // cursor would bring the first page again and repeat every row.
        return endPaging();
    }
    send(cursor.value_or(""), false);
}

template <class Record>
void YVUserHistoryViewController<Record>::send(const std::string& cursor, bool firstPage) {
    // Detaches the earlier request so that its late answer is not delivered here and mixed into
    // the new load.
    if (provider) provider->setDelegate(nullptr);
    provider = makeProvider(cursor);
    // Set before the request starts, so an answer given immediately still finds its receiver.
    provider->setDelegate(this->template self<YVUserHistoryViewController>());
    // Later pages go through startRefresh whether or not there is a connection; only a first page
    // asked for offline takes startRetrieve.
    if (!firstPage || YVNetWorkStatus::isConnectionAvailable())
        provider->startRefresh();
    else
        provider->startRetrieve(true);
}

template <class Record>
void YVUserHistoryViewController<Record>::endPaging() {
    // The loading state is ended here because no request was sent and so no answer will come to
    // end it.
    finishReloadingData();
    removeFooterView();
    setFooterViewWithContent(kAllLoaded);
}

template <class Record>
void YVUserHistoryViewController<Record>::onLoadDataError(const std::string& text) {
    // The rows already loaded stay in place; only the loading state ends and the message is shown.
    finishReloadingData();
    TMMessageCenter::defaultCenter()->sendMessage(text, true);
}

template <class Record>
void YVUserHistoryViewController<Record>::updateForPlaceholderCell() {
    if (!tableView) return;
    // Without rows the lines would be drawn around the placeholder.
    tableView->separatorStyle =
        questionsData.empty() ? UITableViewCellSeparatorStyle::None : UITableViewCellSeparatorStyle::SingleLine;
}

template <class Record>
void YVUserHistoryViewController<Record>::refreshDataByReAskOrReAnswer() {
    beginToReloadData(PTRRefreshHeader);
}

template <class Record>
void YVUserHistoryViewController<Record>::modelDidFinishLoadWithResult(TMDataProvider* from,
                                                                       const std::shared_ptr<TMSerializable>& result) {
    // Accepts only the answer of the current provider; one from a replaced request could clear or
    // extend the wrong list.
    if (!from || from != provider.get()) return;
    // Comes before the checks below, so each early return also leaves the loading state.
    finishReloadingData();
    // From the next reload on, an empty list is reported as one placeholder row instead of none.
    judgeBeginFinished = true;
    const auto page = readPage(result);
    if (!page || !page->result) return onLoadDataError(kNoData);
    if (page->result->status != 0) {
        const auto& message = page->result->message;
        // The service's own message is preferred; a missing or empty one is replaced by the
        // general text.
        return onLoadDataError(message && !message->empty() ? *message : std::string(kDataError));
    }
    // Cleared only after the page has passed its checks, so a failed refresh keeps the old rows on
    // screen.
    if (currentRefreshPos == PTRRefreshHeader) questionsData.clear();
    for (const auto& record : page->records)
        if (record) questionsData.push_back(record);
    tableView->reloadData();
    // A page shorter than kStep is taken as the last. The count is of records received, nulls
    // included, so dropped ones do not end paging early. If the last page is exactly full, one
    // more pull brings an empty page and ends it.
    if (static_cast<int64_t>(page->records.size()) < kStep) {
        removeFooterView();
        setFooterViewWithContent(kAllLoaded);
    } else {
        setFooterViewWithArrowStyle(2);
    }
    updateForPlaceholderCell();
}

template <class Record>
void YVUserHistoryViewController<Record>::modelDidFinishLoadWithError(TMDataProvider* from, const NSError& error) {
    if (!from || from != provider.get()) return;
    finishReloadingData();
    // An answer that could not be parsed ends the load silently, keeping the rows and showing no
    // message.
    if (error.domain == "NSXMLParserErrorDomain") return;
    onLoadDataError(error.localizedDescription);
}

template <class Record>
int64_t YVUserHistoryViewController<Record>::tableViewNumberOfRowsInSection(UITableView*, int64_t) {
    if (!questionsData.empty()) return static_cast<int64_t>(questionsData.size());
    // Before the first answer the table has no rows, so the placeholder does not claim an empty
    // history while loading.
    return judgeBeginFinished ? 1 : 0;
}

template <class Record>
std::shared_ptr<UITableViewCell> YVUserHistoryViewController<Record>::tableViewCellForRowAtIndexPath(
    UITableView* table, const NSIndexPath& path) {
    // The placeholder is row 0 of an empty list, so it falls outside the range and is made here;
    // the same test keeps any other index from reading past the list.
    if (path.row < 0 || path.row >= static_cast<int64_t>(questionsData.size())) {
        auto placeholder = std::make_shared<YVPlaceholderCell>(UITableViewCellStyle::Default, "");
        placeholder->setBackgroundColor(UIColor::clearColor());
        placeholder->initInfoLabelWith(placeholderText());
        return placeholder;
    }
    auto cell = table->dequeueReusableCellWithIdentifier(kReuseIdentifier);
    if (!cell) {
        // What is set in this branch is the same for each row and done once. fillCell runs for
        // reused cells too, so it has to reset whatever the previous record left.
        cell = makeCell();
        cell->setBackgroundColor(UIColor::clearColor());
        cell->selectionStyle = UITableViewCellSelectionStyle::Gray;
    }
    fillCell(*cell, questionsData[path.row]);
    return cell;
}

template <class Record>
double YVUserHistoryViewController<Record>::tableViewHeightForRowAtIndexPath(UITableView*, const NSIndexPath& path) {
    // The placeholder takes the whole screen's height; this range test must match the one that
    // builds the cell.
    if (path.row < 0 || path.row >= static_cast<int64_t>(questionsData.size())) return view()->bounds().size.height;
    return heightOf(questionsData[path.row].get());
}

template <class Record>
void YVUserHistoryViewController<Record>::tableViewDidSelectRowAtIndexPath(UITableView* table,
                                                                           const NSIndexPath& path) {
    // Done first, so the row is not left highlighted when the user returns, and the placeholder
    // loses its highlight too.
    table->deselectRowAtIndexPath(path, false);
    if (path.row < 0 || path.row >= static_cast<int64_t>(questionsData.size())) return;
    auto screen = screenFor(questionsData[path.row]);
    auto nav = navigationController();
    // Nothing opens when the record has no screen or the controller is outside a navigation stack.
    if (screen && nav) nav->pushViewController(screen, true);
}

template <class Record>
std::shared_ptr<UIView> YVUserHistoryViewController<Record>::tableViewViewForFooterInSection(UITableView*, int64_t) {
    return std::make_shared<UIView>();
}

template <class Record>
bool YVUserHistoryViewController<Record>::navigationBarShouldPopItem(UINavigationBar*, UINavigationItem*) {
    // This bar does not belong to the navigation controller, so the back item has to pop the
    // screen explicitly.
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
    return true;
}

// The template's bodies are in a source file, so other units can link only against the kinds
// instantiated here. A further record type needs its own line, or its methods stay undefined at
// link time.
template class YVUserHistoryViewController<YVUserQuestionObject>;
template class YVUserHistoryViewController<YVUserAnswerObject>;
