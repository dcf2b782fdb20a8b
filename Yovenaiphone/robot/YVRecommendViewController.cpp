/*
 * Loads a paged list of questions and shows it in a table. Each refresh or load-more enters
 * through beginToReloadData, which lets the base's page cursor choose the offset and then sends
 * one request; the answer returns through one of the two modelDidFinishLoad callbacks. A good page
 * lands in listArray, from which the table methods draw. cellDic keeps measured row heights by
 * position, so it has to be emptied whenever the rows at existing positions are replaced.
 * currentRefreshPos carries the direction from the request to its answer, where it decides between
 * replacing and appending.
 */
#include "Yovenaiphone/robot/YVRecommendViewController.h"

#include <algorithm>
#include <cmath>

#include "TMCommon/TMUI/TMMessageCenter.h"
#include "Yovenaiphone/answertab/YVSearchViewController.h"
#include "Yovenaiphone/data/NSStringClip.h"
#include "Yovenaiphone/data/YVStatisticsManager.h"
#include "Yovenaiphone/data/models/YVQANewContainerObject.h"
#include "Yovenaiphone/data/models/YVStatusObject.h"
#include "Yovenaiphone/data/providers/YVSearchProvider.h"
#include "Yovenaiphone/robot/YVQARecCell.h"
#include "Yovenaiphone/robot/YVRobotLinks.h"
#include "Yovenaiphone/widgets/YVLocalizedString.h"
#include "Yovenaiphone/widgets/YVNavigationBar.h"
#include "platform/graphics/TextLayout.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UINavigationController.h"

namespace {
// The dash keeps positions apart: section 1, row 11 gives "1-11" and section 11, row 1 gives
// "11-1", which would both be "111" without it.
std::string rowKey(const NSIndexPath& indexPath) {
    return std::to_string(indexPath.section) + "-" + std::to_string(indexPath.row);
}
}  // namespace

void YVRecommendViewController::viewDidLoad() {
    YVPullTableViewController::viewDidLoad();
    view()->setBackgroundColor(UIColor::whiteColor());
    listArray.clear();
    cellDic.clear();
    naviBar = std::make_shared<YVNavigationBar>(CGRectMake(0, 0, view()->bounds().size.width, YVTopBarHeight()));
    naviBar->setLeftArrowBackItemWithWord(YVLocalizedString("返回"), YVLocalizedString(kTitle),
                                          self<YVRecommendViewController>());
    view()->addSubview(naviBar);
    if (fromAskSuccess) {
        searchButton = UIButton::buttonWithType(UIButtonType::Custom);
        searchButton->setFrame(CGRectMake(275, 27, 46, 30));
        searchButton->setImage(UIImage::imageNamed("qaSeach.png"), UIControlStateNormal);
        searchButton->addTarget(self<YVRecommendViewController>(), &YVRecommendViewController::onNaviSearchBtnClicked,
                                UIControlEventTouchUpInside);
        naviBar->addSubview(searchButton);
    }
    createHeaderWithHeight(0, 2);
    // Starts the first load without a pull from the user.
    beginToReloadData(PTRRefreshHeader);
    setRefreshHeader(true, true);
    if (tableView) tableView->separatorInset = UIEdgeInsetsMake(0, 0, 0, 0);
}

void YVRecommendViewController::viewWillAppear(bool animated) {
    YVPullTableViewController::viewWillAppear(animated);
    YVStatisticsManager::enterPageExtra("recommendViewController", std::nullopt);
}

// Runs also when another screen is pushed over this one, so a request still under way is dropped
// then too. The delegate is cleared before the provider is released, so an answer that comes late
// through some other holder of the provider has no screen to call.
void YVRecommendViewController::viewWillDisappear(bool animated) {
    YVPullTableViewController::viewWillDisappear(animated);
    if (searchProvider) {
        searchProvider->stopRefresh();
        searchProvider->setDelegate(nullptr);
    }
    searchProvider.reset();
}

void YVRecommendViewController::beginToReloadData(int64_t refreshPos) {
    YVPullTableViewController::beginToReloadData(refreshPos);
    // Stored before the request goes out, because the answer arrives later and reads it to tell a
    // refresh from a load-more.
    currentRefreshPos = refreshPos;
    // getMessageBox reads its offset from the cursor, so beginPage must come first, and nothing is
    // sent when it answers false.
    if (beginPage(refreshPos, nullptr)) getMessageBox();
}

