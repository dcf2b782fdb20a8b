/*
 * Loads and shows one channel's question list page by page. A refresh, a pull-up or a new key ends
 * in beginToReloadDataUserCache, which lets the page cursor settle the offset before
 * getContentWithKey builds a provider, records it in the cursor and starts it. The two
 * modelDidFinishLoad handlers accept only that provider, then replace, extend or keep dataArray,
 * from which the table methods read. contentKind is read anew at each step, so it has to be set
 * before the view loads. keyWord and refrenceQid carry the key and the last listed question from
 * one request to the next.
 */
#include "Yovenaiphone/answertab/YVDadaQuestionContentViewController.h"

#include <set>

#include "TMCommon/TMModel/TMDataProvider.h"
#include "TMCommon/TMUI/TMMessageCenter.h"
#include "Yovenaiphone/answertab/YVDadaContentSetKeywordsView.h"
#include "Yovenaiphone/answertab/YVDadaQuesetionContentCell.h"
#include "Yovenaiphone/answertab/YVDataContentMsgGetFailedView.h"
#include "Yovenaiphone/data/YVNetWorkStatus.h"
#include "Yovenaiphone/data/models/YVNearlyQuestionContainerObject.h"
#include "Yovenaiphone/data/models/YVUserObject.h"
#include "Yovenaiphone/data/providers/YVCategoryProvider.h"
#include "Yovenaiphone/data/providers/YVShanchangProvider.h"
#include "Yovenaiphone/detail/YVCoupleQuestionDetailViewController.h"
#include "Yovenaiphone/services/YVLoginManager.h"
#include "Yovenaiphone/widgets/YVLoadingCoverManager.h"
#include "Yovenaiphone/widgets/YVNavigationBar.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIScreen.h"

namespace {
// Nobody signed in reads as no keywords, so a signed-out user of the recommended channel gets the
// keywords invitation too.
std::vector<std::string> signedInKeywords() {
    auto user = YVLoginManager::sharedLoginManager()->userObject;
    return user ? user->keyword : std::vector<std::string>{};
}

std::optional<std::string> contentSignedInUserID() {
    auto user = YVLoginManager::sharedLoginManager()->userObject;
    return user ? user->dataID : std::nullopt;
}

// The height of the band the keywords invitation takes above the rows.
double keywordsHeaderHeight() {
    // The mode's size is in pixels. A 640x1136 screen gets 140 on any system; a 640x960 one gets
    // 140 from system 7 on and 125 before it.
    const UIScreenMode mode = UIScreen::mainScreen()->currentMode();
    if (mode.size.width == 640 && mode.size.height == 1136)
        return YVDadaQuestionContentViewController::kKeywordsHeaderHeight;
    return YVSystemVersionAtLeast7() ? YVDadaQuestionContentViewController::kKeywordsHeaderHeight
                                     : YVDadaQuestionContentViewController::kKeywordsHeaderHeightBefore7;
}
}  // namespace

YVDadaQuestionContentViewController::YVDadaQuestionContentViewController() {
    // The bound handed over is 499 + 1 = 500; in steps of 10 the last offset below it is 490.
    pageCursor = yv::PageCursor(kStep, kLastOffset + 1);
}

// The providers are shared and may outlive this list, so both are detached, whichever channel was
// used last.
YVDadaQuestionContentViewController::~YVDadaQuestionContentViewController() {
    if (adeptQuestionProvider) adeptQuestionProvider->setDelegate(nullptr);
    if (categoryQuestionProvider) categoryQuestionProvider->setDelegate(nullptr);
}

