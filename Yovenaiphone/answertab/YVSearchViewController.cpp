/*
 * Runs a search screen that shows either the stored history or suggestions for the typed text, and
 * hands the chosen query to a new screen. Edits from typing, voice or a tapped history row meet in
 * searchBarTextDidChange, which sets bHistory, the right-hand button and the footer and starts a
 * delay timer; the timer sends one suggestion request, whose answer fills listArray. The table
 * reads historyArray or listArray by bHistory alone, so a change of either needs a reload. A query
 * leaves through loadDetailViewControllerWithAttachedData, which records it, dismisses this screen
 * and pushes the next one on navDelegate.
 */
#include "Yovenaiphone/answertab/YVSearchViewController.h"

#include <algorithm>

#include "TMCommon/TMSerialization/TMXMLSerializer.h"
#include "TMCommon/TMUI/TMMessageCenter.h"
#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "Yovenaiphone/answertab/YVSearchTableViewCell.h"
#include "Yovenaiphone/data/YVNetWorkStatus.h"
#include "Yovenaiphone/data/YVStatisticsManager.h"
#include "Yovenaiphone/data/models/YVSmartContainerObject.h"
#include "Yovenaiphone/data/models/YVStatusObject.h"
#include "Yovenaiphone/data/providers/YVSmartProvider.h"
#include "Yovenaiphone/publish/YVNewPublishQuestionViewController.h"
#include "Yovenaiphone/robot/YVNewQAViewController.h"
#include "Yovenaiphone/services/YVSearchHistory.h"
#include "Yovenaiphone/widgets/YVNavigationBar.h"
#include "platform/clients/AudioSession.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/NSTimer.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/WeakBind.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UITextField.h"

namespace {

constexpr const char* kSearchNoNetwork = "网络不给力";
constexpr const char* kSearchServerDataError = "服务器数据错误";
// The smallest positive height: the platform reads 0 as "the default".
constexpr double kSearchSmallestHeight = 0.01;

double searchSystemVersion() { return yv::DeviceProfile::current().systemVersionNumber(); }

// Blanks and tabs only, as the design trims.
std::string trimBlanksAndTabs(const std::string& text) {
    // Only the ends are cut: " a b " becomes "a b", and a text of nothing but blanks and tabs
    // becomes empty.
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    const size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

}  // namespace

YVSearchViewController::YVSearchViewController() = default;

// Repeats part of viewWillDisappear, since a screen whose view was loaded but not shown goes
// without that call. The provider must not be left with a delegate that is being destroyed.
YVSearchViewController::~YVSearchViewController() {
    if (searchTimer) searchTimer->invalidate();
    if (smartProvider) smartProvider->setDelegate(nullptr);
}

// ---- building ----

void YVSearchViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    auto me = self<YVSearchViewController>();
    const double version = searchSystemVersion();
    const double barHeight = YVTopBarHeight();
    const CGRect bounds = view()->bounds();
    view()->setBackgroundColor(UIColor::whiteColor());

    navigationBar = std::make_shared<YVNavigationBar>(CGRectMake(0, 0, 320, barHeight));
    view()->addSubview(navigationBar);

    // Either way the bar ends at x 269 (17 + 252 or 7 + 262), one point before the right-hand
    // button, which starts at 270.
    const CGRect barFrame =
        CGRectMake(version >= 8.0 ? 17 : 7, version >= 7.0 ? 25 : 5, version >= 8.0 ? 252 : 262, 33);
    // From 8.0 on the picture belongs to the navigation bar and not to the search bar, and must be
    // added first to lie behind it. It reaches 2 points past the bar on both sides, from x 15 to
    // 271.
    if (version >= 8.0) {
        auto background = std::make_shared<UIImageView>(
            CGRectMake(barFrame.origin.x - 2, barFrame.origin.y, barFrame.size.width + 4, barFrame.size.height));
        background->setImage(UIImage::imageNamed("bgSearchBar.png"));
        navigationBar->addSubview(background);
    }
    m_searchBar = YVSearchBar::create(barFrame, YVSearchBar::kTypeWithSpeaker);
    m_searchBar->setAutocorrectionType(UITextAutocorrectionType::No);
    m_searchBar->setAutocapitalizationType(UITextAutocapitalizationType::None);
    m_searchBar->setPlaceholder(kPlaceholder);
    m_searchBar->setBarDelegate(me);
    navigationBar->addSubview(m_searchBar);