void YVRecommendViewController::getMessageBox() {
    // The request it replaces is dropped: its answer no longer reaches this screen.
    if (searchProvider) searchProvider->setDelegate(nullptr);
    searchProvider =
        YVSearchProvider::createWithQuerywordingWithOffsetLimit(queryString, pageCursor.offset(), kPageSize);
    searchProvider->setDelegate(self<YVRecommendViewController>());
    // The cursor has to know the provider before the request starts: both callbacks ask it whether
    // the provider is current, and an answer delivered during startRefresh would otherwise be
    // dropped as stale.
    pageCursor.asked(searchProvider);
    searchProvider->startRefresh();
}

void YVRecommendViewController::modelDidFinishLoadWithResult(TMDataProvider* provider,
                                                             const std::shared_ptr<TMSerializable>& result) {
    // Stale answers stop here, before finishReloadingData, so an old request cannot end the
    // loading state of a newer one.
    if (!pageCursor.isCurrent(provider)) return;
    finishReloadingData();
    auto answer = std::dynamic_pointer_cast<YVSearchContainerObject>(result);
    // A result of another type casts to null and counts as a failure, as does a status other than
    // 0. An answer that carries no result block at all passes as good.
    if (!answer || (answer->result && answer->result->status != 0)) {
        // Nothing of the page arrived: the same page is asked again on the next pull-up.
        pageCursor.giveBack();
        onUpdateFinished(answer && answer->result && answer->result->message && !answer->result->message->empty()
                             ? *answer->result->message
                             : std::string(kServerError));
        return;
    }
    // The old rows go only once a good answer is in hand, so a failed refresh leaves the list on
    // screen as it was.
    if (currentRefreshPos == PTRRefreshHeader) {
        listArray.clear();
        // New rows at the old positions: their heights are measured again.
        cellDic.clear();
    }
    const auto& page = answer->question;
    // Room left under the cap. The inner min keeps the unsigned subtraction from wrapping below
    // zero. With 490 rows held and a page of 20, room is 10 and only the page's first ten
    // questions are appended.
    const size_t room = static_cast<size_t>(kMaxCount) - std::min(listArray.size(), static_cast<size_t>(kMaxCount));
    listArray.insert(listArray.end(), page.begin(),
                     page.begin() + static_cast<std::ptrdiff_t>(std::min(room, page.size())));
    if (page.empty()) {
        pageCursor.giveBack();
        removeFooterView();
    }
    // Equality is enough, as the trimmed insert above cannot take the list past kMaxCount.
    if (listArray.size() == static_cast<size_t>(kMaxCount)) {
        pageCursor.reachCap();
        removeFooterView();
    }
    if (tableView) tableView->reloadData();
    // Passes the size of the page as received, not as trimmed: a full page cut at the cap still
    // counts as full, and the list's own size is what ends the paging.
    setFooterAfterPage(page.size());
}

void YVRecommendViewController::setFooterAfterPage(size_t pageSize) {
    if (pageCursor.hasMoreAfter(pageSize, listArray.size()))
        setFooterViewWithArrowStyle(2);
    else
        removeFooterView();
}

// Leaves listArray and cellDic untouched, so rows already shown survive a network failure.
void YVRecommendViewController::modelDidFinishLoadWithError(TMDataProvider* provider, const NSError& error) {
    if (!pageCursor.isCurrent(provider)) return;
    currentRefreshPos = 2;
    pageCursor.giveBack();
    finishReloadingData();
    onUpdateFinished(error.localizedDescription);
}

void YVRecommendViewController::onUpdateFinished(const std::optional<std::string>& message) {
    if (message) TMMessageCenter::defaultCenter()->sendMessage(*message, true);
}

int64_t YVRecommendViewController::tableViewNumberOfRowsInSection(UITableView*, int64_t) {
    return static_cast<int64_t>(listArray.size());
}

// Measuring a row also fills the cache, so a position is measured once and then looked up until
// cellDic is cleared.
double YVRecommendViewController::tableViewHeightForRowAtIndexPath(UITableView*, const NSIndexPath& indexPath) {
    auto cached = cellDic.find(rowKey(indexPath));
    if (cached != cellDic.end()) return cached->second;
    return getCellHeightWithIndexPath(indexPath);
}