void YVDadaQuestionContentViewController::viewDidLoad() {
    YVPullTableViewController::viewDidLoad();
    dataArray.clear();
    keyWordArray = signedInKeywords();
    auto root = view();
    root->setBackgroundColor(UIColor::whiteColor());
    tableView->setBackgroundColor(UIColor::whiteColor());
    const double width = root->bounds().size.width;

    // A key set before the view loads is replaced here when the user has keywords; in the other
    // two branches it stays and goes into the first request.
    if (isRecommended() && !keyWordArray.empty()) {
        createHeaderWithHeight(0, 2);
        keyWord = kAllKeywordsKey;
    } else if (isRecommended()) {
        // The band may be 125 high, but the invitation's view is always 140 high and placed at y
        // -140, so its lower edge meets the first row in either case.
        const double height = keywordsHeaderHeight();
        createHeaderWithHeight(height, 2);
        setKeywordsView = YVDadaContentSetKeywordsView::loadFromInterfaceFile();
        headerView = std::make_shared<UIView>(CGRectMake(0, -kKeywordsHeaderHeight, width, kKeywordsHeaderHeight));
        headerView->addSubview(setKeywordsView);
        // Goes below the refresh header where there is one, so that the invitation does not cover
        // it.
        if (refreshHeaderView_)
            tableView->insertSubviewBelowSubview(headerView, refreshHeaderView_.get());
        else
            tableView->addSubview(headerView);
    } else {
        createHeaderWithHeight(0, 2);
    }

    // Channel and key must be settled by now, since this sends the first request. The answer is
    // expected after this method returns: the handlers use getMsgFailedView, built further down,
    // without a null check, and they dismiss the loading cover shown in the last line.
    beginToReloadData(PTRRefreshHeader);
    setRefreshHeader(false, false);
    tableView->separatorInset = UIEdgeInsets{0, 0, 0, 0};

    // The strip just right of a 320-point list, over whatever the host shows there.
    shadowView = std::make_shared<UIImageView>(CGRectMake(320, 0, 5, root->bounds().size.height));
    shadowView->setImage(UIImage::imageNamed("contentSideShadow"));
    root->insertSubviewAtIndex(shadowView, 0);
    // The shadow starts at x 320, outside a root view 320 wide, and would be cut off if the root
    // clipped its subviews.
    root->setClipsToBounds(false);

    getMsgFailedView = std::make_shared<YVDataContentMsgGetFailedView>(
        CGRectMake(0, YVTopBarHeight(), width, root->bounds().size.height));
    getMsgFailedView->setHidden(true);
    root->addSubview(getMsgFailedView);

    YVLoadingCoverManager::defaultManager()->showLoadingWithContent(std::string("加载中..."));
}

void YVDadaQuestionContentViewController::viewDidAppear(bool animated) {
    YVPullTableViewController::viewDidAppear(animated);
    // The user may have added keywords on another screen meanwhile, so they are read again at each
    // appearance.
    RefreshSetKeywordsView();
}

void YVDadaQuestionContentViewController::viewWillDisappear(bool animated) {
    YVPullTableViewController::viewWillDisappear(animated);
    if (auto* provider = currentProvider()) provider->stopRefresh();
}

// Works in one direction: once removed, the invitation is not rebuilt here, since only viewDidLoad
// creates it. keyWordArray is refreshed even when the guard returns early. The list itself is not
// requested again and keyWord stays as it was.
void YVDadaQuestionContentViewController::RefreshSetKeywordsView() {
    keyWordArray = signedInKeywords();
    if (!isRecommended() || keyWordArray.empty() || !setKeywordsView) return;
    setKeywordsView->removeFromSuperview();
    setKeywordsView = nullptr;
    createHeaderWithHeight(0, 2);
    // The band the invitation held closes with it.
    if (!isReloading()) setRefreshHeader(false, false);
}

void YVDadaQuestionContentViewController::automaticRefreshWithKey(const std::optional<std::string>& key) {
    keyWord = key;
    // Row 0 must exist to be scrolled to, hence the check. The old rows stay visible until the
    // answer replaces them.
    if (!dataArray.empty()) tableView->scrollToRowAtIndexPath(NSIndexPath{0, 0}, UITableViewScrollPosition::Top, true);
    beginToReloadData(PTRRefreshHeader);
}

// ---- requests ----

void YVDadaQuestionContentViewController::beginToReloadData(int64_t refreshPos) {
    // The connection is looked at for each request, so a list loaded offline goes back to the
    // network with the first refresh after the connection returns.
    beginToReloadDataUserCache(refreshPos, !YVNetWorkStatus::isConnectionAvailable());
}