    removeBtn = UIButton::buttonWithType(UIButtonType::Custom);
    removeBtn->setFrame(CGRectMake(270, version >= 7.0 ? 26 : 6, 50, 33));
    removeBtn->titleLabel()->setFont(UIFont::systemFontOfSize(17));
    removeBtn->setTitleColor(colorFromHexString("#0C82DA"), UIControlStateNormal);
    navigationBar->addSubview(removeBtn);
    setRightButtonSearch(false);

    askBtn = UIButton::buttonWithType(UIButtonType::Custom);
    // One point wider than the screen on each side, so that the left and right borders fall
    // outside it and only the top and bottom lines show.
    askBtn->setFrame(CGRectMake(-1, barHeight, bounds.size.width + 2, kAskBarHeight));
    askBtn->setTitle(kAskTitle, UIControlStateNormal);
    askBtn->titleLabel()->setFont(UIFont::systemFontOfSize(15));
    askBtn->setTitleColor(colorFromHexString("#3B99E0"), UIControlStateNormal);
    askBtn->setBackgroundImage(UIImage::imageNamed("searchBtnAskBg.png"), UIControlStateNormal);
    askBtn->setBackgroundImage(UIImage::imageNamed("searchBtnAskBg_h.png"), UIControlStateHighlighted);
    askBtn->setImage(UIImage::imageNamed("iconMsgAsk.png"), UIControlStateNormal);
    // On a screen 320 points wide the button is 322 wide, which leaves the icon 322 − 123 − 182 =
    // 17 points.
    askBtn->setImageEdgeInsets(UIEdgeInsetsMake(11, 123, 11, 182));
    askBtn->layer()->setBorderWidth(0.5);
    askBtn->layer()->setBorderColor(colorFromHexString("#C8C8C8"));
    askBtn->addTarget(me, &YVSearchViewController::ask, UIControlEventTouchUpInside);
    view()->addSubview(askBtn);

    // The extra point keeps the table clear of the ask button's lower border; the height is held
    // at 0 or more for a view shorter than the bars.
    const double tableTop = barHeight + kAskBarHeight + 1;
    m_tableView = std::make_shared<UITableView>(
        CGRectMake(0, tableTop, 320, std::max(0.0, bounds.size.height - tableTop)), UITableViewStyle::Plain);
    m_tableView->setBackgroundColor(UIColor::clearColor());
    m_tableView->separatorStyle = UITableViewCellSeparatorStyle::None;
    m_tableView->separatorInset = UIEdgeInsetsMake(0, 0, 0, 0);
    m_tableView->rowHeight = kRowHeight;
    m_tableView->setDataSource(me);
    m_tableView->setDelegate(me);
    view()->addSubview(m_tableView);

    NSTimer::scheduledTimerWithTimeInterval(kFocusDelay, false, yv::weakBind(this, &YVSearchViewController::timerFire));

    auto opener = answerViewController.lock();
    // Opened from a YVNewQAViewController, the screen starts with an empty suggestion list instead
    // of the history. The history is read all the same, because emptying the field later switches
    // to it.
    bHistory = !std::dynamic_pointer_cast<YVNewQAViewController>(opener);
    historyArray = YVSearchHistory::read();
    listArray.clear();
    lastKeyWord.clear();
    currentKeyWord.clear();
    if (bHistory) addHistoryFooterIfNeeded();
    m_tableView->reloadData();
}

void YVSearchViewController::timerFire() {
    if (m_searchBar) m_searchBar->becomeFirstResponder();
}

