/*
 * Runs a list of questions that has two sources: with contentKind 1 the user's recommended
 * questions, otherwise those of a category. A reload moves the page cursor, creates the provider
 * for the current mode and key, and registers it with the cursor; answers come back through the
 * delegate methods, where replaced requests are dropped before the rows change. A separate rank
 * request fills a card that slides in and out above the table when somebody is signed in.
 * Notifications change the mode, the key and the signed-in state, and a one-time guide lies over
 * the window.
 */
#include "Yovenaiphone/answertab/YVNewDadaViewController.h"

#include <algorithm>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <set>

#include "TMCommon/TMUI/TMMessageCenter.h"
#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "Yovenaiphone/answertab/YVDadaQuesetionContentCell.h"
#include "Yovenaiphone/answertab/YVPersonInfoView.h"
#include "Yovenaiphone/data/YVJSONText.h"
#include "Yovenaiphone/data/YVNetWorkStatus.h"
#include "Yovenaiphone/data/YVStatisticsManager.h"
#include "Yovenaiphone/data/models/YVNearlyQuestionContainerObject.h"
#include "Yovenaiphone/data/models/YVRankContainerObject.h"
#include "Yovenaiphone/data/models/YVStatusObject.h"
#include "Yovenaiphone/data/models/YVUserObject.h"
#include "Yovenaiphone/data/providers/YVCategoryProvider.h"
#include "Yovenaiphone/data/providers/YVRankProvider.h"
#include "Yovenaiphone/data/providers/YVShanchangProvider.h"
#include "Yovenaiphone/detail/YVCoupleQuestionDetailViewController.h"
#include "Yovenaiphone/login/YVQQLoginViewController.h"
#include "Yovenaiphone/publish/YVNewPublishAnswerViewController.h"
#include "Yovenaiphone/services/YVLoginManager.h"
#include "Yovenaiphone/widgets/YVAutoResizeLabel.h"
#include "Yovenaiphone/widgets/YVImageButton.h"
#include "Yovenaiphone/widgets/YVImageView.h"
#include "Yovenaiphone/widgets/YVLoadingCoverManager.h"
#include "Yovenaiphone/widgets/YVNavigationBar.h"
#include "Yovenaiphone/widgets/YVPlaceholderCell.h"
#include "Yovenaiphone/widgets/YVViewMakers.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/WeakBind.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIImage.h"
#include "platform/graphics/UIImageEffects.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIGestureRecognizer.h"
#include "platform/uikit/UIGraphics.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIWindow.h"

namespace {
constexpr const char* kFilterPage = "YVDadaFilterViewController";
// The guide's hint: the words in its bubble, under the arrow at the bubble's top.
constexpr const char* kGuideHintText = "点这里筛选你想回答的问题";
constexpr double kGuideHintArrowHeight = 8;

std::shared_ptr<YVUserObject> signedInUser() { return YVLoginManager::sharedLoginManager()->userObject; }

// Empty both when nobody is signed in and when the user has no id; the requests below receive that
// absence as it is.
std::optional<std::string> dadaSignedInUserID() {
    auto user = signedInUser();
    return user ? user->dataID : std::nullopt;
}

bool userHasKeywords() {
    auto user = signedInUser();
    return user && !user->keyword.empty();
}
}  // namespace

YVNewDadaViewController::YVNewDadaViewController() { pageCursor = yv::PageCursor(kStep); }

YVNewDadaViewController::~YVNewDadaViewController() {
    NSNotificationCenter::defaultCenter().removeObserver(this);
    // The providers may be held elsewhere and outlive this controller, so none may keep it as its
    // delegate.
    for (TMDataProvider* p : std::initializer_list<TMDataProvider*>{adeptQuestionProvider.get(),
                                                                    categoryQuestionProvider.get(), rankProvider.get()})
        if (p) p->setDelegate(nullptr);
    // The guide is a child of the window, not of this view, so it would stay on the screen after
    // the controller has gone.
    if (pGuideView) pGuideView->removeFromSuperview();
}

