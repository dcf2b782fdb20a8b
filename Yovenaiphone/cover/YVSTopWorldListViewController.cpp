/*
 * Shows one list of records that grows page by page. viewDidLoad builds the bar and the table and
 * asks for the first page; a footer pull goes through beginToReloadData to the same
 * requestNextPage, and each accepted page is appended by the base class. The category and keyword
 * are read while the view loads, so the one wanted has to be set before that. Answers and errors
 * from a request that is no longer current are dropped first.
 */
#include "Yovenaiphone/cover/YVSTopWorldListViewController.h"

#include "TMCommon/TMHelpers/TMLog.h"
#include "Yovenaiphone/cover/YVSTopWoldListTableViewCell.h"
#include "Yovenaiphone/cover/YVSTopWorldSearchViewController.h"
#include "Yovenaiphone/data/YVStatisticsManager.h"
#include "Yovenaiphone/data/models/YVTopWorldContainerObject.h"
#include "Yovenaiphone/data/providers/YVTopWorldProvider.h"
#include "Yovenaiphone/widgets/YVNavigationBar.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIScreen.h"

YVSTopWorldListViewController::~YVSTopWorldListViewController() { TMLogDebug("deinit"); }

void YVSTopWorldListViewController::viewDidLoad() {
    YVSTopWorldRecordsViewController::viewDidLoad();
    naviBar = std::make_shared<YVNavigationBar>(CGRectMake(0, 0, 320, 64));
    naviBar->setTopWorldStyle();
    // The category wins over the keyword as the bar's title, the same precedence requestNextPage
    // uses; with neither set the title is empty.
    naviBar->setLeftArrowBackItemWithWord("", topWorldCategory.value_or(topWorldKeyWord.value_or("")),
                                          self<YVSTopWorldListViewController>());
    auto search = UIButton::buttonWithType(UIButtonType::Custom);
    search->setImage(UIImage::imageNamed("topWorldNavSearch.png"), UIControlStateNormal);
    search->addTarget(self<YVSTopWorldListViewController>(), &YVSTopWorldListViewController::goToSearch,
                      UIControlEventTouchUpInside);
    search->setFrame(CGRectMake(265, 13, 60, 60));
    naviBar->addSubview(search);
    view()->addSubview(naviBar);
    // This has to follow the creation of the bar, whose height places the table, and come before
    // the request, whose answer reloads the table.
    initTableView();
    requestNextPage();
}

void YVSTopWorldListViewController::initTableView() {
    registerRows();
    const CGSize screen = UIScreen::mainScreen()->bounds().size;
    const double bar = naviBar ? naviBar->frame().size.height : 64;
    // The table takes what the bar leaves: with a 64-point bar on a 568-point screen it starts at
    // 64 and is 504 high.
    tableView->setFrame(CGRectMake(0, bar, screen.width, screen.height - bar));
    tableView->setBackgroundColor(UIColor::whiteColor());
    setPullContentInset("{0,0,44,0}");
    tableView->setTableHeaderView(makeChannelHeader());
    tableView->separatorInset = UIEdgeInsets{0, 0, 0, 0};
}

void YVSTopWorldListViewController::requestNextPage() {
    if (topWorldCategory) {
        std::optional<std::string> lastID;
        // An empty list leaves the id unset, which asks for the first page. Otherwise the id comes
        // from the last row, so rows must stay in the order they were received.
        if (!dataArray.empty() && dataArray.back()) lastID = dataArray.back()->dataID;
        askedFor(
            YVTopWorldProvider::createWithTopWorldCategoryWithLimitWithLastID(topWorldCategory, kPageSize, lastID));
    } else {
        if (!dataArray.empty()) TMLogDebug("use offset %lld", static_cast<long long>(pageCursor.offset()));
        askedFor(YVTopWorldProvider::createWithTopWorldKeyWordWithLimitWithOffset(topWorldKeyWord, kPageSize,
                                                                                  pageCursor.offset()));
    }
    // askedFor has just replaced topWorldProvider, so both calls reach the new request; the
    // delegate is set before the start so that no answer can come without a receiver.
    topWorldProvider->setDelegate(self<YVSTopWorldListViewController>());
    topWorldProvider->startRefresh();
}

void YVSTopWorldListViewController::beginToReloadData(int64_t refreshPos) {
    YVSTopWorldRecordsViewController::beginToReloadData(refreshPos);
    if (refreshPos == PTRRefreshFooter)
        requestNextPage();
    else
        TMLogDebug("other ziz refresh");
}

void YVSTopWorldListViewController::endList() {
    removeFooterView();
    setFooterViewWithContent(kAllLoaded);
}

void YVSTopWorldListViewController::modelDidFinishLoadWithResult(TMDataProvider* provider,
                                                                 const std::shared_ptr<TMSerializable>& result) {
    // This check comes before the loading state is touched, so a late answer cannot end the
    // loading of a newer request.
    if (!pageCursor.isCurrent(provider)) return;
    // Every answer ends the loading state; an empty page used to leave the list marked as loading.
    finishReloadingData();
    auto answer = acceptedAnswer(result);
    // acceptedAnswer has already flashed the reason. Rows and offset are unchanged, so the next
    // request asks for the same page again.
    if (!answer) return;
    if (answer->sjzz.empty()) {
        endList();
        return;
    }
    appendRecords(answer->sjzz);
    TMLogDebug("after array count %zu  after offset %lld", dataArray.size(),
               static_cast<long long>(pageCursor.offset()));
    // A category page after a row without an id would be asked for with an empty "beforeid",
    // which is the first page again: the list ends there instead of repeating itself.
    if (topWorldCategory && !(dataArray.back() && dataArray.back()->dataID)) {
        endList();
        return;
    }
    setFooterViewWithArrowStyle(2);
}

void YVSTopWorldListViewController::modelDidFinishLoadWithError(TMDataProvider* provider, const NSError&) {
    if (!pageCursor.isCurrent(provider)) return;
    flash(kLoadFailed);
    // Nothing was appended, so the next footer pull repeats the page that failed.
    finishReloadingData();
}

void YVSTopWorldListViewController::goToSearch() {
    auto search = std::make_shared<YVSTopWorldSearchViewController>();
    // Without a navigation controller nothing is pushed, but the click is still logged.
    if (auto nav = navigationController()) nav->pushViewController(search, true);
    YVStatisticsManager::buttonClickedAtPageExtra("worldTopSearch", kPageName, std::nullopt);
}

bool YVSTopWorldListViewController::navigationBarShouldPopItem(UINavigationBar*, UINavigationItem*) {
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
    return true;
}