// Stops whatever could still call back into a screen that is leaving: the pending timer, the
// running request and the bar's events. Once the bar delegate is cleared, later edits of the field
// no longer reach searchBarTextDidChange.
void YVSearchViewController::viewWillDisappear(bool animated) {
    UIViewController::viewWillDisappear(animated);
    if (searchTimer) searchTimer->invalidate();
    searchTimer.reset();
    dropSuggestionRequest();
    if (m_searchBar) m_searchBar->setBarDelegate(nullptr);
}

// ---- the right-hand button and the footer ----

void YVSearchViewController::setRightButtonSearch(bool search) {
    if (!removeBtn) return;
    auto me = self<YVSearchViewController>();
    // The old action has to go first: the button changes roles while the user types, and targets
    // add up, so one tap could otherwise both search and close.
    removeBtn->removeTarget(this, UIControlEventTouchUpInside);
    removeBtn->setTitle(search ? kSearchTitle : kCloseTitle, UIControlStateNormal);
    if (search)
        removeBtn->addTarget(me, &YVSearchViewController::searchClick, UIControlEventTouchUpInside);
    else
        removeBtn->addTarget(me, &YVSearchViewController::removeSelf, UIControlEventTouchUpInside);
}

// historyFooter doubles as the mark that the footer is in place, so repeated calls, one for each
// edit that leaves the text blank, add it once. With no history there is nothing to clear and no
// footer.
void YVSearchViewController::addHistoryFooterIfNeeded() {
    if (!m_tableView || historyArray.empty() || historyFooter) return;
    historyFooter = std::make_shared<UIView>(CGRectMake(0, 0, 320, kFooterHeight));
    historyFooter->setBackgroundColor(UIColor::clearColor());
    auto clear = UIButton::buttonWithType(UIButtonType::Custom);
    clear->setFrame(CGRectMake(0, 0, 320, kFooterHeight));
    clear->setTitle(kClearHistoryTitle, UIControlStateNormal);
    clear->titleLabel()->setFont(UIFont::systemFontOfSize(16));
    clear->setTitleColor(colorFromHexString("#333333"), UIControlStateNormal);
    clear->setTitleColor(colorFromHexString("#333333"), UIControlStateHighlighted);
    clear->addTarget(self<YVSearchViewController>(), &YVSearchViewController::historyListEmptyClick,
                     UIControlEventTouchUpInside);
    historyFooter->addSubview(clear);
    m_tableView->setTableFooterView(historyFooter);
}

void YVSearchViewController::removeHistoryFooter() {
    if (!historyFooter) return;
    historyFooter.reset();
    if (m_tableView) m_tableView->setTableFooterView(nullptr);
}

// ---- text ----

void YVSearchViewController::putTextIntoField(const std::string& text) {
    if (!m_searchBar) return;
    auto field = m_searchBar->searchField();
    field->setText(text);
    m_searchBar->becomeFirstResponder();
    // As a typed change: the bar hears it from its field and passes it on.
    field->sendActionsForControlEvents(UIControlEventEditingChanged);
}

// Loading the view runs viewDidLoad, which makes m_searchBar; without it putTextIntoField would
// return at once and the text would be lost. From 8.0 on the button becomes the search button even
// for a blank text, for which searchClick then does nothing.
void YVSearchViewController::dealWithResult(const std::string& text) {
    view();  // the field exists once the view is loaded
    auto keep = self<YVSearchViewController>();
    putTextIntoField(text);
    if (searchSystemVersion() >= 8.0) {
        if (m_searchBar) m_searchBar->hideAudioBtn();
        setRightButtonSearch(true);
    }
}

void YVSearchViewController::selectSearchText() {
    if (!m_searchBar) return;
    auto field = m_searchBar->searchField();
    // Selection ranges count UTF-16 units, not bytes: "精彩" is 2 units long but 6 bytes in UTF-8,
    // so the string's own size would reach past the end.
    field->setSelectedRange({0, yv::Text::utf16Length(field->text())});
}