void YVNewDadaViewController::viewDidLoad() {
    YVPullTableViewController::viewDidLoad();
    auto me = self<YVNewDadaViewController>();
    auto& center = NSNotificationCenter::defaultCenter();
    center.addObserver(me, kRefreshDadaDataNotification,
                       yv::weakBind(this, &YVNewDadaViewController::dealWithRefreshDadaData));
    center.addObserver(me, YVLoginManager::kLoginNotification,
                       yv::weakBind(this, &YVNewDadaViewController::afterLogin));
    center.addObserver(me, YVLoginManager::kLogoutNotification,
                       yv::weakBind(this, &YVNewDadaViewController::afterLogout));
    center.addObserver(me, kInfoChangedNotification,
                       yv::weakBind(this, &YVNewDadaViewController::dealWithChangeAvatar));
    center.addObserver(me, YVNewPublishAnswerViewController::kTellDetailViewDoFakeThingNotification,
                       yv::weakBind(this, &YVNewDadaViewController::dealWithPostedAnswer));
    dataArray.clear();
    auto root = view();
    root->setBackgroundColor(UIColor::whiteColor());
    tableView->setBackgroundColor(UIColor::whiteColor());

    createHeaderWithHeight(0, 2);
    tableView->separatorInset = UIEdgeInsets{0, 0, 0, 0};

    const bool system7 = YVSystemVersionAtLeast7();
    // The system 7 bar reaches under the status bar, so its buttons sit 20 points lower.
    const double barY = system7 ? 27 : 7;
    navigationBar = std::make_shared<YVNavigationBar>(CGRectMake(0, 0, root->bounds().size.width, YVTopBarHeight()));
    navigationBar->setDelegate(me);
    root->addSubview(navigationBar);

    avatarBtn = std::make_shared<YVImageButton>();
    avatarBtn->setImage(UIImage::imageNamed("defaultAvatarLarge.png"), UIControlStateNormal);
    avatarBtn->setClipsToBounds(true);
    avatarBtn->setFrame(CGRectMake(12, barY, 30, 30));
    avatarBtn->layer()->setCornerRadius(15);
    avatarBtn->addTarget(me, &YVNewDadaViewController::leftNaviBtnClick, UIControlEventTouchUpInside);
    navigationBar->addSubview(avatarBtn);

    extraLoginBtn = UIButton::buttonWithType(UIButtonType::Custom);
    extraLoginBtn->setTitle("登录", UIControlStateNormal);
    extraLoginBtn->titleLabel()->setFont(UIFont::systemFontOfSize(17));
    extraLoginBtn->setTitleColor(colorWithRGBHex(0x0C82DA), UIControlStateNormal);
    extraLoginBtn->setFrame(CGRectMake(37, barY, 62, 30));
    // Hidden until setUpByLogined decides; it starts inside the avatar's right edge (37 against
    // 42), so that the two read as one control with the same action.
    extraLoginBtn->setHidden(true);
    extraLoginBtn->addTarget(me, &YVNewDadaViewController::leftNaviBtnClick, UIControlEventTouchUpInside);
    navigationBar->addSubview(extraLoginBtn);

    filterButton = UIButton::buttonWithType(UIButtonType::Custom);
    filterButton->setTitle("筛选", UIControlStateNormal);
    filterButton->titleLabel()->setFont(UIFont::systemFontOfSize(17));
    filterButton->setTitleColor(colorFromHexString("#0c82da"), UIControlStateNormal);
    filterButton->setFrame(CGRectMake(272, barY, 46, 30));
    filterButton->addTarget(me, &YVNewDadaViewController::callFilter, UIControlEventTouchUpInside);
    navigationBar->addSubview(filterButton);

    const CGRect t = tableView->frame();
    const double screenHeight =
        system7 ? UIScreen::mainScreen()->bounds().size.height : UIScreen::mainScreen()->applicationFrame().size.height;
    // The origin is subtracted from the height to put the bottom edge at the top of the tab bar,
    // wherever the table starts. tableFrameUnderCard later keeps this bottom edge.
    tableView->setFrame(CGRectMake(t.origin.x, t.origin.y, t.size.width, screenHeight - kTabBarHeight - t.origin.y));
    tableView->setDelegate(me);

    personInfoView = YVPersonInfoView::loadFromInterfaceFile();
    CGRect p = personInfoView->frame();
    p.origin.y = YVTopBarHeight();
    personInfoView->setFrame(p);
    personInfoView->userImg->layer()->setCornerRadius(personInfoView->userImg->frame().size.width / 2);
    personInfoView->userImg->setClipsToBounds(true);
    // Below the bar in the stacking order, so the card disappears behind the bar when it slides
    // up.
    root->insertSubviewBelowSubview(personInfoView, navigationBar.get());

    // The controls above must exist by now, since setUpByLogined changes the card, the login
    // button, the avatar and the table.
    if (signedInUser()) {
        navigationBar->setTitle(kRecommendedTitle);
        contentKind = 1;
        // In the recommended mode the key has three states: unset asks without a keyword or
        // paging, an empty text asks for a page across the keywords, and any other text asks for a
        // page of that keyword.
        keyWord = userHasKeywords() ? std::optional<std::string>("") : std::nullopt;
        setUpByLogined(true);
        getUserInfo();
    } else {
        navigationBar->setTitle(kAllQuestionsTitle);
        contentKind = 2;
        setUpByLogined(false);
    }

    YVLoadingCoverManager::defaultManager()->showLoadingWithContent(std::string("加载中..."));
    beginToReloadData(PTRRefreshHeader);
    setRefreshHeader(false, false);

    tableView->registerNibForCellReuseIdentifier(
        [](const std::string& id) { return YVDadaQuesetionContentCell::loadFromInterfaceFile(id); }, kReuseIdentifier);

    // The flag is stored as soon as the guide is requested, so later loads skip it.
    if (!NSUserDefaults::standardUserDefaults().boolForKey(kGuideShownKey)) showGuide();
}

void YVNewDadaViewController::viewDidAppear(bool animated) {
    YVPullTableViewController::viewDidAppear(animated);
    // The guide's blur is a still picture, so it is taken again once the view is really on the
    // screen.
    refreshGuideViewImg();
}

// ---- modes and requests ----