double YVRecommendViewController::getCellHeightWithIndexPath(const NSIndexPath& indexPath) {
    // A negative row would turn into a huge unsigned index, so it is raised to 0 before the cast;
    // the bounds check then deals with rows past the end.
    const auto row = static_cast<size_t>(std::max<int64_t>(indexPath.row, 0));
    auto question = row < listArray.size() ? listArray[row] : nullptr;
    double h = 0;
    if (question && !question->answer.empty() && question->answer.front()) {
        auto clipped = clipStringWithLength(question->answer.front()->content, 46);
        yv::TextStyle style;
        style.font = UIFont::systemFontOfSize(16);
        style.lineBreakMode = NSLineBreakMode::ByWordWrapping;
        style.lineSpacing = 4;
        // On a view 320 wide the text wraps at 290. The height of 100000 is there to be no
        // practical limit, so the width alone shapes the result.
        if (clipped)
            h = yv::TextLayout::boundingSize(clipped->string, style, {view()->bounds().size.width - 30, 100000}).height;
    }
    // 91 fixed points plus the text: a text measuring 40 gives a row of 131, and a question
    // without an answer, or with a null first one, gives 91.
    const double height = h + 42 + 10 + 21 + 18;
    cellDic[rowKey(indexPath)] = height;
    return height;
}

std::shared_ptr<UITableViewCell> YVRecommendViewController::tableViewCellForRowAtIndexPath(
    UITableView* table, const NSIndexPath& indexPath) {
    auto cell =
        std::dynamic_pointer_cast<YVQARecCell>(table->dequeueReusableCellWithIdentifier(YVQARecCell::kReuseIdentifier));
    // The delegate is set once, since the cells of this table all report to the same screen; what
    // differs by row goes through updateCellWithData below.
    if (!cell) {
        cell = YVQARecCell::loadFromNib();
        cell->setTag(indexPath.row);
        cell->delegate = self<YVRecommendViewController>();
    }
    cell->belongToQA = false;
    cell->selectionStyle = UITableViewCellSelectionStyle::Gray;
    const auto row = static_cast<size_t>(std::max<int64_t>(indexPath.row, 0));
    cell->updateCellWithData(row < listArray.size() ? listArray[row] : nullptr, indexPath);
    return cell;
}

void YVRecommendViewController::tableViewDidSelectRowAtIndexPath(UITableView* table, const NSIndexPath& indexPath) {
    // Deselecting comes before the checks, so a row that opens nothing does not stay highlighted.
    if (table) table->deselectRowAtIndexPath(indexPath, false);
    const auto row = static_cast<size_t>(std::max<int64_t>(indexPath.row, 0));
    auto question = row < listArray.size() ? listArray[row] : nullptr;
    // A question without an id names nothing to report or open.
    if (!question || !question->dataID || question->dataID->empty()) return;
    if (question->goodAnswer) YVRobotSendReport("autoAnswer", "id", question->dataID, ridText);
    pushScreen(YVRobotMakeQuestionDetail(question->dataID));
}

void YVRecommendViewController::avatarBtnClick(const std::optional<std::string>& userID) {
    if (!userID) return;
    pushScreen(YVRobotMakeUserPage(*userID));
}

// With a stack of root, A and this screen, the arrow leads to the root when fromAskSuccess is set
// and to A otherwise. The answer is true even when there is no navigation controller to pop.
bool YVRecommendViewController::navigationBarShouldPopItem(UINavigationBar*, UINavigationItem*) {
    if (auto nav = navigationController()) {
        if (fromAskSuccess)
            nav->popToRootViewControllerAnimated(true);
        else
            nav->popViewControllerAnimated(true);
    }
    return true;
}

void YVRecommendViewController::onNaviSearchBtnClicked(UIButton*) {
    auto nav = navigationController();
    if (!nav) return;
    auto search = std::make_shared<YVSearchViewController>();
    search->setAnswerViewController(self<YVRecommendViewController>());
    search->setNavDelegate(nav);
    // Presented over the navigation controller rather than pushed, so the stack stays as it is;
    // the search screen gets the same controller as its navDelegate.
    nav->presentViewController(search, true, nullptr);
}

// Without a navigation controller the request to open a screen is dropped silently.
void YVRecommendViewController::pushScreen(const std::shared_ptr<UIViewController>& screen) {
    if (auto nav = navigationController()) nav->pushViewController(screen, true);
}
