#pragma once
// The question box: the expandable chooser, moved 40 points to the right, filled either with the
// user's keywords (contentKind 1: "全部擅长", open from the start with one row per keyword, and
// "猜你喜欢"; without keywords "猜你喜欢" and "添加擅长关键词") or with the service's categories
// (any other contentKind: "全部问题", then each category, whose entries end with its own
// "全部问题"). It marks no current choice.
//
// The category mode asks for the categories once, when its view loads (always sent, also
// offline); an answer without categories shows "数据错误，请稍候重试.", a failure its own
// description, and the chooser stays as it was; while it has no rows the box then says so in its
// own area ("分类加载失败，请稍候重试", `failureLabel`), since the toast goes before the user slides
// the list aside to see the box. The keyword mode rebuilds its rows at every appearance.
//
// A choice is announced for the screen that shows the box beside its question list:
// "changeTitleName" with the new title and "refreshDataByNoti" with the list's key (the category
// id, "" for all questions; in keyword mode the chosen text), both as yv::TextObject. The
// add-keywords choice posts "gotoAddKeyWordsNoti" instead. Main thread only.
#include <cstdint>
#include <memory>
#include <vector>

#include "TMCommon/TMModel/TMDataProviderDelegate.h"
#include "Yovenaiphone/answertab/ExpandTableViewController.h"
#include "platform/uikit/UIViewController.h"

class YVCategoryContainerObject;
class YVCategoryObject;
class YVCategoryQuestionProvider;
class UILabel;

class YVDadaQuestionBoxViewController : public UIViewController,
                                        public TMDataProviderDelegate,
                                        public ExpandTableViewControllerDelegate {
public:
    static constexpr const char* kInterfaceFile = "YVDadaQuestionBoxViewController";
    static constexpr const char* kChangeTitleNotification = "changeTitleName";
    static constexpr const char* kRefreshDataNotification = "refreshDataByNoti";
    static constexpr const char* kGotoAddKeyWordsNotification = "gotoAddKeyWordsNoti";
    static constexpr const char* kGuess = "猜你喜欢";
    static constexpr const char* kAddKeywordRow = "添加擅长关键词";
    static constexpr const char* kDataError = "数据错误，请稍候重试.";
    static constexpr const char* kLoadFailed = "分类加载失败，请稍候重试";
    static constexpr double kChooserX = 40;

    YVDadaQuestionBoxViewController();
    ~YVDadaQuestionBoxViewController() override;

    int64_t contentKind = 2;
    std::shared_ptr<ExpandTableViewController> expandTableView;
    std::shared_ptr<YVCategoryQuestionProvider> categoryProvider;
    std::shared_ptr<YVCategoryContainerObject> categoryContainer;
    std::vector<std::shared_ptr<YVCategoryObject>> adeptDataArray;
    std::vector<std::shared_ptr<YVCategoryObject>> categoryDataArray;
    // Shown over the empty chooser after a failed load of the categories; null until then.
    std::shared_ptr<UILabel> failureLabel;

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

    void initDataWithAdept();
    void initDataWithCategory();

    // The words a chooser left empty by a failed load of the categories shows in its place
    // (kLoadFailed, grey, centred over `frame` of `parent`): the question box's and the question
    // type picker's.
    static std::shared_ptr<UILabel> makeLoadFailedLabel(UIView* parent, CGRect frame);

    // Adds to the end of every category's entries an entry "全部问题" that stands for the whole
    // category (its real name the category's name, its id the category's id).
    static void appendAllQuestionsEntries(const std::vector<std::shared_ptr<YVCategoryObject>>& categories);

    void modelDidFinishLoadWithResult(TMDataProvider* provider, const std::shared_ptr<TMSerializable>& result) override;
    void modelDidFinishLoadWithError(TMDataProvider* provider, const NSError& error) override;

    void expandTableViewSelectedWithDic(const nlohmann::json& choice) override;
    void gotoSetupKeywordByDelegate() override;
    void expandTableViewClearAllSelectItem() override {}

private:
    bool isKeywordMode() const { return contentKind == 1; }
    void categoriesFailed(const std::string& message);
};
