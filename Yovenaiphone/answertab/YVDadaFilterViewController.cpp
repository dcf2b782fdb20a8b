/*
 * Builds the rows of the filter in two sections, keywords and categories, and works out which row
 * is marked from the last choice, the signed-in user and the last event. The keyword section must
 * be built first, since it may replace the choice that the category section then reads. A choice
 * is announced by notification, either after the user's tap has closed the filter or straight from
 * a rebuild that falls back to a default row. Categories come from a request whose answer triggers
 * the category section.
 */
#include "Yovenaiphone/answertab/YVDadaFilterViewController.h"

#include <cstdlib>
#include <nlohmann/json.hpp>

#include "TMCommon/TMUI/TMMessageCenter.h"
#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "Yovenaiphone/data/YVJSONText.h"
#include "Yovenaiphone/data/YVNetWorkStatus.h"
#include "Yovenaiphone/data/models/YVCategoryContainerObject.h"
#include "Yovenaiphone/data/models/YVUserObject.h"
#include "Yovenaiphone/data/providers/YVCategoryProvider.h"
#include "Yovenaiphone/services/YVLoginManager.h"
#include "Yovenaiphone/usercenter/YVKeywordSetupViewController.h"
#include "Yovenaiphone/widgets/YVLocalizedString.h"
#include "Yovenaiphone/widgets/YVNavigationBar.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/WeakBind.h"
#include "platform/graphics/UIFont.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UITableView.h"

namespace {

std::shared_ptr<YVCategoryObject> row(const std::string& name) {
    auto r = std::make_shared<YVCategoryObject>();
    r->name = name;
    return r;
}

// The choice's "contentKind" as a number (the text's integer value); none without a choice.
std::optional<int64_t> kindOf(const nlohmann::json& choice) {
    // Without a choice the result is empty, and comparing it with 1 or 2 gives false, so callers
    // need no separate test.
    if (!choice.is_object()) return std::nullopt;
    // The text "2" gives 2; text that does not start with a number gives 0, which matches neither
    // kind used below.
    return std::atoll(yv::jsonText(choice, "contentKind").c_str());
}

// For these two login types an empty keyword list leads to the short keyword section and to the
// row for all questions as the default.
bool isKeywordLessType(int64_t loginType) { return loginType == 1 || loginType == 3; }

}  // namespace

// Registration happens here because the observer is passed as a shared pointer, which exists only
// after construction. The handlers can run before the view is loaded, so the rebuild code tests
// expandTableView before using it.
std::shared_ptr<YVDadaFilterViewController> YVDadaFilterViewController::create() {
    auto filter = std::make_shared<YVDadaFilterViewController>(yv::Badge<YVDadaFilterViewController>{});
    auto& center = NSNotificationCenter::defaultCenter();
    center.addObserver(filter, YVLoginManager::kLoginNotification,
                       yv::weakBind(filter.get(), &YVDadaFilterViewController::refreshFilterByLogin));
    center.addObserver(filter, YVLoginManager::kLogoutNotification,
                       yv::weakBind(filter.get(), &YVDadaFilterViewController::refreshFilterByLogout));
    center.addObserver(filter, kUpdateKeyWordFinishedNotification,
                       yv::weakBind(filter.get(), &YVDadaFilterViewController::refreshFilterRefreshKeyWord));
    return filter;
}

YVDadaFilterViewController::YVDadaFilterViewController(yv::Badge<YVDadaFilterViewController>) {}

YVDadaFilterViewController::~YVDadaFilterViewController() {
    NSNotificationCenter::defaultCenter().removeObserver(this);
    if (categoryProvider) categoryProvider->setDelegate(nullptr);
}

nlohmann::json YVDadaFilterViewController::choiceRecord(const std::string& title, const std::string& channelId,
                                                        bool direct, int contentKind) {
    // The values are strings throughout, even the flag and the number: direct true and contentKind
    // 2 become "true" and "2". kindOf turns the last one back into a number.
    return {{"title", title},
            {"channelId", channelId},
            {"direct", direct ? "true" : "false"},
            {"contentKind", std::to_string(contentKind)}};
}

void YVDadaFilterViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    // Keeps the first build from announcing a default choice; initDataWithCategory clears it once
    // both sections have been through.
    firstTimeShow = true;
    if (auto nav = navigationController()) nav->setNavigationBarHidden(true);
    refreshDataStatus = kNone;
    view()->setBackgroundColor(colorFromHexString("#f5f5f5"));

    expandTableView = ExpandTableViewController::create();
    expandTableView->delegate =
        std::static_pointer_cast<ExpandTableViewControllerDelegate>(self<YVDadaFilterViewController>());
    addChildViewController(expandTableView);
    view()->addSubview(expandTableView->view());
    // The chooser's table starts 44 points down, under a bar of the older systems' height: under
    // this filter's taller bar its first section header lay half hidden and no scroll reached it.
    // It starts under the bar, whatever the bar's height.
    const CGRect table = expandTableView->tableView->frame();
    const double barHeight = YVTopBarHeight();
    // The top moves but the bottom edge stays. For example, a table from 44 to 480 under a
    // 64-point bar becomes 480 - 64 = 416 points high.
    expandTableView->tableView->setFrame(
        CGRectMake(table.origin.x, barHeight, table.size.width, CGRectGetMaxY(table) - barHeight));

    totalDataArray.clear();
    // Fills totalDataArray with the keyword section before the request starts, so there are rows
    // to show if the request fails.
    initDataWithAdept();
    requestCategories();

    navigationBar = std::make_shared<YVNavigationBar>(CGRectMake(0, 0, view()->bounds().size.width, YVTopBarHeight()));
    navigationBar->setTitle(YVLocalizedString("筛选"));
    auto close = UIButton::buttonWithType(UIButtonType::Custom);
    close->setFrame(CGRectMake(5, YVSystemVersionAtLeast7() ? 27 : 7, 46, 30));
    close->setTitle(YVLocalizedString("关闭"), UIControlStateNormal);
    close->setTitleColor(colorFromHexString("#0c82da"), UIControlStateNormal);
    close->titleLabel()->setFont(UIFont::systemFontOfSize(17));
    close->addTarget(self<YVDadaFilterViewController>(), &YVDadaFilterViewController::CloseButtonClicked,
                     UIControlEventTouchUpInside);
    navigationBar->addSubview(close);
    view()->addSubview(navigationBar);
}

void YVDadaFilterViewController::requestCategories() {
    // The former provider loses its delegate, and the answer handlers also compare the sender with
    // the present provider, so a late answer to an older request changes nothing.
    if (categoryProvider) categoryProvider->setDelegate(nullptr);
    categoryProvider = YVCategoryQuestionProvider::createCategory(kYVCategoriesForFilterAndChoice);
    categoryProvider->setDelegate(self<YVDadaFilterViewController>());
    categoryProvider->start();
}

void YVDadaFilterViewController::viewWillAppear(bool animated) {
    UIViewController::viewWillAppear(animated);
    // A categories request that failed is asked again each time the filter shows.
    if (!categoryContainer && !categoryProvider) requestCategories();
}

void YVDadaFilterViewController::viewDidAppear(bool animated) {
    UIViewController::viewDidAppear(animated);
    // The filter appears again after the keyword editor is popped; clearing the pointer allows
    // gotoSetupKeywordByDelegate to open a new one.
    keyWordSetupController = nullptr;
}

void YVDadaFilterViewController::CloseButtonClicked() {
    if (auto nav = navigationController()) nav->dismissViewControllerAnimated(true);
}

// ---- keyword section ----