void YVDadaQuestionContentViewController::beginToReloadDataUserCache(int64_t refreshPos, bool useCache) {
    YVPullTableViewController::beginToReloadData(refreshPos);
    // The last page is the one at 490: past it nothing is sent, and the pull-up ends at once.
    if (!beginPage(refreshPos, kAllShown)) return;
    // A list from the top starts from no reference question: the last one listed belongs to the
    // list being replaced and would make the service start after it.
    if (pageCursor.isFirstPage()) refrenceQid.reset();
    getContentWithKey(useCache, keyWord);
}

// Replaces the channel's provider and detaches the old one first, so its late answer does not
// arrive here. The offset comes from pageCursor, which beginPage must have moved already: the
// third page asks for offset 20, limit 10.
void YVDadaQuestionContentViewController::getContentWithKey(bool useCache, const std::optional<std::string>& key) {
    auto me = self<YVDadaQuestionContentViewController>();
    if (isRecommended()) {
        if (adeptQuestionProvider) adeptQuestionProvider->setDelegate(nullptr);
        // The service's own choice is asked for with the user id alone, without offset or limit,
        // so a pull-up repeats the same request and the merge drops the questions already listed.
        // For all keywords the tag is left out, and a single keyword is sent as the tag.
        if (!key || key->empty() || *key == kGuessKey)
            adeptQuestionProvider = YVShanchangKeyWordProvider::createWithUserID(contentSignedInUserID());
        else
            adeptQuestionProvider = YVShanchangKeyWordProvider::createWithUserIDTagWordWithOffsetLimit(
                contentSignedInUserID(), *key == kAllKeywordsKey ? std::nullopt : key, pageCursor.offset(), kStep);
        adeptQuestionProvider->setDelegate(me);
        // Recorded before start(), because the handlers drop the answer of a provider the cursor
        // does not know.
        pageCursor.asked(adeptQuestionProvider);
        adeptQuestionProvider->start(useCache);
    } else {
        if (categoryQuestionProvider) categoryQuestionProvider->setDelegate(nullptr);
        // Besides the offset, the service gets the id of the last question listed; on a first page
        // there is none.
        categoryQuestionProvider = YVCategoryQuestionProvider::createWithCategoryIDWithOffsetLimitRefrenceQid(
            key, pageCursor.offset(), kStep, refrenceQid);
        categoryQuestionProvider->setDelegate(me);
        pageCursor.asked(categoryQuestionProvider);
        categoryQuestionProvider->start(useCache);
    }
}

TMDataProvider* YVDadaQuestionContentViewController::currentProvider() const {
    // Both are cast to the common base because the conditional needs one type. The choice follows
    // contentKind at the time of the call, so after a change of channel an answer from the other
    // provider no longer matches.
    return isRecommended() ? static_cast<TMDataProvider*>(adeptQuestionProvider.get())
                           : static_cast<TMDataProvider*>(categoryQuestionProvider.get());
}

// ---- answers ----

void YVDadaQuestionContentViewController::endList() {
    removeFooterView();
    setFooterViewWithContent(kAllShown);
}

void YVDadaQuestionContentViewController::showNothing() {
    // Hidden, the table cannot be pulled; the next answer with rows shows it again.
    tableView->setHidden(true);
    getMsgFailedView->setHidden(false);
}