void YVNewDadaViewController::dealWithPostedAnswer(const NSNotification& note) {
    // The row of a question answered from the list would say "回答0" until the list is loaded
    // again: its count grows with the answer, as the question's screen shows it at once.
    auto post = std::dynamic_pointer_cast<YVNewPublishAnswerViewController::PostDescription>(note.object);
    // The same notification can describe other kinds of post; only an answer raises a count.
    if (!post || post->paramType != YVNewPublishAnswerViewController::kPublishAnswer) return;
    bool changed = false;
    for (auto& question : dataArray) {
        if (!question || question->dataID != post->qid) continue;
        // A missing or unreadable count reads as 0 and a negative one is raised to 0 before
        // adding, so "3" becomes "4" while "" and "-2" become "1".
        const long long count = std::strtoll(question->numOfAnswers.value_or("0").c_str(), nullptr, 10);
        question->numOfAnswers = std::to_string(std::max(0LL, count) + 1);
        changed = true;
    }
    // Reloading once after the loop is enough, and nothing is redrawn when the question is not
    // listed.
    if (changed && tableView) tableView->reloadData();
}

void YVNewDadaViewController::dealWithRefreshDadaData(const NSNotification& note) {
    const nlohmann::json& info = *note.userInfo;
    currentChannelIdStr = yv::jsonText(info, "channelId");
    // Text that does not start with a number gives 0, which selects the category mode because the
    // code tests only for 1.
    contentKind = std::atoll(yv::jsonText(info, "contentKind").c_str());
    strTitle = yv::jsonText(info, "title");
    navigationBar->setTitle(strTitle);
    // In the category mode the channel id itself is the key. In the recommended mode it is a
    // keyword, and an empty one stands for the general recommendation, which also replaces the
    // posted title with the fixed one.
    if (contentKind != 1) {
        automaticRefreshWithKey(currentChannelIdStr);
        YVStatisticsManager::buttonClickedAtPageExtra("filterBtn_category_item", kFilterPage, std::nullopt);
    } else {
        if (currentChannelIdStr.empty()) {
            navigationBar->setTitle(kRecommendedTitle);
            YVStatisticsManager::buttonClickedAtPageExtra("filterBtn_recommend_recommend", kFilterPage, std::nullopt);
        } else {
            YVStatisticsManager::buttonClickedAtPageExtra("filterBtn_recommend_keyword", kFilterPage, std::nullopt);
        }
        // A user without keywords gets an unset key even if a channel id was posted, which leads
        // to the request without a keyword.
        automaticRefreshWithKey(userHasKeywords() ? std::optional<std::string>(currentChannelIdStr) : std::nullopt);
    }
    // Puts the card away so that the newly chosen list has the full height.
    BottomBarEffect(true);
}

// Stores the new key at once but delays the request until the list has returned to the top. A
// scrolled list starts an animated scroll and leaves the request to
// scrollViewDidEndScrollingAnimation; scrollToTop carries that intention between the two.
void YVNewDadaViewController::automaticRefreshWithKey(const std::optional<std::string>& key) {
    keyWord = key;
    if (!dataArray.empty()) {
        tableView->scrollToRowAtIndexPath(NSIndexPath{0, 0}, UITableViewScrollPosition::Top, true);
        scrollToTop = true;
    }
    if (tableView->contentOffset().y == 0) {
        // Already at the top: no scroll end will come to start the refresh.
        scrollToTop = false;
        beginToReloadData(PTRRefreshHeader);
        setRefreshHeader(true, true);
    }
}

void YVNewDadaViewController::scrollViewDidEndScrollingAnimation(UIScrollView*) {
    // Read and cleared before reloading, so a scroll animation started for another reason does not
    // cause a refresh, and one choice causes no second one.
    const bool refresh = scrollToTop;
    scrollToTop = false;
    if (refresh) beginToReloadData(PTRRefreshHeader);
}

void YVNewDadaViewController::callFilter() {
    YVStatisticsManager::buttonClickedAtPageExtra("filterBtn", "DadaBasicViewController", std::nullopt);
    YVLoadingCoverManager::defaultManager()->dismissLoading();
    if (auto d = delegate.lock()) d->showFilterViewController();
}

// Decides between the service and the stored answer. Being offline is not an error here: the user
// is told, and the request still runs against the cache.
void YVNewDadaViewController::beginToReloadData(int64_t refreshPos) {
    bool useCache = false;
    if (!YVNetWorkStatus::isConnectionAvailable()) {
        TMMessageCenter::defaultCenter()->sendMessage(kNoNetwork, true);
        useCache = true;
        tableView->separatorStyle = UITableViewCellSeparatorStyle::None;
    }
    beginToReloadDataUserCache(refreshPos, useCache);
}

void YVNewDadaViewController::beginToReloadDataUserCache(int64_t refreshPos, bool useCache) {
    // The base class handles the state of the refresh views first; the cursor then works out which
    // page is wanted and may refuse, in which case no request is sent.
    YVPullTableViewController::beginToReloadData(refreshPos);
    // The list has no cap on the offsets asked: the category mode ends at its row count.
    if (!beginPage(refreshPos, nullptr)) return;
    // A page from the top has no reference question: the last one listed belongs to the list
    // being replaced (possibly another category) and would make the service start after it.
    if (pageCursor.isFirstPage()) refrenceQid.reset();
    // The cursor's offset and the reference question must both be settled by now, because the
    // provider is built from them.
    getContentWithKey(useCache, keyWord);
}

