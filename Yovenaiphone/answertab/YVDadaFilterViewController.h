#pragma once
// The answer tab's filter: the user chooses what the question list shows — recommended
// questions ("推荐"), one of the user's expertise keywords, all questions ("全部问题") or one
// category — in the expandable chooser, in two titled sections, "我的擅长" and "分类频道".
//
// A choice closes the filter and, once it has gone, is posted as "refreshDadaData" (object the
// filter, user information the choice record: "title", "channelId", "direct", "contentKind").
// After "login", "logout" or "updateKeyWordFinished" the filter rebuilds both sections and
// may post the default choice again ("推荐" or "全部问题"), so the list follows; the first build
// after the view loads never posts. The filter observes those three from creation on (create()).
//
// The categories are asked for once per view load (the stored answer when offline). When that
// request fails, the keyword section is shown at once and the request is sent again at the next
// showing. Main thread only.
#include <cstdint>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <vector>

#include "TMCommon/TMModel/TMDataProviderDelegate.h"
#include "Yovenaiphone/answertab/ExpandTableViewController.h"
#include "platform/foundation/Badge.h"
#include "platform/foundation/JSONHolder.h"
#include "platform/uikit/UIViewController.h"

class YVCategoryContainerObject;
class YVCategoryObject;
class YVCategoryQuestionProvider;
class YVKeywordSetupViewController;
class YVNavigationBar;

class YVDadaFilterViewController : public UIViewController,
                                   public TMDataProviderDelegate,
                                   public ExpandTableViewControllerDelegate {
public:
    static constexpr const char* kRefreshDadaDataNotification = "refreshDadaData";
    static constexpr const char* kUpdateKeyWordFinishedNotification = "updateKeyWordFinished";
    static constexpr const char* kDataError = "数据错误，请稍候重试.";
    static constexpr const char* kAddKeywordRow = "添加擅长关键词";
    static constexpr const char* kCommonCategories = "常用分类";
    static constexpr const char* kCategoryChannels = "分类频道";
    static constexpr size_t kMaxKeywords = 6;

    enum RefreshStatus : uint64_t { kNone = 0, kLogin = 1, kLogout = 2, kKeywordsChanged = 3 };

    static std::shared_ptr<YVDadaFilterViewController> create();
    explicit YVDadaFilterViewController(yv::Badge<YVDadaFilterViewController>);
    ~YVDadaFilterViewController() override;

    std::shared_ptr<ExpandTableViewController> expandTableView;
    std::shared_ptr<YVKeywordSetupViewController> keyWordSetupController;
    std::shared_ptr<YVCategoryQuestionProvider> categoryProvider;
    std::shared_ptr<YVCategoryContainerObject> categoryContainer;
    std::vector<std::shared_ptr<YVCategoryObject>> adeptDataArray;
    std::vector<std::shared_ptr<YVCategoryObject>> categoryDataArray;
    std::vector<std::shared_ptr<YVCategoryObject>> totalDataArray;
    // The current choice; null when there is none.
    yv::JSONHolder currentDataDic;
    uint64_t refreshDataStatus = kNone;
    bool firstTimeShow = false;
    std::shared_ptr<YVNavigationBar> navigationBar;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void CloseButtonClicked();

    // ExpandTableViewControllerDelegate.
    void expandTableViewSelectedWithDic(const nlohmann::json& choice) override;
    void expandTableViewClearAllSelectItem() override;
    void gotoSetupKeywordByDelegate() override;

    void modelDidFinishLoadWithResult(TMDataProvider* provider, const std::shared_ptr<TMSerializable>& result) override;
    void modelDidFinishLoadWithError(TMDataProvider* provider, const NSError& error) override;

    // Makes a copy of the record the current choice and posts "refreshDadaData".
    void postRefreshDadaDataMethod(const nlohmann::json& choice);
    void initDataWithAdept();
    void initDataWithCategory();
    void refreshFilter();
    void refreshFilterByLogin();
    void refreshFilterByLogout();
    void refreshFilterRefreshKeyWord();

    // The record a choice posts: title, channel id, direct, content kind.
    static nlohmann::json choiceRecord(const std::string& title, const std::string& channelId, bool direct,
                                       int contentKind);

private:
    void requestCategories();
    void onEvent(uint64_t status);
};