void YVDadaQuestionContentViewController::modelDidFinishLoadWithResult(TMDataProvider* from,
                                                                       const std::shared_ptr<TMSerializable>& result) {
    // A request that a newer one (or another channel) replaced says nothing about this list.
    if (!pageCursor.isCurrent(from) || from != currentProvider()) return;
    YVLoadingCoverManager::defaultManager()->dismissLoading();
    // A result of another type, or none, casts to null and is treated below as a page without
    // questions.
    auto answer = std::dynamic_pointer_cast<YVNearlyQuestionContainerObject>(result);
    contentQuestionContainer = answer;
    const std::vector<std::shared_ptr<YVNearlyQuestionObject>> page =
        answer ? answer->question : std::vector<std::shared_ptr<YVNearlyQuestionObject>>{};
    // Ends the refresh before the branches, since two of them return early.
    finishReloadingData();

    if (page.empty()) {
        if (!pageCursor.isFirstPage()) {
            // The end of the list: the rows stay and the offset goes back to the last page received.
            pageCursor.giveBack();
            endList();
            return;
        }
        TMMessageCenter::defaultCenter()->sendMessage(kNoQuestions, true);
        dataArray.clear();
        tableView->reloadData();
        showNothing();
        return;
    }

    if (pageCursor.isFirstPage()) {
        // Taken over as received, null entries included, which is why the code reading dataArray
        // checks each question.
        dataArray = page;
    } else {
        // Ids 1 to 10 listed and a page with 9 to 18 adds eight rows. A question without an id
        // cannot be compared and is always added, a null one is skipped. The set is not extended
        // while adding, so it compares with the earlier pages, not within the new one.
        std::set<std::string> listed;
        for (const auto& q : dataArray)
            if (q && q->dataID) listed.insert(*q->dataID);
        for (const auto& q : page)
            if (q && !(q->dataID && listed.count(*q->dataID))) dataArray.push_back(q);
    }
    // Read after the merge: if the page brought nothing new, the reference stays the same.
    if (!isRecommended() && !dataArray.empty() && dataArray.back()) refrenceQid = dataArray.back()->dataID;
    tableView->setHidden(false);
    getMsgFailedView->setHidden(true);
    tableView->reloadData();
    if (!isRecommended()) setFooterViewWithArrowStyle(2);
}

// Rows, reference question and the visibility of the table stay untouched. If the page at offset
// 20 fails, the cursor returns to 10, so that the next step gives 20 again.
void YVDadaQuestionContentViewController::modelDidFinishLoadWithError(TMDataProvider* from, const NSError& error) {
    if (!pageCursor.isCurrent(from) || from != currentProvider()) return;
    YVLoadingCoverManager::defaultManager()->dismissLoading();
    finishReloadingData();
    // The page was not received: the next pull-up asks for it again.
    pageCursor.giveBack();
    TMMessageCenter::defaultCenter()->sendMessage(error.localizedDescription, true);
}

// ---- rows ----

int64_t YVDadaQuestionContentViewController::tableViewNumberOfRowsInSection(UITableView*, int64_t) {
    return static_cast<int64_t>(dataArray.size());
}

std::shared_ptr<UITableViewCell> YVDadaQuestionContentViewController::tableViewCellForRowAtIndexPath(
    UITableView* table, const NSIndexPath& path) {
    auto cell = std::dynamic_pointer_cast<YVDadaQuesetionContentCell>(
        table ? table->dequeueReusableCellWithIdentifier(kReuseIdentifier) : nullptr);
    if (!cell) {
        // The cell is created with the identifier it is dequeued by, so it can be reused later.
        cell = YVDadaQuesetionContentCell::loadFromInterfaceFile(kReuseIdentifier);
        cell->selectionStyle = UITableViewCellSelectionStyle::None;
    }
    if (path.row >= 0 && path.row < static_cast<int64_t>(dataArray.size())) cell->initData(dataArray[path.row]);
    return cell;
}

double YVDadaQuestionContentViewController::tableViewHeightForRowAtIndexPath(UITableView* table,
                                                                             const NSIndexPath& path) {
    // The height is that of a cell actually filled with the question, so initData must leave the
    // frame at its final height. Each height query costs a complete fill.
    auto cell = tableViewCellForRowAtIndexPath(table, path);
    return cell ? cell->frame().size.height : 0;
}

void YVDadaQuestionContentViewController::tableViewDidSelectRowAtIndexPath(UITableView*, const NSIndexPath& path) {
    if (path.row < 0 || path.row >= static_cast<int64_t>(dataArray.size())) return;
    const auto& question = dataArray[path.row];
    auto detail = std::make_shared<YVCoupleQuestionDetailViewController>();
    // A null entry still opens the screen, then without a question id.
    detail->questionID = question ? question->dataID : std::nullopt;
    detail->answerID = std::nullopt;
    detail->middle = true;
    if (auto nav = navigationController()) nav->pushViewController(detail, true);
}