void YVNewDadaViewController::getContentWithKey(bool useCache, const std::optional<std::string>& key) {
    auto me = self<YVNewDadaViewController>();
    if (contentKind == 1) {
        // The replaced provider loses its delegate first, so a late answer from it does not reach
        // this controller.
        if (adeptQuestionProvider) adeptQuestionProvider->setDelegate(nullptr);
        // An unset key uses the creator that takes no offset or limit. An empty key still pages,
        // but is passed on as no tag word.
        if (!key)
            adeptQuestionProvider = YVShanchangKeyWordProvider::createWithUserID(dadaSignedInUserID());
        else
            adeptQuestionProvider = YVShanchangKeyWordProvider::createWithUserIDTagWordWithOffsetLimit(
                dadaSignedInUserID(), key->empty() ? std::nullopt : key, pageCursor.offset(), kRecommendedLimit);
        adeptQuestionProvider->setDelegate(me);
        // Registered before the start, so that an answer delivered from within start() is already
        // recognised as the current one.
        pageCursor.asked(adeptQuestionProvider);
        adeptQuestionProvider->start(useCache);
    } else {
        if (categoryQuestionProvider) categoryQuestionProvider->setDelegate(nullptr);
        // The reference question is the last row listed when a further page is asked for, and
        // unset for a page from the top.
        categoryQuestionProvider = YVCategoryQuestionProvider::createWithCategoryIDWithOffsetLimitRefrenceQid(
            key, pageCursor.offset(), kCategoryLimit, refrenceQid);
        categoryQuestionProvider->setDelegate(me);
        pageCursor.asked(categoryQuestionProvider);
        categoryQuestionProvider->start(useCache);
    }
}

// ---- answers ----

bool YVNewDadaViewController::isCurrentListProvider(const TMDataProvider* provider) const {
    // The request asked last, and of the mode shown now (a mode change waits for the scroll to the
    // top before it asks).
    if (!pageCursor.isCurrent(provider)) return false;
    // When a category is picked while a recommended request is running, that provider is still the
    // cursor's current one, but contentKind has already changed. Its answer fails this comparison
    // and does not fill the category's list.
    return contentKind == 1 ? provider == adeptQuestionProvider.get() : provider == categoryQuestionProvider.get();
}

void YVNewDadaViewController::commonAnswerSteps() {
    // From now on an empty list has one row, the placeholder; before the first answer it has none.
    bLoad = true;
    YVLoadingCoverManager::defaultManager()->dismissLoading();
    // The short delay gives the table time to show the new rows before the guide takes its picture
    // of them.
    yv::RunLoop::main().postDelayed(0.1, yv::weakBind(this, &YVNewDadaViewController::refreshGuideViewImg));
}

void YVNewDadaViewController::modelDidFinishLoadWithResult(TMDataProvider* from,
                                                           const std::shared_ptr<TMSerializable>& result) {
    // Rank answers are recognised by their provider alone, since they are independent of the
    // list's pages and mode.
    if (from && from == rankProvider.get()) {
        commonAnswerSteps();
        handleRankAnswer(std::dynamic_pointer_cast<YVRankContainerObject>(result));
        return;
    }
    // An answer of a request that a newer one (or a change of mode) replaced says nothing about
    // the list shown now.
    if (!isCurrentListProvider(from)) return;
    commonAnswerSteps();
    // A result of another type casts to null, and handleListAnswer treats null as an answer
    // without questions.
    handleListAnswer(std::dynamic_pointer_cast<YVNearlyQuestionContainerObject>(result));
}

void YVNewDadaViewController::endListWithText() {
    removeFooterView();
    setFooterViewWithContent(kAllShown);
}

// Applies one page to the list. An empty further page ends the list, the recommended mode shows a
// single page, and the category mode replaces the rows on a first page and appends on later ones.
// Whether more can be pulled is decided from the total number of rows, not from the size of the
// page.
void YVNewDadaViewController::handleListAnswer(const std::shared_ptr<YVNearlyQuestionContainerObject>& answer) {
    contentQuestionContainer = answer;
    loadFailed = false;
    const std::vector<std::shared_ptr<YVNearlyQuestionObject>> page =
        answer ? answer->question : std::vector<std::shared_ptr<YVNearlyQuestionObject>>{};
    // Ends the refresh state before the rows and the footer change; each branch below then chooses
    // the footer itself.
    finishReloadingData();

    if (page.empty() && !pageCursor.isFirstPage()) {
        // A next page with nothing in it ends the list; the rows shown stay, and the offset
        // goes back to the last page really received.
        pageCursor.giveBack();
        endListWithText();
        updateForPlaceholderCell();
        return;
    }

    if (contentKind == 1) {
        if (page.empty()) {
            removeFooterView();
            // Rows and heights are cleared together, because the recommended mode looks up a row's
            // height by its index.
            dataArray.clear();
            heightArray.clear();
            tableView->reloadData();
        } else {
            if (pageCursor.isFirstPage()) {
                dataArray = page;
                // The heights must be ready before the reload, which makes the table ask for them.
                rebuildHeights();
                tableView->reloadData();
            }
            endListWithText();
        }
    } else if (page.empty()) {
        dataArray.clear();
        endListWithText();
        tableView->reloadData();
    } else {
        if (pageCursor.isFirstPage()) {
            dataArray = page;
        } else {
            // Rows can move between two requests and come back on the next page. With 8 and 9
            // listed, a page of 9 and 10 adds only 10. A question without an id cannot be compared
            // and is always added.
            std::set<std::string> listed;
            for (const auto& q : dataArray)
                if (q && q->dataID) listed.insert(*q->dataID);
            for (const auto& q : page)
                if (q && !(q->dataID && listed.count(*q->dataID))) dataArray.push_back(q);
        }
        // The next page is requested relative to this question, so it is taken after the merge and
        // not from the page received.
        if (!dataArray.empty() && dataArray.back()) refrenceQid = dataArray.back()->dataID;
        tableView->reloadData();
        const auto count = static_cast<int64_t>(dataArray.size());
        if (count == 0) {
            pageCursor.giveBack();
            endListWithText();
        } else if (count == kMaxCategoryRows) {
            // At exactly the maximum the offset is fixed there and the footer closes the list;
            // below the maximum the footer invites another pull, above it the list is closed as
            // well.
            pageCursor.setOffset(kMaxCategoryRows);
            endListWithText();
        } else if (count < kMaxCategoryRows) {
            setFooterViewWithArrowStyle(2);
        } else {
            endListWithText();
        }
    }
    updateForPlaceholderCell();
}