void YVSearchViewController::searchBarTextDidChange(UISearchBar*, const std::string& searchText) {
    currentKeyWord = searchText;
    // The mode follows the trimmed text, so a field holding only blanks counts as empty and brings
    // the history back.
    if (!trimBlanksAndTabs(searchText).empty()) {
        bHistory = false;
        setRightButtonSearch(true);
        removeHistoryFooter();
    } else {
        bHistory = true;
        setRightButtonSearch(false);
        addHistoryFooterIfNeeded();
    }
    // The last request was for a text this one contains and brought nothing: neither will this.
    if (!lastKeyWord.empty() && searchText.find(lastKeyWord) != std::string::npos && listArray.empty()) return;
    if (!searchText.empty()) {
        // Each edit restarts the delay: "a", "ab" and "abc" typed in quick succession lead to one
        // request, for "abc".
        if (searchTimer) searchTimer->invalidate();
        searchTimer = NSTimer::scheduledTimerWithTimeInterval(
            kSuggestionDelay, false, yv::weakBind(this, &YVSearchViewController::searchTimerPopped));
    } else {
        // An answer still on its way belongs to a text no longer there.
        dropSuggestionRequest();
        listArray.clear();
        if (m_tableView) m_tableView->reloadData();
    }
}

// The keyword is read when the timer fires, not when it was set. If the field was emptied
// meanwhile, an empty word goes on, which sends nothing but resets lastKeyWord.
void YVSearchViewController::searchTimerPopped() {
    searchTimer.reset();
    getQueryListByKeyWord(trimBlanksAndTabs(currentKeyWord));
}

// lastKeyWord is stored before the empty check, so an empty word also switches off the shortcut in
// searchBarTextDidChange. The new provider must be in smartProvider before startRefresh, because
// the answer methods accept only the provider held there.
void YVSearchViewController::getQueryListByKeyWord(const std::string& keyWord) {
    lastKeyWord = keyWord;
    if (keyWord.empty()) return;
    dropSuggestionRequest();
    smartProvider = YVSmartProvider::createWithquery(keyWord);
    smartProvider->setDelegate(self<YVSearchViewController>());
    smartProvider->startRefresh();
}

// The delegate is cleared before the reference is let go, as the provider may live on elsewhere
// while its request runs. With smartProvider null, a late answer also fails the comparison in the
// answer methods.
void YVSearchViewController::dropSuggestionRequest() {
    if (smartProvider) smartProvider->setDelegate(nullptr);
    smartProvider.reset();
}

// ---- suggestion answers ----

void YVSearchViewController::modelDidFinishLoadWithResult(TMDataProvider* provider,
                                                          const std::shared_ptr<TMSerializable>& result) {
    if (!provider || provider != smartProvider.get()) return;  // a request since replaced
    auto keep = self<YVSearchViewController>();
    // The request is finished, and this may free the provider, so the raw pointer must not be used
    // below this line.
    smartProvider.reset();
    auto answer = std::dynamic_pointer_cast<YVSmartContainerObject>(result);
    if (!answer) {
        TMMessageCenter::defaultCenter()->sendMessage(kSearchServerDataError, nullptr);
        return;
    }
    // A status other than 0 brings up a message, the server's own if it has one, but does not stop
    // the method: the list is still replaced by what came with the answer.
    if (answer->result && answer->result->status != 0) {
        const auto& message = answer->result->message;
        TMMessageCenter::defaultCenter()->sendMessage(message && !message->empty() ? *message : kSearchServerDataError,
                                                      nullptr);
    }
    listArray = answer->suggestion;
    if (m_tableView) m_tableView->reloadData();
}

// An answer that cannot be parsed as XML passes without a message; other errors show their text.
// listArray keeps its rows in both cases.
void YVSearchViewController::modelDidFinishLoadWithError(TMDataProvider* provider, const NSError& error) {
    if (!provider || provider != smartProvider.get()) return;
    auto keep = self<YVSearchViewController>();
    smartProvider.reset();
    if (error.domain == NSXMLParserErrorDomain) {
        if (m_tableView) m_tableView->reloadData();
        return;
    }
    TMMessageCenter::defaultCenter()->sendMessage(error.localizedDescription, true);
}

// ---- the list ----

std::string YVSearchViewController::rowText(int64_t row) const {
    if (row < 0) return {};
    const auto index = static_cast<size_t>(row);
    if (bHistory) return index < historyArray.size() ? historyArray[historyArray.size() - 1 - index] : std::string();
    return index < listArray.size() ? listArray[index] : std::string();
}

