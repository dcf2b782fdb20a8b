/*
 * Lists the magazine's issues page by page and opens the article pager when a cell reports a tap.
 * A pull enters beginToReloadData and reaches getDaily, which starts a provider for the cursor's
 * offset and registers it with pageCursor. Both answer methods first ask pageCursor whether the
 * sender is that newest request. A good page is kept in container and merged into dataArray by
 * initDataWithDaily, while a bad one goes through pageFailed, which hands the page back to the
 * cursor.
 */
#include "Yovenaiphone/games/YVNewDailyViewController.h"

#include <nlohmann/json.hpp>

#include "TMCommon/TMUI/TMMessageCenter.h"
#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "Yovenaiphone/data/YVNetWorkStatus.h"
#include "Yovenaiphone/data/YVStatisticsManager.h"
#include "Yovenaiphone/data/models/YVDailyContainerObject.h"
#include "Yovenaiphone/data/models/YVStatusObject.h"
#include "Yovenaiphone/data/providers/YVDailyProvider.h"
#include "Yovenaiphone/games/YVDailyViewCell.h"
#include "Yovenaiphone/games/YVDailyWebViewController.h"
#include "Yovenaiphone/widgets/YVViewMakers.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSNumber.h"
#include "platform/foundation/WeakBind.h"
#include "platform/graphics/UIFont.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIScreen.h"

void YVNewDailyViewController::viewDidLoad() {
    YVPullTableViewController::viewDidLoad();
    auto root = view();
    root->setBackgroundColor(UIColor::whiteColor());
    // The screen draws its own bar below, so the navigation controller's would be a second one.
    if (auto nav = navigationController()) nav->setNavigationBarHidden(true, false);

    nomalNavBar = std::make_shared<YVNavigationBar>(CGRectMake(0, 0, root->bounds().size.width, YVTopBarHeight()));
    nomalNavBar->setLeftArrowBackItemWithWord("返回", "悠维日刊", self<YVNewDailyViewController>());
    root->addSubview(nomalNavBar);

    dataArray.clear();
    // This class does not create tableView, so the base viewDidLoad must have run by now. Only the
    // top and height change: a screen 568 high gives a table from 64 down, 504 high.
    const CGRect table = tableView->frame();
    const double screenHeight = UIScreen::mainScreen()->bounds().size.height;
    tableView->setFrame(CGRectMake(table.origin.x, 64, table.size.width, screenHeight - 64));
    root->setBackgroundColor(colorWithRGBHex(0xF1F1F1));
    tableView->setBackgroundColor(colorWithRGBHex(0xF1F1F1));

    createHeaderWithHeight(0, 2);
    // The first page takes the same path as a pull-down refresh, including the notice when there
    // is no connection.
    beginToReloadData(PTRRefreshHeader);
    setRefreshHeader(false, false);

    tableView->separatorStyle = UITableViewCellSeparatorStyle::None;
    tableView->registerClassForCellReuseIdentifier<YVDailyViewCell>(YVDailyViewCell::kReuseIdentifier);
    NSNotificationCenter::defaultCenter().addObserver(self(), YVDailyViewCell::kOpenNotification,
                                                      yv::weakBind(this, &YVNewDailyViewController::gotoWebView));
}

void YVNewDailyViewController::viewDidAppear(bool animated) {
    YVPullTableViewController::viewDidAppear(animated);
    YVStatisticsManager::enterPageExtra(kPageName, std::nullopt);
}

// Having no connection shows the toast but does not stop the load, since the stored copy may still
// answer it.
void YVNewDailyViewController::beginToReloadData(int64_t refreshPos) {
    if (!YVNetWorkStatus::isConnectionAvailable()) TMMessageCenter::defaultCenter()->sendMessage(kNoNetwork, true);
    beginToReloadDataUserCache(refreshPos, true);
}

// With a step of 10 and a cap of 500, pages start at 0, 10 and so on up to 490, fifty at the most.
void YVNewDailyViewController::beginToReloadDataUserCache(int64_t refreshPos, bool useCache) {
    YVPullTableViewController::beginToReloadData(refreshPos);
    // Past offset 490 nothing more is asked for: the loading ends with the end text instead of
    // spinning for ever.
    if (beginPage(refreshPos, kAllLoaded)) getDaily(useCache);
}

void YVNewDailyViewController::getDaily(bool useCache) {
    // The request being replaced may still be running; without its delegate it can no longer
    // report here.
    if (provider) provider->setDelegate(nullptr);
    provider = YVDailyProvider::createDailyWithOffsetLimit(pageCursor.offset(), kStep);
    provider->setDelegate(self<YVNewDailyViewController>());
    // Registered before the start, so an answer that arrives while start is still running is
    // already recognised as current.
    pageCursor.asked(provider);
    // The stored copy only answers without a connection; online the list always asks the
    // service, or a refresh would show the first copy it ever stored.
    provider->start(useCache && !YVNetWorkStatus::isConnectionAvailable());
}