void YVNewDadaViewController::modelDidFinishLoadWithError(TMDataProvider* from, const NSError&) {
    // A failed rank request leaves the list, its cursor and loadFailed alone.
    if (from && from == rankProvider.get()) {
        commonAnswerSteps();
        finishReloadingData();
        return;
    }
    if (!isCurrentListProvider(from)) return;
    commonAnswerSteps();
    finishReloadingData();
    // The page was not received: the next pull-up asks for it again.
    pageCursor.giveBack();
    // No message (as designed), but a list left empty shows the failure where its rows would be,
    // never the empty list's text nor a blank screen; rows already listed stay as they are.
    loadFailed = true;
    if (dataArray.empty()) {
        tableView->reloadData();
        updateForPlaceholderCell();
    }
}

void YVNewDadaViewController::updateForPlaceholderCell() {
    // The placeholder is a row too, and a separator line under it would look like a list entry.
    tableView->separatorStyle =
        dataArray.empty() ? UITableViewCellSeparatorStyle::None : UITableViewCellSeparatorStyle::SingleLine;
}

// ---- rows ----

int64_t YVNewDadaViewController::estimatedHeight(const YVNearlyQuestionObject& question) {
    // A label is laid out only to measure the wrapped title; its origin and starting size do not
    // enter the result. A 20-point title gives 20 + 45 = 65, pictures add 50 (115), a place adds
    // 24 (139), a score adds 23.5 (162.5, cut to 162), and the closing 15 makes 177.
    auto label = std::make_shared<YVAutoResizeLabel>(CGRectMake(50, 87, 225, 20));
    label->initDataWithFixedWidthAndContentWithFont(
        YVDadaQuesetionContentCell::kTitleWidth, question.title.value_or(""),
        UIFont::systemFontOfSize(YVDadaQuesetionContentCell::kTitleFontSize));
    auto h = static_cast<int64_t>(label->frame().size.height + 45);
    if (!question.image.empty()) h += 50;
    if (question.location) h += 24;
    if (question.score) h = static_cast<int64_t>(static_cast<double>(h) + 10 + 13.5);
    return h + 15;
}

void YVNewDadaViewController::rebuildHeights() {
    // heightArray runs parallel to dataArray, so a null question gets a height of 0 instead of
    // being left out, which would shift every later index.
    heightArray.clear();
    for (const auto& q : dataArray) heightArray.push_back(q ? estimatedHeight(*q) : 0);
}

int64_t YVNewDadaViewController::tableViewNumberOfRowsInSection(UITableView*, int64_t) {
    if (dataArray.empty()) return bLoad ? 1 : 0;
    return static_cast<int64_t>(dataArray.size());
}

double YVNewDadaViewController::tableViewHeightForRowAtIndexPath(UITableView* table, const NSIndexPath& path) {
    if (dataArray.empty()) return kPlaceholderHeight;
    // The recommended mode uses the heights computed when its page arrived. The category mode
    // computes none in advance and measures the real cell below.
    if (contentKind == 1) {
        if (path.row >= 0 && path.row < static_cast<int64_t>(heightArray.size()))
            return static_cast<double>(heightArray[path.row]);
        return kPlaceholderHeight;
    }
    // Fills a cell with the row's question and takes its height, so the result depends on initData
    // having sized the cell. This runs for each height asked, which makes work added to cell
    // creation costly here.
    auto cell = tableViewCellForRowAtIndexPath(table, path);
    return cell ? cell->frame().size.height : 0;
}

