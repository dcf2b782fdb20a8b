#pragma once
// The question type picker: the kinds of question of the answer tab's filter on the expandable
// chooser, a keyword section under "我的擅长" (signed out: the add-keywords button; signed in:
// "推荐", one row per keyword and, below 6 keywords, "+ 添加擅长") and a category section under
// "分类频道" (the most-answered categories as "常用分类" when the user has some, "全部问题", then
// the service's categories, each opening to its entries followed by "全部问题"). It marks a choice
// but posts nothing and is nobody's host: a choice goes no further.
//
// Loading asks for the categories (the stored answer when offline) and, online, refreshes the
// signed-in user's record into the login manager. "login", "logout" and "changedKeywords" do the
// same and rebuild the keyword rows (offline only the stored categories are read); the keyword
// rows reach the chooser with the next categories answer. An answer without categories shows
// "数据错误，请稍候重试.", a failure its own description, and the chooser keeps the rows it has;
// while it has none the picker then says so where they would be ("分类加载失败，请稍候重试",
// `failureLabel`), since the toast goes and the screen would be left empty. Leaving it drops the running requests;
// an answer that comes after is dropped. The platform has no back gesture, so a swipe to the
// right pops the picker (it has no bar). Main thread only.
#include <memory>
#include <vector>

#include "TMCommon/TMModel/TMDataProviderDelegate.h"
#include "Yovenaiphone/services/YVUserInfoManager.h"
#include "platform/uikit/UIViewController.h"

class ExpandTableViewController;
class UILabel;
class UISwipeGestureRecognizer;
class YVCategoryContainerObject;
class YVCategoryObject;
class YVCategoryQuestionProvider;

class YVDadaSelectQuestionTypeViewController : public UIViewController,
                                               public YVUserInfoManagerDelegate,
                                               public TMDataProviderDelegate {
public:
    static constexpr const char* kDataError = "数据错误，请稍候重试.";
    static constexpr const char* kAddKeywordRow = "添加擅长关键词";
    static constexpr const char* kCommonCategories = "常用分类";
    static constexpr const char* kCategoryChannels = "分类频道";
    static constexpr const char* kChangedKeywordsNotification = "changedKeywords";
    static constexpr size_t kMaxKeywords = 6;

    YVDadaSelectQuestionTypeViewController();
    ~YVDadaSelectQuestionTypeViewController() override;

    std::shared_ptr<ExpandTableViewController> expandTableView;
    std::shared_ptr<YVCategoryQuestionProvider> categoryProvider;
    std::shared_ptr<YVCategoryContainerObject> categoryContainer;
    std::vector<std::shared_ptr<YVCategoryObject>> totalDataArray;
    std::shared_ptr<UISwipeGestureRecognizer> backSwipe;
    // Shown in place of the empty chooser after a failed load of the categories; null until then.
    std::shared_ptr<UILabel> failureLabel;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void afterLogin() { refreshChannel(); }
    void afterLogout() { refreshChannel(); }
    void refreshChannel();

    void initDataWithAdept();
    void initDataWithCategory();

    void modelDidFinishLoadWithResult(TMDataProvider* provider, const std::shared_ptr<TMSerializable>& result) override;
    void modelDidFinishLoadWithError(TMDataProvider* provider, const NSError& error) override;

private:
    // Sends the categories request (the stored answer when offline) and, online, the user-record
    // refresh. The picker hears the answer only while it is showing.
    void requestCategoriesAndUser();
    void goBack();
    void categoriesFailed(const std::string& message);
    bool showing_ = false;
    size_t keywordRowCount_ = 0;  // the keyword rows at the front of totalDataArray
};
