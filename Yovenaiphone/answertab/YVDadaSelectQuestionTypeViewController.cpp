/*
 * Builds the rows of a chooser in two parts kept in one array: keyword rows first, category rows
 * after them, with keywordRowCount_ marking the border. initDataWithAdept rewrites the first part
 * and the border but does not touch the chooser; initDataWithCategory replaces what follows the
 * border and reloads it. It therefore has to run after the keyword rows are in place, which
 * happens when the categories arrive. Sign-in, sign-out and keyword changes are observed for as
 * long as the picker lives, while showing_ decides whether a category request gets this picker as
 * its delegate.
 */
#include "Yovenaiphone/answertab/YVDadaSelectQuestionTypeViewController.h"

#include <algorithm>

#include "TMCommon/TMUI/TMMessageCenter.h"
#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "Yovenaiphone/answertab/ExpandTableViewController.h"
#include "Yovenaiphone/answertab/YVDadaQuestionBoxViewController.h"
#include "Yovenaiphone/data/YVNetWorkStatus.h"
#include "Yovenaiphone/data/models/YVCategoryContainerObject.h"
#include "Yovenaiphone/data/models/YVUserObject.h"
#include "Yovenaiphone/data/providers/YVCategoryProvider.h"
#include "Yovenaiphone/services/YVLoginManager.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/WeakBind.h"
#include "platform/uikit/UIGestureRecognizer.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"

namespace {
// Sets the name only; callers add the title, the button style or the entries.
std::shared_ptr<YVCategoryObject> pickerRow(const std::string& name) {
    auto r = std::make_shared<YVCategoryObject>();
    r->name = name;
    return r;
}
}  // namespace

YVDadaSelectQuestionTypeViewController::YVDadaSelectQuestionTypeViewController() = default;

YVDadaSelectQuestionTypeViewController::~YVDadaSelectQuestionTypeViewController() {
    // The center outlives the picker, so the registrations made in viewDidLoad end here.
    NSNotificationCenter::defaultCenter().removeObserver(this);
    if (categoryProvider) categoryProvider->setDelegate(nullptr);
}

void YVDadaSelectQuestionTypeViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    expandTableView = ExpandTableViewController::create();
    addChildViewController(expandTableView);
    view()->addSubview(expandTableView->view());

    // viewDidLoad runs before viewWillAppear, and requestCategoriesAndUser attaches the delegate
    // only while this is set; without it the first answer would not reach the picker.
    showing_ = true;  // the first answer is for the picker being shown
    requestCategoriesAndUser();

    auto me = self<YVDadaSelectQuestionTypeViewController>();
    auto& center = NSNotificationCenter::defaultCenter();
    center.addObserver(me, YVLoginManager::kLoginNotification,
                       yv::weakBind(this, &YVDadaSelectQuestionTypeViewController::afterLogin));
    center.addObserver(me, YVLoginManager::kLogoutNotification,
                       yv::weakBind(this, &YVDadaSelectQuestionTypeViewController::afterLogout));
    // The observers stay registered while another screen covers the picker, so a keyword change
    // can arrive with showing_ false.
    center.addObserver(me, kChangedKeywordsNotification,
                       yv::weakBind(this, &YVDadaSelectQuestionTypeViewController::refreshChannel));

    backSwipe = std::make_shared<UISwipeGestureRecognizer>(me, &YVDadaSelectQuestionTypeViewController::goBack);
    view()->addGestureRecognizer(backSwipe);
}

// Each call replaces the category provider and detaches the previous one, so just the latest
// request can answer. While the picker is hidden the request still goes out, but without a
// delegate, and the chooser stays as it is.
void YVDadaSelectQuestionTypeViewController::requestCategoriesAndUser() {
    if (categoryProvider) categoryProvider->setDelegate(nullptr);
    categoryProvider = YVCategoryQuestionProvider::createCategory(kYVCategoriesForFilterAndChoice);
    if (showing_) categoryProvider->setDelegate(self<YVDadaSelectQuestionTypeViewController>());
    categoryProvider->start();
    // Offline, the categories are still asked for; only the user's data is skipped.
    if (!YVNetWorkStatus::isConnectionAvailable()) return;
    auto manager = YVUserInfoManager::share();
    manager->setDelegate(
        std::static_pointer_cast<YVUserInfoManagerDelegate>(self<YVDadaSelectQuestionTypeViewController>()));
    manager->getUserInfoCacheOrNot(true);
}

// Rebuilds just the keyword rows; the chooser shows them once the category answer runs
// initDataWithCategory. Offline the rows stay as they were. The connection is read once, before
// the requests go out.
void YVDadaSelectQuestionTypeViewController::refreshChannel() {
    const bool online = YVNetWorkStatus::isConnectionAvailable();
    requestCategoriesAndUser();
    if (online) initDataWithAdept();
}

void YVDadaSelectQuestionTypeViewController::viewWillAppear(bool animated) {
    UIViewController::viewWillAppear(animated);
    showing_ = true;
    // On the first showing this puts the keyword rows in place for the answer to the request from
    // viewDidLoad. It also drops the category rows from totalDataArray, while the chooser keeps
    // what it was last given.
    initDataWithAdept();
    view()->setBackgroundColor(colorFromHexString("#e2e2e2"));
}

void YVDadaSelectQuestionTypeViewController::viewWillDisappear(bool animated) {
    UIViewController::viewWillDisappear(animated);
    // Cleared before the provider is stopped, so a notification arriving from now on sends its
    // request without a delegate. viewWillAppear does not attach the delegate again; that takes a
    // new request.
    showing_ = false;
    if (categoryProvider) {
        categoryProvider->stopRefresh();
        categoryProvider->setDelegate(nullptr);
    }
    YVUserInfoManager::share()->stopRequestUserInfo();
}