std::shared_ptr<UITableViewCell> YVNewDadaViewController::tableViewCellForRowAtIndexPath(UITableView* table,
                                                                                         const NSIndexPath& path) {
    if (dataArray.empty()) {
        auto placeholder = std::make_shared<YVPlaceholderCell>(UITableViewCellStyle::Default, "");
        placeholder->setBackgroundColor(UIColor::clearColor());
        // The same placeholder serves an answer without questions and a failed load; loadFailed
        // tells them apart and is cleared by the next list answer.
        placeholder->initInfoLabelWith(loadFailed ? kLoadFailed : kEmptyText);
        tableView->separatorStyle = UITableViewCellSeparatorStyle::None;
        return placeholder;
    }
    auto cell = std::dynamic_pointer_cast<YVDadaQuesetionContentCell>(
        table->dequeueReusableCellWithIdentifier(kReuseIdentifier, path));
    // Covers a dequeue that returns nothing or a cell of another class.
    if (!cell) cell = YVDadaQuesetionContentCell::loadFromInterfaceFile(kReuseIdentifier);
    if (path.row >= 0 && path.row < static_cast<int64_t>(dataArray.size())) cell->initData(dataArray[path.row]);
    cell->selectionStyle = UITableViewCellSelectionStyle::Gray;
    return cell;
}

void YVNewDadaViewController::tableViewDidSelectRowAtIndexPath(UITableView* table, const NSIndexPath& path) {
    if (!YVNetWorkStatus::isConnectionAvailable()) {
        TMMessageCenter::defaultCenter()->sendMessage(kNoNetwork, true);
        BottomBarEffect(true);
        table->deselectRowAtIndexPath(path, true);
    }
    // With an empty list the row tapped is the placeholder, which opens nothing.
    if (dataArray.empty() || path.row < 0 || path.row >= static_cast<int64_t>(dataArray.size())) return;
    auto question = dataArray[path.row];
    auto detail = std::make_shared<YVCoupleQuestionDetailViewController>();
    detail->questionID = question ? question->dataID : std::nullopt;
    detail->answerID = std::nullopt;
    detail->middle = true;
    detail->setHidesBottomBarWhenPushed(true);
    // The push goes through the parent's navigation controller, because this controller is shown
    // inside a container. Without a parent or its navigation controller nothing is pushed.
    if (auto parent = parentViewController())
        if (auto nav = parent->navigationController()) nav->pushViewController(detail, true);
    BottomBarEffect(true);
    table->deselectRowAtIndexPath(path, false);
    // The reported name follows the list's source: any category, the general recommendation (no
    // channel id), or one keyword.
    const char* click = contentKind != 1              ? "category_list_item"
                        : currentChannelIdStr.empty() ? "recommend_list_item"
                                                      : "keyword_list_item";
    YVStatisticsManager::buttonClickedAtPageToPageExtra(click, kFilterPage, "QuestionDetailViewController",
                                                        std::nullopt);
}

void YVNewDadaViewController::scrollViewWillBeginDragging(UIScrollView* scrollView) {
    if (scrollView) lastDragOffsetY = scrollView->contentOffset().y;
    // Starting to drag puts the card away and gives its space to the rows.
    BottomBarEffect(true);
}

// ---- the user card ----

void YVNewDadaViewController::setUpByLogined(bool logined) {
    // Signed out, the card is hidden outright and the table takes its space without animation;
    // signed in, the card is revealed and then slid into place together with the table.
    if (!logined) {
        personInfoView->setHidden(true);
        if (tableView) tableView->setFrame(tableFrameUnderCard(false));
        extraLoginBtn->setHidden(false);
        avatarBtn->setImage(UIImage::imageNamed("defaultAvatarLarge.png"), UIControlStateNormal);
        return;
    }
    personInfoView->setHidden(false);
    extraLoginBtn->setHidden(true);
    BottomBarEffect(false);
}

void YVNewDadaViewController::getUserRank() {
    // An earlier rank request is detached first, so only the latest answer can fill the card.
    if (rankProvider) rankProvider->setDelegate(nullptr);
    rankProvider = YVRankProvider::createWithUserIDCount(dadaSignedInUserID(), std::string("3"));
    rankProvider->setDelegate(self<YVNewDadaViewController>());
    rankProvider->startRefresh();
}

void YVNewDadaViewController::handleRankAnswer(const std::shared_ptr<YVRankContainerObject>& answer) {
    container = answer;
    if (!answer) {
        onUpdateFinished(std::string(kNoData));
        return;
    }
    // An answer without a result block counts as status 0, that is, as a success.
    const int64_t status = answer->result ? answer->result->status : 0;
    const std::optional<std::string> message = answer->result ? answer->result->message : std::nullopt;
    // This range ends the session: the user is signed out and the card is not filled. Any other
    // non-zero status shows its message, or the fixed text when the message is missing or empty,
    // and then still goes on to fill the card.
    if (status >= 101 && status <= 199) {
        // Signing out announces "logout" itself; posting it again would sign every screen out
        // twice, and so would a second expired answer once nobody is signed in any more.
        if (signedInUser()) YVLoginManager::sharedLoginManager()->loginOut();
        // The delay keeps the message from coming up in the middle of the changes that signing out
        // makes to the screen.
        yv::RunLoop::main().postDelayed(
            0.3, yv::weakBind(this, [message](YVNewDadaViewController& self) { self.onUpdateFinished(message); }));
        return;
    }
    if (status != 0) onUpdateFinished(message && !message->empty() ? *message : std::string(kNoData));
    setUpPersonInfo();
}