void YVDadaFilterViewController::initDataWithAdept() {
    adeptDataArray.clear();
    auto login = YVLoginManager::sharedLoginManager();
    auto user = login->userObject;
    const std::vector<std::string> keywords = user ? user->keyword : std::vector<std::string>{};
    // True when signed out, or for login types 1 and 3 without keywords. A user of another type
    // without keywords still gets the recommended row and the row for adding keywords.
    const bool noKeywordVariant = !user || (isKeywordLessType(login->loginType) && keywords.empty());

    if (noKeywordVariant) {
        auto add = row(kAddKeywordRow);
        add->title = ExpandTableViewController::kMyKeywordsTitle;
        add->hasTitle = true;
        add->ButtonStyle = true;
        adeptDataArray.push_back(add);
    } else {
        const nlohmann::json& choice = *currentDataDic;
        const bool hasChoice = choice.is_object();
        const std::string T = yv::jsonText(choice, "title");
        const std::optional<int64_t> K = kindOf(choice);

        auto recommended = row(ExpandTableViewController::kRecommended);
        recommended->title = ExpandTableViewController::kMyKeywordsTitle;
        recommended->hasTitle = true;
        recommended->notKeyWord = true;
        adeptDataArray.push_back(recommended);

        bool keywordMarked = false;
        for (const auto& keyword : keywords) {
            auto k = row(keyword);
            k->ifContentKind = true;
            // Kind 1 is required as well as the name, so a chosen category that happens to share a
            // keyword's name does not mark the keyword. keywordMarked limits the mark to the first
            // match if the list holds duplicates.
            if (hasChoice && !keywordMarked && T == keyword && K == 1) {
                k->judgeSelected = true;
                keywordMarked = true;
            }
            adeptDataArray.push_back(k);
        }
        if (keywords.size() < kMaxKeywords) {
            auto more = row(ExpandTableViewController::kAddKeywordsText);
            more->ButtonStyle = true;
            adeptDataArray.push_back(more);
        }

        // No choice means recommended. A category choice (kind 2) gives way to recommended just
        // after a sign-in. Otherwise recommended is marked unless a keyword was, which covers both
        // a choice of recommended itself and a chosen keyword that has since been deleted.
        if (!hasChoice)
            recommended->judgeSelected = true;
        else if (K == 2)
            recommended->judgeSelected = refreshDataStatus == kLogin;
        else
            recommended->judgeSelected = !keywordMarked;

        // This post also replaces the stored choice with kind 1. After a sign-in with a category
        // chosen, initDataWithCategory therefore reads kind 1 and not the old kind 2, and does not
        // mark a second default.
        if (recommended->judgeSelected && !firstTimeShow)
            postRefreshDadaDataMethod(choiceRecord(ExpandTableViewController::kRecommended, "", true, 1));
    }
    totalDataArray.insert(totalDataArray.end(), adeptDataArray.begin(), adeptDataArray.end());
}

// ---- category section ----