int64_t YVSearchViewController::tableViewNumberOfRowsInSection(UITableView*, int64_t) {
    return static_cast<int64_t>(bHistory ? historyArray.size() : listArray.size());
}

std::shared_ptr<UITableViewCell> YVSearchViewController::tableViewCellForRowAtIndexPath(UITableView* tableView,
                                                                                        const NSIndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<YVSearchTableViewCell>(
        tableView ? tableView->dequeueReusableCellWithIdentifier(YVSearchTableViewCell::kReuseIdentifier) : nullptr);
    if (!cell) cell = std::make_shared<YVSearchTableViewCell>();
    // Set on both paths, because a reused cell that last showed a history row would otherwise keep
    // its picture among the suggestions.
    cell->imageView()->setImage(bHistory ? UIImage::imageNamed("historyTime.png") : nullptr);
    auto label = cell->textLabel();
    label->setTextAlignment(NSTextAlignment::Left);
    label->setFont(UIFont::systemFontOfSize(16));
    label->setTextColor(colorFromHexString("#333333"));
    label->setText(rowText(indexPath.row));
    return cell;
}

double YVSearchViewController::tableViewHeightForRowAtIndexPath(UITableView*, const NSIndexPath&) { return kRowHeight; }

double YVSearchViewController::tableViewHeightForFooterInSection(UITableView*, int64_t) {
    return kSearchSmallestHeight;
}

void YVSearchViewController::tableViewDidSelectRowAtIndexPath(UITableView* tableView, const NSIndexPath& indexPath) {
    auto keep = self<YVSearchViewController>();
    // The text the row shows: until an answer reloads the list, a row typed over still shows
    // the history.
    auto cell = tableView ? tableView->cellForRowAtIndexPath(indexPath) : nullptr;
    // The text is copied before anything else happens, since the steps below may change the mode
    // and the lists it came from. A row without a visible cell falls back to rowText.
    const std::string text = cell ? cell->textLabel()->text() : rowText(indexPath.row);
    if (tableView) tableView->deselectRowAtIndexPath(indexPath, false);
    if (text.empty()) return;
    // bHistory has to be tested before putTextIntoField, whose change event comes back through
    // searchBarTextDidChange and sets it to false for a text that is not blank. A suggestion goes
    // straight on without being put into the field.
    if (bHistory) {
        YVStatisticsManager::buttonClickedAtPageExtra("historyTableCell", kRowStatisticsPage, std::nullopt);
        putTextIntoField(text);
        if (searchSystemVersion() >= 8.0 && m_searchBar) m_searchBar->hideAudioBtn();
    } else {
        YVStatisticsManager::buttonClickedAtPageExtra("smartBox", kRowStatisticsPage, std::nullopt);
    }
    loadDetailViewControllerWithAttachedData(text);
}

void YVSearchViewController::scrollViewWillBeginDragging(UIScrollView*) {
    if (m_searchBar) m_searchBar->resignFirstResponder();
}

// ---- handing the query on ----

void YVSearchViewController::searchBarSearchButtonClicked(UISearchBar*) { searchClick(); }

void YVSearchViewController::searchClick() {
    const std::string query = trimBlanksAndTabs(m_searchBar ? m_searchBar->text() : std::string());
    if (query.empty()) return;
    // Without a connection this call shows a message and returns, and the click is counted all the
    // same.
    loadDetailViewControllerWithAttachedData(query);
    YVStatisticsManager::buttonClickedAtPageToPageExtra("searchBtn", kStatisticsPage, "SearchResultViewController",
                                                        std::nullopt);
}