void YVNewDadaViewController::setUpPersonInfo() {
    // The answer lists several users; the entry marked as the user's own is kept. If none is
    // marked, the entry from an earlier answer stays in use.
    if (container)
        for (const auto& entry : container->user)
            if (entry && entry->myself) mySelfRankObj = entry;
    if (!mySelfRankObj || !personInfoView) return;
    const YVRankObject& me = *mySelfRankObj;
    auto placeholder = UIImage::imageNamed("defaultAvatarLarge.png");
    personInfoView->userImg->setImageWithURL(me.photo, placeholder);
    personInfoView->levelLabel->setText("LV" + me.level.value_or(""));
    personInfoView->nameLabel->setText(me.nickname.value_or(""));
    personInfoView->todayAnswerLabel->setText(me.todayAnswerCnt.value_or(""));
    // Somebody who has answered nothing today has no rank, so a text stands in its place, in 16
    // points instead of the 22 used for a number.
    if (me.todayAnswerCnt == std::optional<std::string>("0")) {
        personInfoView->rankCountLabel->setFont(UIFont::systemFontOfSize(16));
        personInfoView->rankCountLabel->setText(kNoRank);
    } else {
        personInfoView->rankCountLabel->setFont(UIFont::systemFontOfSize(22));
        personInfoView->rankCountLabel->setText(me.rank.value_or(""));
    }
    avatarBtn->setImageWithURL(me.photo, placeholder);
}

// Moves only the top edge and keeps the bottom one. If the bar were 64 high, the slide 80 and the
// bottom at 519, the table would be 375 high under the card and 455 without it. The height does
// not go below zero.
CGRect YVNewDadaViewController::tableFrameUnderCard(bool cardShown) const {
    const CGRect t = tableView ? tableView->frame() : CGRectZero;
    const double top = YVTopBarHeight() + (cardShown ? kHeaderSlide : 0);
    return CGRectMake(t.origin.x, top, t.size.width, std::max(0.0, CGRectGetMaxY(t) - top));
}

// Slides the card away or back and fits the table to the space left. Asking to show it while
// nobody is signed in moves neither the card nor the table.
void YVNewDadaViewController::BottomBarEffect(bool hide) {
    auto card = personInfoView;
    if (!card) return;
    const bool signedIn = signedInUser() != nullptr;
    // The list starts under the card while the card shows, so that the card hides no row; it
    // moves up with the card as the card slides away.
    auto table = tableView;
    const bool moveTable = table && (hide || signedIn);
    const CGRect tableFrame = tableFrameUnderCard(!hide);
    // A card already where it goes (shown as the list loads) takes the list there at once.
    const bool cardShown = CGAffineTransformIsIdentity(card->transform());
    // The two flags differ when the card already has the wanted position: shown and to be shown,
    // or away and to stay away. Otherwise the table waits and moves inside the animation, in step
    // with the card.
    if (moveTable && cardShown != hide) table->setFrame(tableFrame);
    UIView::animateWithDuration(
        kHeaderDuration, 0, UIViewAnimationOptionCurveEaseOut,
        [card, hide, signedIn, table, moveTable, tableFrame] {
            if (hide)
                card->setTransform(CGAffineTransformMakeTranslation(0, -kHeaderSlide));
            else if (signedIn)
                card->setTransform(CGAffineTransformIdentity);
            if (moveTable) table->setFrame(tableFrame);
        },
        hide ? std::function<void(bool)>{}
             : std::function<void(bool)>(yv::weakBind(this, [](YVNewDadaViewController& s) {
                   // Each return of the card renews today's rank (while somebody is still signed in).
                   if (!signedInUser()) return;
                   // A request still running is stopped and detached before the user's data is
                   // asked for again, so an older answer cannot overwrite the newer one.
                   if (s.rankProvider) {
                       s.rankProvider->stopRefresh();
                       s.rankProvider->setDelegate(nullptr);
                       s.rankProvider = nullptr;
                   }
                   s.getUserInfo();
               })));
}

void YVNewDadaViewController::leftNaviBtnClick() {
    if (signedInUser()) {
        if (!personInfoView) {
            BottomBarEffect(true);
            return;
        }
        // Works as a switch: a vertical translation of 0 means that the card is showing and has to
        // go, any other value brings it back.
        BottomBarEffect(personInfoView->transform().ty == 0);
        return;
    }
    auto login = std::make_shared<YVQQLoginViewController>();
    // The login screen gets a navigation controller of its own, so it can push further screens
    // while it is presented over this one.
    auto nav = std::make_shared<UINavigationController>(login);
    nav->setNavigationBarHidden(true);
    presentViewController(nav, true);
}

void YVNewDadaViewController::afterLogin() {
    setUpByLogined(true);
    getUserInfo();
}

void YVNewDadaViewController::afterLogout() {
    setUpByLogined(false);
    // The guide lies on the window, above whatever signing out brings up, so it is taken away too.
    RemoveGuideView();
}

void YVNewDadaViewController::onUpdateFinished(const std::optional<std::string>& text) {
    // An unset text shows nothing, which lets handleRankAnswer pass on the service's optional
    // message unchecked.
    if (text) TMMessageCenter::defaultCenter()->sendMessage(*text, true);
}

// ---- the guide ----

