/*
 * Runs the keyword search as the user types. A text change or the search button goes through
 * startSearch to request, and a footer pull goes to request with the current offset.
 * judgeFromSearch records which of the two was asked last, and the answer handler reads it to
 * choose between replacing the rows and appending to them. Each request supersedes the one before,
 * so while typing only the answer to the latest text can reach the list.
 */
#include "Yovenaiphone/cover/YVSTopWorldSearchViewController.h"

#include "TMCommon/TMHelpers/TMLog.h"
#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "Yovenaiphone/cover/YVSTopWoldListTableViewCell.h"
#include "Yovenaiphone/cover/YVSTopWorldNoResult.h"
#include "Yovenaiphone/cover/YVSTopWorldSearchBar.h"
#include "Yovenaiphone/data/models/YVTopWorldContainerObject.h"
#include "Yovenaiphone/data/providers/YVTopWorldProvider.h"
#include "platform/foundation/Text.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIScreen.h"

YVSTopWorldSearchViewController::~YVSTopWorldSearchViewController() { TMLogDebug("deinit"); }

void YVSTopWorldSearchViewController::viewDidLoad() {
    YVSTopWorldRecordsViewController::viewDidLoad();
    // initTableView creates the search bar, so it must run before the bar is asked to take the
    // focus.
    initTableView();
    searchBar->becomeFirstResponder();
}

void YVSTopWorldSearchViewController::viewDidAppear(bool animated) {
    YVSTopWorldRecordsViewController::viewDidAppear(animated);
    // Only the first appearance takes the focus; coming back from a record's page does not bring
    // up the keyboard again.
    if (!appeared_) searchBar->becomeFirstResponder();
    appeared_ = true;
}

void YVSTopWorldSearchViewController::initTableView() {
    automaticallyAdjustsScrollViewInsets = false;
    registerRows();
    tableView->separatorStyle = UITableViewCellSeparatorStyle::None;
    const CGSize screen = UIScreen::mainScreen()->bounds().size;
    tableView->setFrame(CGRectMake(0, 0, screen.width, screen.height));
    tableView->setBackgroundColor(UIColor::whiteColor());
    setPullContentInset("{0,0,44,0}");

    auto topBar = std::make_shared<UIView>(CGRectMake(0, 0, 320, 64));
    topBar->setBackgroundColor(colorWithRGBAHex(0x96bbeeff));
    searchBar = std::make_shared<YVSTopWorldSearchBar>(CGRectMake(55, 25, 252, 33));
    // The delegate is what brings text changes and the search button to this screen; without it no
    // search would start.
    searchBar->setDelegate(self<YVSTopWorldSearchViewController>());
    searchBar->setPlaceholder("搜索");
    searchBar->setBackgroundColor(UIColor::clearColor());
    topBar->addSubview(searchBar);
    auto back = UIButton::buttonWithType(UIButtonType::Custom);
    back->setFrame(CGRectMake(7, 26, 30, 30));
    back->setImage(UIImage::imageNamed("topWorldBackBG.png"), UIControlStateNormal);
    back->addTarget(self<YVSTopWorldSearchViewController>(), &YVSTopWorldSearchViewController::removeSelf,
                    UIControlEventTouchUpInside);
    topBar->addSubview(back);
    tableView->setTableHeaderView(makeChannelHeader());
    view()->addSubview(topBar);
    const double h = topBar->frame().size.height;
    // The table first got the whole screen and now gives up the top bar's height: on a 568-point
    // screen it starts at 64 and is 504 high.
    tableView->setFrame(CGRectMake(0, h, screen.width, screen.height - h));
}