void YVNewDailyViewController::pageFailed() {
    // Done before the early return, because a list that keeps its rows needs it too: when the page
    // at offset 20 fails, the first 20 issues stay and offset 20 can be asked for again.
    pageCursor.giveBack();
    if (!dataArray.empty() || !tableView) return;
    // Without issues the screen would stay blank under its bar (an unreadable answer shows no
    // toast, and a toast goes): the list itself says the load failed, where its rows would be (a
    // footer lies below the table's height while the list is empty), a third of the way down: the
    // failure's toast shows in the middle of the screen and must not be drawn over it.
    if (!failureLabel) {
        // The label is made once and afterwards only hidden or shown. In a table 504 high its top
        // lies at 504 / 3 - 40 = 128, and its 60 points end at 188.
        const CGRect t = tableView->bounds();
        failureLabel = yv::makeLabel({.text = kLoadFailed,
                                      .font = UIFont::systemFontOfSize(16),
                                      .color = colorFromHexString("#555555"),
                                      .frame = CGRectMake(20, t.size.height / 3 - 40, t.size.width - 40, 60),
                                      .lines = 0,
                                      .alignment = NSTextAlignment::Center,
                                      .background = UIColor::clearColor(),
                                      .parent = tableView.get()});
    }
    failureLabel->setHidden(false);
}

void YVNewDailyViewController::modelDidFinishLoadWithResult(TMDataProvider* from,
                                                            const std::shared_ptr<TMSerializable>& result) {
    // An outdated answer has to leave before finishReloadingData, or it would end the loading
    // display of the newer request.
    if (!pageCursor.isCurrent(from)) return;
    auto answer = std::dynamic_pointer_cast<YVDailyContainerObject>(result);
    finishReloadingData();
    if (answer && answer->result && answer->result->status != 0) {
        pageFailed();
        const auto& message = answer->result->message;
        // The service's own message is preferred; a missing or empty one is replaced by the
        // general data error, so the toast is not blank.
        TMMessageCenter::defaultCenter()->sendMessage(message && !message->empty() ? *message : kDataError, true);
        return;
    }
    // A result of the wrong type and an answer without an article list end alike. An answer with
    // articles but no status object passes.
    if (!answer || !answer->articles) {
        pageFailed();
        TMMessageCenter::defaultCenter()->sendMessage(kDataError, true);
        return;
    }
    container = answer;
    initDataWithDaily();
    setFooterViewWithArrowStyle(2);
}

void YVNewDailyViewController::initDataWithDaily() {
    if (!container || !container->articles) return;
    const auto& page = container->articles->article;
    // A first page replaces the list, so refreshing 30 rows with a page of 10 leaves 10; a later
    // page is added at the end.
    if (pageCursor.isFirstPage())
        dataArray = page;
    else
        dataArray.insert(dataArray.end(), page.begin(), page.end());
    // The label exists only after a failure. An empty first page keeps it visible, as there are
    // still no rows to take its place.
    if (failureLabel) failureLabel->setHidden(!dataArray.empty());
    tableView->reloadData();
}

void YVNewDailyViewController::modelDidFinishLoadWithError(TMDataProvider* from, const NSError& error) {
    if (!pageCursor.isCurrent(from)) return;
    finishReloadingData();
    pageFailed();
    // A parse error has already ended the loading and given the page back like other failures;
    // only its toast is left out.
    if (error.domain != "NSXMLParserErrorDomain")
        TMMessageCenter::defaultCenter()->sendMessage(error.localizedDescription, true);
}

int64_t YVNewDailyViewController::tableViewNumberOfRowsInSection(UITableView*, int64_t) {
    return static_cast<int64_t>(dataArray.size());
}

double YVNewDailyViewController::tableViewHeightForRowAtIndexPath(UITableView*, const NSIndexPath&) {
    return YVDailyViewCell::kHeight;
}

std::shared_ptr<UITableViewCell> YVNewDailyViewController::tableViewCellForRowAtIndexPath(UITableView* table,
                                                                                          const NSIndexPath& path) {
    auto cell = std::dynamic_pointer_cast<YVDailyViewCell>(
        table->dequeueReusableCellWithIdentifier(YVDailyViewCell::kReuseIdentifier, path));
    // Covers both a table that hands back no cell and one that hands back a cell of another class.
    if (!cell)
        cell = std::make_shared<YVDailyViewCell>(UITableViewCellStyle::Default, YVDailyViewCell::kReuseIdentifier);
    // A refresh can shorten dataArray, so a row outside it gets a cell that is not filled instead
    // of a read past the end.
    if (path.row >= 0 && path.row < static_cast<int64_t>(dataArray.size())) cell->initDaily(dataArray[path.row]);
    return cell;
}

bool YVNewDailyViewController::navigationBarShouldPopItem(UINavigationBar*, UINavigationItem*) {
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
    return true;
}

// The note must carry the articles in userInfo, which is dereferenced directly, and the index of
// the tapped one as a number in object. The click is counted before the connection check, so taps
// made offline count as well.
void YVNewDailyViewController::gotoWebView(const NSNotification& note) {
    YVStatisticsManager::buttonClickedAtPageExtra("itemBtn", "DailyViewController", std::nullopt);
    if (!YVNetWorkStatus::isConnectionAvailable()) {
        TMMessageCenter::defaultCenter()->sendMessage(kNoNetwork, true);
        return;
    }
    auto pager = std::make_shared<YVDailyWebViewController>();
    pager->setHidesBottomBarWhenPushed(true);
    pager->setDictionary(*note.userInfo);
    pager->setIndex(NSNumber::intValueOf(note.object.get()));
    if (auto nav = navigationController()) nav->pushViewController(pager, true);
}
