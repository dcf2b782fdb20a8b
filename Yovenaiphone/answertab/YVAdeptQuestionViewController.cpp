/*
 * Sets up the question list from the current user's keywords and leads on to the two screens
 * pushed from it. The keywords are read once at load to pick the list's key, and read afresh from
 * the login manager whenever the editor is opened. Both pushes do nothing without a navigation
 * controller.
 */
#include "Yovenaiphone/answertab/YVAdeptQuestionViewController.h"

#include "Yovenaiphone/answertab/YVDadaQuestionContentViewController.h"
#include "Yovenaiphone/answertab/YVDadaSelectQuestionTypeViewController.h"
#include "Yovenaiphone/data/models/YVUserObject.h"
#include "Yovenaiphone/services/YVLoginManager.h"
#include "Yovenaiphone/usercenter/YVKeywordSetupViewController.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/WeakBind.h"
#include "platform/uikit/UINavigationController.h"

namespace {
// With no user object this is an empty list, the same as for a user without keywords, so both get
// the guess key at load.
std::vector<std::string> adeptScreenKeywords() {
    auto user = YVLoginManager::sharedLoginManager()->userObject;
    return user ? user->keyword : std::vector<std::string>{};
}
}  // namespace

YVAdeptQuestionViewController::YVAdeptQuestionViewController() = default;

void YVAdeptQuestionViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    keyWordArray = adeptScreenKeywords();
    addListAndBar(1, keyWordArray.empty() ? YVDadaQuestionContentViewController::kGuessKey
                                          : YVDadaQuestionContentViewController::kAllKeywordsKey);
}

void YVAdeptQuestionViewController::viewWillAppear(bool animated) {
    YVChannelQuestionViewController::viewWillAppear(animated);
    if (contentView) contentView->RefreshSetKeywordsView();
}

void YVAdeptQuestionViewController::observeMore() {
    NSNotificationCenter::defaultCenter().addObserver(
        self(), kGotoAddKeyWordsNotification,
        yv::weakBind(this, &YVAdeptQuestionViewController::dealWithGotoAddKeyWordsNoti));
}

void YVAdeptQuestionViewController::moveToLeft() {
    if (auto nav = navigationController())
        nav->pushViewController(std::make_shared<YVDadaSelectQuestionTypeViewController>(), true);
}

void YVAdeptQuestionViewController::dealWithGotoAddKeyWordsNoti() {
    auto editor = std::make_shared<YVKeywordSetupViewController>();
    // Read again instead of taking keyWordArray, which keeps the keywords as they were at load.
    editor->keywords = adeptScreenKeywords();
    if (auto nav = navigationController()) nav->pushViewController(editor, true);
}