// The connection is tested first, so a query that cannot be sent is neither recorded nor allowed
// to close the screen. The push waits for the end of the dismissal; if the navigation controller
// is gone by then, nothing is pushed.
void YVSearchViewController::loadDetailViewControllerWithAttachedData(const std::string& query) {
    if (!YVNetWorkStatus::isConnectionAvailable()) {
        TMMessageCenter::defaultCenter()->sendMessage(kSearchNoNetwork, true);
        return;
    }
    YVSearchHistory::record(historyArray, query);
    YVSearchHistory::write(historyArray);
    // The screen may go with its dismissal: the push holds only what it needs.
    std::weak_ptr<UINavigationController> navigation = navDelegate;
    dismissViewControllerAnimated(false, [navigation, query] {
        auto nav = navigation.lock();
        if (!nav) return;
        auto page = std::make_shared<YVNewQAViewController>();
        page->setQString(query);
        page->setHidesBottomBarWhenPushed(true);
        nav->pushViewController(page, true);
    });
}

// Unlike a search, this needs no connection and leaves the history alone. The field's text is read
// before the dismissal and passed on untrimmed, possibly empty, as the composer's placeholder.
void YVSearchViewController::ask() {
    YVStatisticsManager::buttonClickedAtPageToPageExtra("ask", kStatisticsPage, "SearchResultViewController",
                                                        std::nullopt);
    std::weak_ptr<UINavigationController> navigation = navDelegate;
    const std::string placeholder = m_searchBar ? m_searchBar->text() : std::string();
    dismissViewControllerAnimated(false, [navigation, placeholder] {
        auto nav = navigation.lock();
        if (!nav) return;
        auto composer = std::make_shared<YVNewPublishQuestionViewController>("YVNewPublishQuestionViewController");
        composer->setPlaceHolderString(placeholder);
        composer->setHidesBottomBarWhenPushed(true);
        nav->pushViewController(composer, true);
    });
}

void YVSearchViewController::removeSelf() {
    if (m_searchBar) m_searchBar->resignFirstResponder();
    dismissViewControllerAnimated(true);
}

// ---- voice ----

void YVSearchViewController::searchBarAudioBtnClick() {
    if (m_searchBar) m_searchBar->resignFirstResponder();
    CGRect frame = view()->frame();
    // The view's frame is given in its parent's coordinates, while the recorder is placed inside
    // the view; a vertical offset kept here would count twice.
    frame.origin.y = 0;
    if (recorderView) recorderView->removeFromSuperview();
    recorderView = YVRecorderView::create(frame, 0);
    recorderView->setBackgroundColor(UIColor::whiteColor());
    recorderView->setDelegate(self<YVSearchViewController>());
    view()->addSubview(recorderView);
    if (searchSystemVersion() < 7.0) return;
    AVAudioSession::sharedInstance()->requestRecordPermission(
        yv::weakBind(this, [](YVSearchViewController& screen, bool granted) {
            // The recorder is already on screen when the permission is answered, so a grant needs
            // no further step. The refusal alert has no delegate, which keeps its button from
            // reaching alertViewClickedButtonAtIndex.
            if (granted) return;
            std::make_shared<UIAlertView>("", kMicrophoneDenied, nullptr, "确定")->show();
        }));
}

// A spoken text takes the same way as a typed one, so it brings up suggestions and the search
// button but does not start the search by itself.
void YVSearchViewController::recorderViewWithResult(YVRecorderView*, const std::string& result) {
    putTextIntoField(result);
}

void YVSearchViewController::recorderViewWithError(YVRecorderView*, const NSError&) {}

// ---- clearing the history ----

void YVSearchViewController::historyListEmptyClick() {
    std::make_shared<UIAlertView>("", kClearHistoryTitle, self<YVSearchViewController>(), kCloseTitle,
                                  std::vector<std::string>{"确定"})
        ->show();
}

// Whichever alert names this screen as its delegate ends up here, and a button other than cancel
// erases the history without asking which alert it was. Another alert with this delegate would
// need a test of its own first.
void YVSearchViewController::alertViewClickedButtonAtIndex(UIAlertView* alertView, int64_t buttonIndex) {
    if (!alertView || buttonIndex == alertView->cancelButtonIndex()) return;
    historyArray.clear();
    // Writing the emptied list clears the stored history too; otherwise the next opening of the
    // screen would read the old entries back.
    YVSearchHistory::write(historyArray);
    removeHistoryFooter();
    if (m_tableView) m_tableView->reloadData();
}