void YVDadaFilterViewController::initDataWithCategory() {
    categoryDataArray.clear();
    auto login = YVLoginManager::sharedLoginManager();
    auto user = login->userObject;
    const bool signedIn = user != nullptr;
    const int64_t L = login->loginType;
    const size_t N = user ? user->keyword.size() : 0;
    const nlohmann::json& choice = *currentDataDic;
    const std::string T = yv::jsonText(choice, "title");
    const std::optional<int64_t> K = kindOf(choice);
    const uint64_t S = refreshDataStatus;
    const std::string kAll = ExpandTableViewController::kAllQuestions;
    std::vector<std::shared_ptr<YVCategoryObject>> servers;
    // Copies the pointers, not the categories, so marks and open states written below remain in
    // categoryContainer until a later build resets them.
    if (categoryContainer) servers = categoryContainer->category1;

    auto A = row(kAll);
    std::shared_ptr<YVCategoryObject> common;
    // The section title belongs on its first row: on the common categories when the user has some,
    // otherwise on the row for all questions.
    if (user && !user->mostAnsweredCategory.empty()) {
        common = row(kCommonCategories);
        common->title = kCategoryChannels;
        common->hasTitle = true;
        for (const auto& most : user->mostAnsweredCategory) {
            if (!most) continue;
            auto entry = std::make_shared<YVSecondaryCategoryObject>();
            entry->name = most->name;
            entry->dataID = most->dataID;
            entry->judgeSelected = most->name == T && T != kAll && K == 2 && S == kKeywordsChanged;
            common->category2.push_back(entry);
        }
    } else {
        A->title = kCategoryChannels;
        A->hasTitle = true;
        A->judgeSelected = !signedIn || S == kLogout;
    }

    if (K == 2) {
        if (!signedIn) A->judgeSelected = true;
        // A keyword change leaves a category choice valid, so its mark is worked out again on the
        // server entries and the category holding it is opened.
        if (S == kKeywordsChanged) {
            for (const auto& category : servers) {
                if (!category) continue;
                category->defaultOpen = false;
                for (size_t i = 0; i < category->category2.size(); ++i) {
                    const auto& entry = category->category2[i];
                    if (!entry) continue;
                    entry->judgeSelected = false;
                    // Entry 0 is the one for the whole category, added when the answer arrived,
                    // and its name is the general text. It is therefore recognised by its
                    // category's name: with T equal to that name, entry 0 is marked. The general
                    // text as T matches no entry by name and is handled further down.
                    if ((entry->name == T && T != kAll) || (i == 0 && category->name == T)) {
                        entry->judgeSelected = true;
                        category->defaultOpen = true;
                    }
                }
            }
        } else if (S == kLogout) {
            A->judgeSelected = true;
        } else if (S == kLogin) {
            A->judgeSelected = T == kAll || (isKeywordLessType(L) && N == 0);
        }
    } else if (K == 1) {
        // A chosen keyword or recommendation has no row left after a sign-out, so the choice falls
        // back to all questions.
        if (S == kLogout) A->judgeSelected = true;
    }

    // Skipped when a particular category is chosen, so that choice keeps its mark. In the other
    // cases, login types 1 and 3 without keywords have no keyword row to fall back to.
    if (!(K == 2 && T != kAll) && isKeywordLessType(L)) {
        if (N == 0) A->judgeSelected = true;
        if (T == kAll && K == 2 && S == kKeywordsChanged) A->judgeSelected = true;
    }

    // The entries outlive the user who chose them, so a sign-in or sign-out has to wipe their
    // marks and close their categories by hand.
    if (S == kLogin || S == kLogout) {
        for (const auto& category : servers) {
            if (!category) continue;
            category->defaultOpen = false;
            for (const auto& entry : category->category2)
                if (entry) entry->judgeSelected = false;
        }
    }

    // Comes after the rules above have settled the mark, so a rebuild announces the fallback once
    // and not for each rule that sets it.
    if (A->judgeSelected && !firstTimeShow) postRefreshDadaDataMethod(choiceRecord(kAll, "", true, 2));
    // Cleared after both sections have tested it; from the next rebuild on, a default row is
    // announced.
    firstTimeShow = false;

    if (common) categoryDataArray.push_back(common);
    categoryDataArray.push_back(A);
    for (const auto& category : servers)
        if (category) categoryDataArray.push_back(category);
    // The chooser's rows are the keyword section followed by this one, however often the
    // category section is built (an answer arriving after a rebuild must not add it twice).
    totalDataArray = adeptDataArray;
    totalDataArray.insert(totalDataArray.end(), categoryDataArray.begin(), categoryDataArray.end());
    if (expandTableView) {
        expandTableView->haveKeys = false;
        expandTableView->reloadWithDataArray(totalDataArray);
    }
}

// ---- answers ----

void YVDadaFilterViewController::modelDidFinishLoadWithResult(TMDataProvider* from,
                                                              const std::shared_ptr<TMSerializable>& result) {
    // Answers from a provider that has been replaced, or from none, are dropped.
    if (!from || from != categoryProvider.get()) return;
    auto answer = std::dynamic_pointer_cast<YVCategoryContainerObject>(result);
    if (!answer) return;
    categoryContainer = answer;
    for (const auto& category : answer->category1) {
        if (!category) continue;
        // Adds to each category an entry standing for the whole of it, with the category's own
        // dataID and its name in realName. It is done once per answer and not in
        // initDataWithCategory, which runs again on each rebuild and would add another entry each
        // time.
        auto all = std::make_shared<YVSecondaryCategoryObject>();
        all->name = ExpandTableViewController::kAllQuestions;
        all->realName = category->name;
        all->dataID = category->dataID;
        category->category2.insert(category->category2.begin(), all);
    }
    if (answer->category1.empty()) {
        TMMessageCenter::defaultCenter()->sendMessage(kDataError, true);
        return;
    }
    initDataWithCategory();
}

