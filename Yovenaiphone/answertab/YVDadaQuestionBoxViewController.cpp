/*
 * Fills an expandable chooser with either the logged-in user's keywords or the question
 * categories, and turns a choice into notifications. isKeywordMode picks the path: keyword rows
 * are built directly from the login manager's user, while categories are requested from a provider
 * whose answer arrives through the delegate methods. Both paths end in reloadWithDataArray on the
 * same chooser, which viewDidLoad must have created first. A choice comes back through the
 * chooser's delegate call and leaves as a title change followed by a refresh.
 */
#include "Yovenaiphone/answertab/YVDadaQuestionBoxViewController.h"

#include <nlohmann/json.hpp>

#include "TMCommon/TMUI/TMMessageCenter.h"
#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "Yovenaiphone/data/YVJSONText.h"
#include "Yovenaiphone/data/models/YVCategoryContainerObject.h"
#include "Yovenaiphone/data/models/YVUserObject.h"
#include "Yovenaiphone/data/providers/YVCategoryProvider.h"
#include "Yovenaiphone/services/YVLoginManager.h"
#include "Yovenaiphone/widgets/YVViewMakers.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/TextObject.h"
#include "platform/graphics/UIFont.h"
#include "platform/uikit/UILabel.h"

namespace {
// Sets the name alone, so the caller adds whatever sub-entries the row needs.
std::shared_ptr<YVCategoryObject> boxRow(const std::string& name) {
    auto r = std::make_shared<YVCategoryObject>();
    r->name = name;
    return r;
}
}  // namespace

YVDadaQuestionBoxViewController::YVDadaQuestionBoxViewController() = default;

YVDadaQuestionBoxViewController::~YVDadaQuestionBoxViewController() {
    // The provider is held by shared pointer and may outlive this controller; without this, a late
    // answer could be sent to an object that is gone. There is no provider in keyword mode or
    // before the view loads.
    if (categoryProvider) categoryProvider->setDelegate(nullptr);
}

void YVDadaQuestionBoxViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    expandTableView = ExpandTableViewController::create();
    // Kind and delegate are set before the chooser's view is first used, so they are in place if
    // that use loads it.
    expandTableView->contentKind = contentKind;
    expandTableView->delegate =
        std::static_pointer_cast<ExpandTableViewControllerDelegate>(self<YVDadaQuestionBoxViewController>());
    addChildViewController(expandTableView);
    view()->addSubview(expandTableView->view());
    CGRect f = expandTableView->view()->frame();
    f.origin.x = kChooserX;
    expandTableView->view()->setFrame(f);

    if (isKeywordMode()) {
        initDataWithAdept();
    } else {
        categoryProvider = YVCategoryQuestionProvider::createCategory(kYVCategoriesForQuestionBox);
        categoryProvider->setDelegate(self<YVDadaQuestionBoxViewController>());
        categoryProvider->start();
    }
    view()->setBackgroundColor(colorFromHexString("#e2e2e2"));
}

void YVDadaQuestionBoxViewController::viewDidAppear(bool animated) {
    UIViewController::viewDidAppear(animated);
    // Keywords can change while another screen is in front, so the rows are rebuilt at each
    // appearance. Categories are not requested again here.
    if (isKeywordMode()) initDataWithAdept();
}

void YVDadaQuestionBoxViewController::initDataWithAdept() {
    adeptDataArray.clear();
    auto user = YVLoginManager::sharedLoginManager()->userObject;
    // No user and a user without keywords are treated alike. With keywords "a" and "b" the rows
    // are kAllKeywords, holding two sub-entries, then kGuess; with none they are kGuess, then
    // kAddKeywordRow.
    const std::vector<std::string> keywords = user ? user->keyword : std::vector<std::string>{};
    if (!keywords.empty()) {
        auto all = boxRow(ExpandTableViewController::kAllKeywords);
        for (const auto& keyword : keywords) {
            auto entry = std::make_shared<YVSecondaryCategoryObject>();
            entry->name = keyword;
            all->category2.push_back(entry);
        }
        adeptDataArray.push_back(all);
        adeptDataArray.push_back(boxRow(kGuess));
    } else {
        adeptDataArray.push_back(boxRow(kGuess));
        adeptDataArray.push_back(boxRow(kAddKeywordRow));
    }
    if (!expandTableView) return;
    // Set before the reload, so the chooser has the flag that matches the new rows.
    expandTableView->haveKeys = !keywords.empty();
    expandTableView->reloadWithDataArray(adeptDataArray);
}

void YVDadaQuestionBoxViewController::appendAllQuestionsEntries(
    const std::vector<std::shared_ptr<YVCategoryObject>>& categories) {
    // Changes the category objects in place, so it must run once per answer: a second pass would
    // give every category a second such entry. The entry carries the category's own id and name,
    // so choosing it stands for the whole category.
    for (const auto& category : categories) {
        if (!category) continue;
        auto all = std::make_shared<YVSecondaryCategoryObject>();
        all->name = ExpandTableViewController::kAllQuestions;
        all->realName = category->name;
        all->dataID = category->dataID;
        category->category2.push_back(all);
    }
}