void YVDadaSelectQuestionTypeViewController::goBack() {
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

// ---- rows ----

void YVDadaSelectQuestionTypeViewController::initDataWithAdept() {
    // The first row of the part carries its title. Signed out, that is the add row alone, so the
    // count is 1. Signed in with three keywords, and kMaxKeywords above three, it is 1 + 3 + 1 = 5
    // rows.
    totalDataArray.clear();
    auto user = YVLoginManager::sharedLoginManager()->userObject;
    if (!user) {
        auto add = pickerRow(kAddKeywordRow);
        add->title = ExpandTableViewController::kMyKeywordsTitle;
        add->hasTitle = true;
        add->ButtonStyle = true;
        totalDataArray.push_back(add);
        keywordRowCount_ = totalDataArray.size();
        return;
    }
    auto recommended = pickerRow(ExpandTableViewController::kRecommended);
    recommended->title = ExpandTableViewController::kMyKeywordsTitle;
    recommended->hasTitle = true;
    totalDataArray.push_back(recommended);
    for (const auto& keyword : user->keyword) {
        auto k = pickerRow(keyword);
        k->ifContentKind = true;
        totalDataArray.push_back(k);
    }
    // At the limit the add row is left out.
    if (user->keyword.size() < kMaxKeywords) {
        auto more = pickerRow(ExpandTableViewController::kAddKeywordsText);
        more->ButtonStyle = true;
        totalDataArray.push_back(more);
    }
    // Counted last, after the optional add row; counted earlier, that row would be cut off with
    // the next set of categories.
    keywordRowCount_ = totalDataArray.size();
}

void YVDadaSelectQuestionTypeViewController::initDataWithCategory() {
    auto user = YVLoginManager::sharedLoginManager()->userObject;
    auto all = pickerRow(ExpandTableViewController::kAllQuestions);
    std::vector<std::shared_ptr<YVCategoryObject>> rows;
    // The title belongs to the first category row: the common categories if the user has some,
    // otherwise the all-questions row.
    if (user && !user->mostAnsweredCategory.empty()) {
        auto common = pickerRow(kCommonCategories);
        common->title = kCategoryChannels;
        common->hasTitle = true;
        // Each is copied into a new entry of the row's category2, the same list that holds a
        // category's entries. Null ones are skipped.
        for (const auto& most : user->mostAnsweredCategory) {
            if (!most) continue;
            auto entry = std::make_shared<YVSecondaryCategoryObject>();
            entry->name = most->name;
            entry->dataID = most->dataID;
            common->category2.push_back(entry);
        }
        rows.push_back(common);
    } else {
        all->title = kCategoryChannels;
        all->hasTitle = true;
    }
    rows.push_back(all);
    // Without an answer so far, only the picker's own rows are shown. The categories are shared
    // with the container, not copied.
    if (categoryContainer)
        for (const auto& category : categoryContainer->category1)
            if (category) rows.push_back(category);
    // The keyword rows as they stand, then one set of category rows.
    totalDataArray.resize(std::min(keywordRowCount_, totalDataArray.size()));
    // With 5 keyword rows and 9 category rows from an earlier answer, the cut above takes 14 back
    // to 5 before the new set is added, so categories do not pile up. The minimum keeps resize
    // from growing the list with null rows.
    totalDataArray.insert(totalDataArray.end(), rows.begin(), rows.end());
    if (!expandTableView) return;
    expandTableView->haveKeys = false;
    expandTableView->reloadWithDataArray(totalDataArray);
    if (failureLabel) failureLabel->setHidden(true);
}

void YVDadaSelectQuestionTypeViewController::categoriesFailed(const std::string& message) {
    TMMessageCenter::defaultCenter()->sendMessage(message, true);
    // The loaded check comes first because view() would otherwise load the view. A chooser that
    // still has rows keeps them, and the toast alone reports the failure.
    if (!isViewLoaded() || !expandTableView || !expandTableView->sectionInfoArray.empty()) return;
    if (!failureLabel) {
        // Above the middle, where the toast that comes with it does not cover it.
        const CGRect b = view()->bounds();
        // In a view of 320 by 480 the label gets x 20, y 120, width 280, height 80, so its middle
        // lies at a third of the height. It is built once and afterwards only hidden or shown.
        failureLabel = YVDadaQuestionBoxViewController::makeLoadFailedLabel(
            view().get(), CGRectMake(20, b.size.height / 3 - 40, b.size.width - 40, 80));
    }
    failureLabel->setHidden(false);
}

// ---- answers ----

void YVDadaSelectQuestionTypeViewController::modelDidFinishLoadWithResult(
    TMDataProvider* from, const std::shared_ptr<TMSerializable>& result) {
    if (!from || from != categoryProvider.get()) return;
    auto answer = std::dynamic_pointer_cast<YVCategoryContainerObject>(result);
    // An answer of another type or without categories counts as a failure, and the container of an
    // earlier answer stays in use.
    if (!answer || answer->category1.empty()) return categoriesFailed(kDataError);
    categoryContainer = answer;
    // Done once per answer and not in initDataWithCategory, which may run again over the same
    // objects and would add the entry each time.
    YVDadaQuestionBoxViewController::appendAllQuestionsEntries(answer->category1);
    initDataWithCategory();
}

void YVDadaSelectQuestionTypeViewController::modelDidFinishLoadWithError(TMDataProvider* from, const NSError& error) {
    // The failure of a replaced request is dropped, so it brings neither toast nor label.
    if (!from || from != categoryProvider.get()) return;
    categoriesFailed(error.localizedDescription);
}