void YVDadaFilterViewController::modelDidFinishLoadWithError(TMDataProvider* from, const NSError& error) {
    if (!from || from != categoryProvider.get()) return;
    TMMessageCenter::defaultCenter()->sendMessage(error.localizedDescription, true);
    // The keyword section is shown at once rather than an empty page, and the categories are
    // asked for again at the next showing.
    categoryProvider->setDelegate(nullptr);
    // A null provider together with a null container is what viewWillAppear takes as a failed
    // request. A request still running keeps the provider set and is not started twice.
    categoryProvider = nullptr;
    if (expandTableView) expandTableView->reloadWithDataArray(totalDataArray);
}

// ---- choices ----

void YVDadaFilterViewController::postRefreshDadaDataMethod(const nlohmann::json& choice) {
    // Stored before posting, so an observer or a later rebuild that reads the choice finds the new
    // one.
    currentDataDic = choice;
    NSNotificationCenter::defaultCenter().postNotificationName(kRefreshDadaDataNotification, self(), choice);
}

void YVDadaFilterViewController::expandTableViewSelectedWithDic(const nlohmann::json& choice) {
    currentDataDic = choice;
    nlohmann::json record = choice;
    // Put off to a later turn of the main loop, so the table can finish handling the tap before
    // the filter is dismissed. The notification waits for the dismissal to complete. The record is
    // captured by value, because currentDataDic may change in the meantime.
    yv::RunLoop::main().post(yv::weakBind(this, [record](YVDadaFilterViewController& filter) {
        auto nav = filter.navigationController();
        if (!nav) return;
        nav->dismissViewControllerAnimated(true, yv::weakBind(&filter, [record](YVDadaFilterViewController& f) {
                                               f.postRefreshDadaDataMethod(record);
                                           }));
    }));
}

// With a null choice, kindOf returns nothing and the next rebuild that has a recommended row marks
// it.
void YVDadaFilterViewController::expandTableViewClearAllSelectItem() { currentDataDic = nullptr; }

void YVDadaFilterViewController::gotoSetupKeywordByDelegate() {
    view()->setBackgroundColor(colorFromHexString("#f5f5f5"));
    view()->setBackgroundColor(UIColor::whiteColor());
    // A second tap while the editor is open is ignored; viewDidAppear lifts this when the filter
    // shows again.
    if (keyWordSetupController) return;
    auto user = YVLoginManager::sharedLoginManager()->userObject;
    auto editor = std::make_shared<YVKeywordSetupViewController>();
    // Handed over before the editor's view() is called on the next line, so the keywords are there
    // when its view loads.
    if (user) editor->keywords = user->keyword;
    editor->view()->setBackgroundColor(UIColor::whiteColor());
    keyWordSetupController = editor;
    if (auto nav = navigationController()) nav->pushViewController(editor, true);
}

// ---- rebuilds ----

void YVDadaFilterViewController::onEvent(uint64_t status) {
    // Set before the rebuild because both builders read it. It keeps its value afterwards, so
    // categories that arrive later are still marked according to the last event.
    refreshDataStatus = status;
    refreshFilter();
}

void YVDadaFilterViewController::refreshFilterByLogin() { onEvent(kLogin); }
void YVDadaFilterViewController::refreshFilterByLogout() { onEvent(kLogout); }
void YVDadaFilterViewController::refreshFilterRefreshKeyWord() { onEvent(kKeywordsChanged); }

void YVDadaFilterViewController::refreshFilter() {
    totalDataArray.clear();
    adeptDataArray.clear();
    // Must precede the category build: besides filling the first rows, it may post a recommended
    // choice that changes what the category build marks.
    initDataWithAdept();
    categoryDataArray.clear();
    initDataWithCategory();
    if (expandTableView) expandTableView->resetTableView();
}