void YVSTopWorldSearchViewController::removeSelf() {
    // The focus is given up before the pop, so the keyboard does not outlast the screen, even when
    // there is no navigation controller.
    searchBar->resignFirstResponder();
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

void YVSTopWorldSearchViewController::searchBarTextDidChange(UISearchBar* bar, const std::string& text) {
    TMLogDebug("textchange %s", text.c_str());
    if (!bar) return;
    // The trimmed text only decides; the text is sent as typed.
    if (!yv::Text::trim(bar->text()).empty()) {
        // Each change asks at once, with no delay: typing "ab" letter by letter sends "a" and then
        // "ab", and the answer for "a" is ignored if it comes after the second request.
        startSearch();
        return;
    }
    // Text that is empty or only blanks clears the screen: the rows go, and so does a no-result
    // view left from an earlier search.
    dataArray.clear();
    tableView->reloadData();
    tableView->setTableFooterView(nullptr);
    noResultView = nullptr;
    removeFooterViewNotInset();
    // The request for the text that was cleared is dropped with its provider: its answer would
    // fill the list again under an empty bar.
    askedFor(nullptr);
    // The dropped request's answer will be turned away before it can end the loading state, so
    // that has to happen here.
    finishReloadingData();
}

void YVSTopWorldSearchViewController::searchBarSearchButtonClicked(UISearchBar* bar) {
    // Blank text does nothing here, so the keyboard stays up for more typing.
    if (!bar || yv::Text::trim(bar->text()).empty()) return;
    searchBar->resignFirstResponder();
    startSearch();
}

void YVSTopWorldSearchViewController::startSearch() {
    // The keyword is copied from the bar so that further pages ask for the same words as the first
    // one.
    currentKeyWord = searchBar->text();
    // This is set before the request starts, since the answer handler depends on it. The old rows
    // stay visible until an answer replaces them.
    judgeFromSearch = true;
    request(0);
}

void YVSTopWorldSearchViewController::request(int64_t offset) {
    askedFor(YVTopWorldProvider::createWithTopWorldKeyWordWithLimitWithOffset(currentKeyWord, kPageSize, offset));
    // askedFor has already put the new provider into topWorldProvider, and the delegate must be in
    // place before the refresh starts.
    topWorldProvider->setDelegate(self<YVSTopWorldSearchViewController>());
    topWorldProvider->startRefresh();
}

void YVSTopWorldSearchViewController::beginToReloadData(int64_t refreshPos) {
    YVSTopWorldRecordsViewController::beginToReloadData(refreshPos);
    if (refreshPos != PTRRefreshFooter) {
        TMLogDebug("other ptr refresh");
        return;
    }
    // Marks the coming answer as a further page: its records are appended, and an empty one ends
    // the list instead of showing the no-result view.
    judgeFromSearch = false;
    TMLogDebug("use offset %lld", static_cast<long long>(pageCursor.offset()));
    request(pageCursor.offset());
}

void YVSTopWorldSearchViewController::showNoResult() {
    noResultView = YVSTopWorldNoResult::loadFromInterfaceFile();
    noResultView->setBackgroundColor(UIColor::whiteColor());
    // The labels exist because the view came from its interface file; one made with the frame
    // initializer would have null titles here.
    noResultView->title1->setTextColor(colorWithRGBAHex(0x999999ff));
    noResultView->title2->setTextColor(colorWithRGBAHex(0xccccccff));
    tableView->setTableFooterView(noResultView);
    // Rows of the previous search are removed, so the message does not stand beneath results for
    // other words.
    dataArray.clear();
    tableView->reloadData();
    removeFooterViewNotInset();
}

void YVSTopWorldSearchViewController::modelDidFinishLoadWithResult(TMDataProvider* provider,
                                                                   const std::shared_ptr<TMSerializable>& result) {
    if (!pageCursor.isCurrent(provider)) return;
    // Loading ends before the answer is examined, so rejected and empty answers end it as well.
    finishReloadingData();
    auto answer = acceptedAnswer(result);
    if (!answer) return;
    if (answer->sjzz.empty()) {
        // An empty page: a further page ends the list, a new search shows the no-result view.
        if (!judgeFromSearch) {
            removeFooterView();
            setFooterViewWithContent(kAllLoaded);
        } else {
            showNoResult();
        }
        return;
    }
    // The no-result view sits in the table's footer and has to go before rows are shown again.
    tableView->setTableFooterView(nullptr);
    noResultView = nullptr;
    if (judgeFromSearch) {
        dataArray.clear();
        // The offset is reset before appendRecords adds to it. If the old list held 20 records and
        // the new page brings 10, the next offset is 10; without the reset it would be 30 and
        // records would be skipped.
        pageCursor.setOffset(0);
        removeFooterViewNotInset();
    }
    appendRecords(answer->sjzz);
    setFooterViewWithArrowStyle(2);
}

void YVSTopWorldSearchViewController::modelDidFinishLoadWithError(TMDataProvider* provider, const NSError&) {
    // An error from a superseded request is ignored, so typing on does not flash failures for
    // words already replaced.
    if (!pageCursor.isCurrent(provider)) return;
    flash(kLoadFailed);
    finishReloadingData();
}

void YVSTopWorldSearchViewController::tableViewDidSelectRowAtIndexPath(UITableView* table,
                                                                       const NSIndexPath& indexPath) {
    // The keyboard goes down before the base class opens the page, and also when the record has no
    // address and nothing opens.
    searchBar->resignFirstResponder();
    YVSTopWorldRecordsViewController::tableViewDidSelectRowAtIndexPath(table, indexPath);
}

void YVSTopWorldSearchViewController::scrollViewDidEndDraggingWillDecelerate(UIScrollView* scrollView,
                                                                             bool decelerate) {
    // Dragging the results puts the keyboard away, leaving more of the list visible.
    searchBar->resignFirstResponder();
    // The list's load-more footer also listens to the end of a drag.
    YVSTopWorldRecordsViewController::scrollViewDidEndDraggingWillDecelerate(scrollView, decelerate);
}