void YVDadaQuestionBoxViewController::initDataWithCategory() {
    // Rebuilds the list from the stored container without altering the categories, so it can be
    // repeated. The first row has no id, which is how it differs from the per-category entries of
    // the same name.
    categoryDataArray.clear();
    categoryDataArray.push_back(boxRow(ExpandTableViewController::kAllQuestions));
    if (categoryContainer)
        for (const auto& category : categoryContainer->category1)
            if (category) categoryDataArray.push_back(category);
    if (expandTableView) expandTableView->reloadWithDataArray(categoryDataArray);
    if (failureLabel) failureLabel->setHidden(true);
}

void YVDadaQuestionBoxViewController::categoriesFailed(const std::string& message) {
    TMMessageCenter::defaultCenter()->sendMessage(message, true);
    // Once rows exist, a failure shows only the message and the list stays usable.
    if (!categoryDataArray.empty() || !isViewLoaded()) return;
    // The toast is gone by the time the list is slid aside: the empty box says why it is empty,
    // in the part the slid list leaves uncovered.
    if (!failureLabel) {
        const CGRect b = view()->bounds();
        const double x = kChooserX + 20;
        // Made once and then only shown or hidden. The y centres the 80-point box: a view 480 high
        // gives 240 - 40 = 200, and 14 points stay free at the right.
        failureLabel =
            makeLoadFailedLabel(view().get(), CGRectMake(x, b.size.height / 2 - 40, b.size.width - x - 14, 80));
    }
    failureLabel->setHidden(false);
}

std::shared_ptr<UILabel> YVDadaQuestionBoxViewController::makeLoadFailedLabel(UIView* parent, CGRect frame) {
    auto label = yv::makeLabel({.text = kLoadFailed,
                                .font = UIFont::systemFontOfSize(16),
                                .color = colorFromHexString("#555555"),
                                .frame = frame,
                                .lines = 0,
                                .alignment = NSTextAlignment::Center,
                                .background = UIColor::clearColor(),
                                .parent = parent});
    // Flexible margins above and below keep the label centred when the parent's height changes.
    label->setAutoresizingMask(UIViewAutoresizingFlexibleTopMargin | UIViewAutoresizingFlexibleBottomMargin);
    return label;
}

void YVDadaQuestionBoxViewController::modelDidFinishLoadWithResult(TMDataProvider* from,
                                                                   const std::shared_ptr<TMSerializable>& result) {
    // The null test matters: without a provider, categoryProvider.get() is null too, and a null
    // sender would pass the comparison.
    if (isKeywordMode() || !from || from != categoryProvider.get()) return;
    auto answer = std::dynamic_pointer_cast<YVCategoryContainerObject>(result);
    // The cast gives null for a missing result or one of another type; both, like an answer
    // without categories, count as a failure.
    if (!answer || answer->category1.empty()) return categoriesFailed(kDataError);
    categoryContainer = answer;
    // Must come before the list is built, so that the reload already sees the added entries.
    appendAllQuestionsEntries(answer->category1);
    initDataWithCategory();
}

void YVDadaQuestionBoxViewController::modelDidFinishLoadWithError(TMDataProvider* from, const NSError& error) {
    // No keyword check is needed, as viewDidLoad creates no provider in that mode.
    if (!from || from != categoryProvider.get()) return;
    categoriesFailed(error.localizedDescription);
}

// ---- choices ----

void YVDadaQuestionBoxViewController::expandTableViewSelectedWithDic(const nlohmann::json& choice) {
    const std::string title = yv::jsonText(choice, "title");
    // This row is an action, not a filter: it leaves before the title or the list can change.
    if (title == kAddKeywordRow) return gotoSetupKeywordByDelegate();
    // Category mode reloads by the category's id (none for all questions); keyword mode by the
    // chosen text, which is the list's own key there.
    const std::string key = isKeywordMode() ? title : yv::jsonText(choice, "channelId");
    auto& center = NSNotificationCenter::defaultCenter();
    center.postNotificationName(kChangeTitleNotification, std::make_shared<yv::TextObject>(title));
    center.postNotificationName(kRefreshDataNotification, std::make_shared<yv::TextObject>(key));
}

// Reached from the chooser directly or through the add-keyword row; both post the same object,
// kGuess.
void YVDadaQuestionBoxViewController::gotoSetupKeywordByDelegate() {
    NSNotificationCenter::defaultCenter().postNotificationName(kGotoAddKeyWordsNotification,
                                                               std::make_shared<yv::TextObject>(kGuess));
}