void YVNewDadaViewController::showGuide() {
    auto& defaults = NSUserDefaults::standardUserDefaults();
    defaults.setBool(true, kGuideShownKey);
    defaults.synchronize();
    auto window = UIApplication::sharedApplication()->keyWindow();
    if (!window) return;
    // The guide takes a tap anywhere on the window, the tab bar included, but blurs only the list:
    // the bar with the filter button it points at and the tab bar show through it, sharp.
    pGuideView = std::make_shared<UIImageView>(view()->bounds());
    // A blurred snapshot taken at scale 1: shown at twice its pixels on purpose.
    pGuideView->allowsEnlargedPicture = true;
    // Placed on the window because a child of this view could not cover the tab bar. The price is
    // that it must be removed explicitly, as the destructor and RemoveGuideView do.
    window->addSubview(pGuideView);
    // Image views ignore touches by default, so the tap recogniser would hear nothing without
    // this.
    pGuideView->setUserInteractionEnabled(true);
    pGuideView->setBackgroundColor(UIColor::clearColor());
    pGuideView->setContentMode(UIViewContentMode::ScaleToFill);
    auto tap = std::make_shared<UITapGestureRecognizer>(self<YVNewDadaViewController>(),
                                                        &YVNewDadaViewController::RemoveGuideView);
    pGuideView->addGestureRecognizer(tap);
    refreshGuideViewImg();
    // The hint: a bubble pointing up at the filter button from just under the bar, with its words.
    auto hint = UIImage::imageNamed("dadaGuideInfo.png");
    // A missing picture gives a size of zero, and the arithmetic below still works with it.
    const CGSize size = hint ? hint->size() : CGSizeMake(0, 0);
    auto hintView = std::make_shared<UIImageView>(CGRectMake(0, 0, size.width, size.height));
    hintView->setImage(hint);
    const double guideWidth = pGuideView->bounds().size.width;
    // For a bubble of 200 × 50, a guide 320 wide and a bar of 64, the centre is (218, 85): the
    // right edge stops 2 points before the guide's edge, and the top overlaps the bar by 4.
    hintView->setCenter(CGPointMake(guideWidth - size.width / 2 - 2, YVTopBarHeight() - 4 + size.height / 2));
    yv::makeLabel(
        {.text = kGuideHintText,
         .font = UIFont::systemFontOfSize(13),
         .color = UIColor::whiteColor(),
         .frame = CGRectMake(0, kGuideHintArrowHeight, size.width, std::max(0.0, size.height - kGuideHintArrowHeight)),
         .alignment = NSTextAlignment::Center,
         .parent = hintView.get()});
    pGuideView->addSubview(hintView);
}

void YVNewDadaViewController::refreshGuideViewImg() {
    // Without a guide this does nothing, so the appearance and answer handlers can call it every
    // time.
    if (!pGuideView) return;
    auto screen = view();
    auto blurred = blurWithImageEffects(takeSnapshotOfView(*screen));
    if (!blurred) {
        pGuideView->setImage(nullptr);
        return;
    }
    // Only the list is blurred: the band of the bar above it and the tab bar's below stay clear.
    // The blur is made at one pixel a point (a quarter of the work, and nothing sharp is lost);
    // the guide's picture has the screen's pixels, so it is never shown larger than they are.
    const CGSize size = screen->bounds().size;
    const double top = YVTopBarHeight();
    // The table's lower edge marks where the tab bar begins; without a table the blur reaches the
    // bottom of the view.
    const double bottom = tableView ? CGRectGetMaxY(tableView->frame()) : size.height;
    UIGraphicsBeginImageContextWithOptions(size, false, 0);
    if (yv::Canvas* c = UIGraphicsGetCurrentContext()) {
        c->clipToRect(CGRectMake(0, top, size.width, std::max(0.0, bottom - top)));
        // The blurred picture is drawn at the full size of the view and cut by the clip, not
        // squeezed into the band, so the blurred rows stay exactly over the real ones.
        c->drawImage(*blurred, CGRectMake(0, 0, size.width, size.height));
    }
    pGuideView->setImage(UIGraphicsGetImageFromCurrentImageContext());
    // Closes the context opened above; each begin needs its end, or later drawing would go into
    // the wrong context.
    UIGraphicsEndImageContext();
}

std::shared_ptr<UIImage> YVNewDadaViewController::takeSnapshotOfView(UIView& v) {
    const CGSize size = v.frame().size;
    // The scale of 1 is explicit, because 0 would select the screen's own scale, as the context in
    // refreshGuideViewImg does.
    UIGraphicsBeginImageContextWithOptions(size, false, 1);
    v.drawViewHierarchyInRect(CGRectMake(0, 0, size.width, size.height), true);
    auto image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return image;
}

std::shared_ptr<UIImage> YVNewDadaViewController::blurWithImageEffects(const std::shared_ptr<UIImage>& image) {
    if (!image) return nullptr;
    return applyBlurWithRadius(*image, 4, UIColor::colorWithWhite(1, 0.2), 1.5, nullptr);
}

void YVNewDadaViewController::RemoveGuideView() {
    // A local reference keeps the view alive through the fade and lets the completion compare it
    // with the member, so a different guide set in the meantime would not be cleared.
    auto guide = pGuideView;
    if (!guide) return;
    UIView::animateWithDuration(
        1.0, 0, 0, [guide] { guide->setAlpha(0); }, yv::weakBind(this, [guide](YVNewDadaViewController& s) {
            guide->removeFromSuperview();
            if (s.pGuideView == guide) s.pGuideView = nullptr;
        }));
}
